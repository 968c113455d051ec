// The two earlier level tables that the game carries as data beside the live one: `levels -
// Copy` and `levels_orig`. They have the live table's form without the pest field. Nothing in
// play loads them: every level screen, the earlier ones too, plays the live table.
#pragma once

#include <string>

#include "level/rules/levels.h"

namespace pf {
class Files;
}

namespace game {

namespace earliertable {
inline const std::string levelscopy = "leveltable_copy.json";  // `levels - Copy`
inline const std::string levelsorig = "leveltable_orig.json";  // `levels_orig`
}  // namespace earliertable

// Loads and checks one of the earlier tables from the game's resources.
LevelTable loadearliertable(pf::Files& files, const std::string& name);

}  // namespace game
