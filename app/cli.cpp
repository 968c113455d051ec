/*
 * Turns command-line text into checked values and gives nothing when any part is wrong. Both
 * number readers rest on digits(), and parsesize applies parsewhole to each side of the "x".
 * documentsproblem only questions the file system, and its answer is worded to follow the folder's
 * name in a message.
 */
#include "app/cli.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>

namespace game {

namespace {

template <class T>
std::optional<T> digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars would take a minus sign for a signed type, so "-5" has to be stopped here.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Catches overflow: 18446744073709551616 is all digits but one too large for 64 bits.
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
  // "x720" leaves an empty width and "1x2x3" a height of "2x3"; digits() refuses both. The upper
  // bound also keeps the casts to int exact.
  auto w = parsewhole(text.substr(0, x), 1, kMaxWindowSide);
  auto h = parsewhole(text.substr(x + 1), 1, kMaxWindowSide);
  if (!w || !h) return std::nullopt;
  return WindowSize{static_cast<int>(*w), static_cast<int>(*h)};
}

std::optional<std::string> documentsproblem(const std::string& dir) {
  namespace fs = std::filesystem;
  if (dir.empty()) return "is not a folder";
  // The folder itself, or else the nearest folder above it that is there, in which the
  // missing ones would be made.
  fs::path at = dir;
  // Climbs one folder a turn: for "/a/b/c" with only "/a" present, the third turn judges "/a".
  for (;;) {
    std::error_code ec;
    const fs::file_status st = fs::status(at, ec);
    if (st.type() == fs::file_type::not_found) {
      fs::path up = at.parent_path();
      // A bare relative name such as "saves" has no parent part; it would be made in the current
      // folder.
      if (up.empty()) up = ".";
      // A root is its own parent, so without this the climb would never end.
      if (up == at) return "cannot be made";
      at = up;
      continue;
    }
    const bool itself = at == fs::path(dir);
    if (ec) return itself ? "cannot be reached" : "cannot be made under \"" + at.string() + "\"";
    if (!fs::is_directory(st))
      return itself ? "is not a folder" : "cannot be made: \"" + at.string() + "\" is not a folder";
    // Making an entry in a folder takes both write and search permission.
    if (access(at.c_str(), W_OK | X_OK) != 0)
      return itself ? "is a folder that cannot be written"
                    : "cannot be made in \"" + at.string() + "\", which cannot be written";
    return std::nullopt;
  }
}

}  // namespace game
