// Reading the game's and the tools' command-line values: whole strings of digits only, in
// range, or nothing; and whether a documents folder asked for can hold the player's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// What keeps a folder from holding the player's files, in a few words ("is not a folder"...),
// or nothing when it is a folder that can be written, or one that can be made where it is
// named. Looks only: a folder still to be made is left to the game that runs.
std::optional<std::string> documentsproblem(const std::string& dir);

}  // namespace game
