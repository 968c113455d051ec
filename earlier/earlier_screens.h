// The two earlier states of the level screen that the game carries beside the live one:
// "level - Copy", the oldest, and "level - Copy (2)", which came between it and the live
// screen. Both are the live `Level` engine run with their own variant record, which lists
// what sets each apart; they draw the same screen with holiday words and know no pest.
#pragma once

#include <string>

#include "level/play/level.h"

namespace game {

namespace levelscreen {
inline const std::string live = "level";
inline const std::string copy = "level - Copy";
inline const std::string copy2 = "level - Copy (2)";
}  // namespace levelscreen

// The variant record of "level - Copy".
LevelVariant levelcopyvariant();
// The variant record of "level - Copy (2)".
LevelVariant levelcopy2variant();

}  // namespace game
