// Reading the game's and the tools' command-line values: whole strings of digits only, in
// range, or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

struct WindowSize {
  int width = 0, height = 0;
};

// The largest window side the game asks for.
inline constexpr int kMaxWindowSide = 16384;

// A seed: decimal digits only, at most 2^64 - 1.
std::optional<std::uint64_t> parseseed(std::string_view text);
// A whole number of decimal digits only, from least to most.
std::optional<long long> parsewhole(std::string_view text, long long least, long long most);
// "WxH", each side 1 to kMaxWindowSide.
std::optional<WindowSize> parsesize(std::string_view text);

}  // namespace game
