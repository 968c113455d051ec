// The level's state written as JSON, for the playtest driver and for scenario tests.
#pragma once

#include <nlohmann/json.hpp>

namespace game {

class Level;
struct LevelStatus;

// Every field of the status record; the empty record before the first start gives {}.
nlohmann::json statusjson(const LevelStatus& s);
// One entry per cell: number, column, row, piece id, special, kind flags, jelly layers, and
// the centre of its piece in content coordinates.
nlohmann::json boardjson(Level& level);
// The HUD: the title, the boxes in their order (label, value, centre, ticked), the settings
// button's image and the HUD's opacity.
nlohmann::json hudjson(Level& level);
// True when the board is at rest: no counted animation, no swap, no refill, no refill due.
bool levelsettled(Level& level);

}  // namespace game
