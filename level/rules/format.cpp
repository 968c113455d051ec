/*
 * Turns numbers into display text by string work alone: the numeric overload prints into a buffer
 * and hands the result to the text overload for its commas, while times are split by floor
 * division.
 */
#include "level/rules/format.h"

#include <cmath>
#include <cstdio>

namespace game {

std::string comma_value(const std::string& text) {
  std::string s = text;
  const std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  for (;;) {
    std::size_t end = start;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end - start < 4) return s;
    // The new comma ends the digit scan of the next pass: 1234567 becomes 1234,567, then
    // 1,234,567.
    s.insert(end - 3, 1, ',');
  }
}

std::string comma_value(double n) {
  char buf[64];
  if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  else
    std::snprintf(buf, sizeof buf, "%.14g", n);
  return comma_value(std::string(buf));
}

// Flooring makes negative times borrow from the hour: -1 gives hour -1, minute 59, second 59,
// shown as -1:59:59.
std::string FormatTime(long long seconds) {
  auto floorDiv = [](long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); };
  auto mod = [](long long a, long long b) { return ((a % b) + b) % b; };
  auto two = [](long long part) {
    std::string t = "0" + std::to_string(part);
    return t.substr(t.size() - 2);
  };
  const long long h = floorDiv(seconds, 3600);
  const long long m = mod(floorDiv(seconds, 60), 60);
  const long long s = mod(seconds, 60);
  return two(h) + ":" + two(m) + ":" + two(s);
}

}  // namespace game
