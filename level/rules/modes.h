// The five difficulty modes and how each fits a level's limits.
#pragma once

#include <string>
#include <utility>

namespace game {

// A level limit of exactly this value means "no limit".
inline constexpr int nolimit = -1;

struct ModeRule {
  std::string id;      // "1" to "5"
  std::string label;   // shown in the title and the objective panel
  int percent = 0;     // the mode's factor, in whole percent
  int swaps = 0;       // +1 raised, -1 lowered, 0 as listed
  bool keepstime = true;   // false: the clock is dropped
  int time = 0;            // -1 lowered, 0 as listed (when kept)
  int scorecap = 0;        // +1 raised, -1 lowered, 0 as listed
  bool dynamite = true;    // the level's listed dynamite is placed
  std::pair<int, int> bombrange{0, 0};  // fuse range in seconds; {0, 0}: left as it was
  bool pesttime = false;   // a level with a pest keeps its clock
  bool ringholes = false;  // only the holes on the board's outer ring are made
};

// The rule of a mode id, or nullptr for an id that is not "1" to "5".
const ModeRule* findmode(const std::string& id);

// v raised or lowered by percent, rounded down; -1 stays -1.
int raiselimit(int v, int percent);
int lowerlimit(int v, int percent);

struct LevelLimits {
  int movesleft = nolimit;
  int expires = nolimit;
  int scorecap = nolimit;
  bool operator==(const LevelLimits&) const = default;
};

// A level's limits as the mode plays them. An unknown mode changes nothing, also for a
// level with a pest.
LevelLimits scalelimits(const LevelLimits& listed, const std::string& mode, bool pestlevel);

}  // namespace game
