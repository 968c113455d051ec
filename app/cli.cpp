#include "app/cli.h"

#include <charconv>

namespace game {

namespace {

template <class T>
std::optional<T> digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::uint64_t> parseseed(std::string_view text) { return digits<std::uint64_t>(text); }

std::optional<long long> parsewhole(std::string_view text, long long least, long long most) {
  auto v = digits<long long>(text);
  if (!v || *v < least || *v > most) return std::nullopt;
  return v;
}

std::optional<WindowSize> parsesize(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = parsewhole(text.substr(0, x), 1, kMaxWindowSide);
  auto h = parsewhole(text.substr(x + 1), 1, kMaxWindowSide);
  if (!w || !h) return std::nullopt;
  return WindowSize{static_cast<int>(*w), static_cast<int>(*h)};
}

}  // namespace game
