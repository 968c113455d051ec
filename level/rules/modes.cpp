/*
 * Turns a level's listed limits into those a mode plays with. A mode id selects a row of a fixed
 * table, whose signs say which limits go up or down by the row's one percentage; the pest rule
 * comes last and can still drop the clock.
 */
#include "level/rules/modes.h"

#include <array>

namespace game {

namespace {

const std::array<ModeRule, 5>& modetable() {
  // Values fill ModeRule by position, so the rows must follow its field order. The table is static
  // because findmode hands out pointers into it.
  static const std::array<ModeRule, 5> table{{
      {"1", "RELAX", 20, +1, false, 0, -1, false, {0, 0}, false, true},
      {"2", "EASY", 15, +1, false, 0, -1, false, {0, 0}, false, false},
      {"3", "MEDIUM", 0, 0, true, 0, 0, true, {100, 180}, false, false},
      {"4", "HARD", 10, -1, true, -1, +1, true, {80, 140}, false, false},
      {"5", "EXPERT", 15, -1, true, -1, +1, true, {60, 120}, true, false},
  }};
  return table;
}

int scaled(int v, int direction, int percent) {
  if (direction > 0) return raiselimit(v, percent);
  if (direction < 0) return lowerlimit(v, percent);
  return v;
}

}  // namespace

const ModeRule* findmode(const std::string& id) {
  for (const ModeRule& m : modetable())
    if (m.id == id) return &m;
  return nullptr;
}

// Limits are never below -1, so integer division rounds down. Whole-number arithmetic keeps
// 35 less 10% at 31, where a binary fraction could land a hair under a whole number.
int raiselimit(int v, int percent) {
  if (v == nolimit) return v;
  // The product is widened first: 20000000 raised by 20 passes through 2400000000, too big for a
  // 32-bit int.
  return static_cast<int>(static_cast<long long>(v) * (100 + percent) / 100);
}

int lowerlimit(int v, int percent) {
  if (v == nolimit) return v;
  return static_cast<int>(static_cast<long long>(v) * (100 - percent) / 100);
}

LevelLimits scalelimits(const LevelLimits& listed, const std::string& mode, bool pestlevel) {
  const ModeRule* rule = findmode(mode);
  if (!rule) return listed;
  LevelLimits out;
  out.movesleft = scaled(listed.movesleft, rule->swaps, rule->percent);
  out.expires = rule->keepstime ? scaled(listed.expires, rule->time, rule->percent) : nolimit;
  out.scorecap = scaled(listed.scorecap, rule->scorecap, rule->percent);
  // Must follow the scaling above: mode "4" turns 60 seconds into 54, then a pest level loses the
  // clock anyway.
  if (pestlevel && !rule->pesttime) out.expires = nolimit;
  return out;
}

}  // namespace game
