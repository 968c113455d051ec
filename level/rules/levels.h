// The level table: one entry per level, in play order, read from the game's data file and
// checked before any level can start (the module that loads it once: level/play/level_table.h). Level n is the n-th entry; an entry that breaks a
// rule is refused (its position stays, empty) and reported with its level and field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/rules/board.h"

namespace game {

struct JellyDef {
  int cell = 0;
  int layers = 0;
  bool operator==(const JellyDef&) const = default;
};

// {{gold-frame cell}, {key cells}}; {{}, {}} means neither.
struct KeyDef {
  std::vector<int> frame;
  std::vector<int> keys;
  bool operator==(const KeyDef&) const = default;
};

// The falcon: start cell and skips (absent for a level without one), cells where it never
// lands and cells it prefers.
struct ParrotDef {
  std::optional<int> start;
  std::optional<int> skips;
  std::vector<int> exclude;
  std::vector<int> include;
  bool operator==(const ParrotDef&) const = default;
};

// {{orb-key cell}, {caged-orb cells}}; {{}, {}} means no orbs.
struct OrbDef {
  std::vector<int> key;
  std::vector<int> orbs;
  bool operator==(const OrbDef&) const = default;
};

// {cell, strength, seconds}; cell 0 means no pest.
struct PestDef {
  int cell = 0;
  int strength = 0;
  int seconds = 0;
  bool operator==(const PestDef&) const = default;
};

// What a level puts on its board, shared by the table entry and the running level's copy.
struct LevelContent {
  std::vector<int> blackhole;
  std::vector<JellyDef> jelly;
  std::vector<int> ing;
  std::vector<int> twirl;
  std::vector<int> icing;
  std::vector<int> lock;
  std::vector<int> mystery;
  std::vector<int> worm;
  KeyDef key;
  std::vector<int> bomb;
  std::vector<int> bear;
  ParrotDef parrot;
  int egg = 0;
  OrbDef orb;
  PestDef pest;
  bool operator==(const LevelContent&) const = default;
};

// One entry of the level table.
struct LevelDef : LevelContent {
  std::string id;                 // the caption shown in the title
  BoardSize boardsize{9, 11};     // {columns, rows}
  std::pair<int, int> tilesize{34, 34};
  int movesleft = -1;             // swap limit; -1 none
  int expires = -1;               // time limit in seconds; -1 none
  int scorecap = -1;              // score target; -1 none
  bool operator==(const LevelDef&) const = default;
};

// HUD boxes a level needs in the mode that shows the most (a clock and every limit).
int hudboxcount(const LevelDef& def);
inline constexpr int maxhudboxes = 12;  // the 13th slot lies off the screen

// The result of reading a level table: one slot per entry, empty where it was refused.
struct LevelTable {
  std::vector<std::optional<LevelDef>> entries;
  std::vector<std::string> problems;  // "level 7: blackhole: ..." one per refused entry
};

// The live table's entries carry a pest; the earlier tables' entries have no such field.
enum class TableForm { live, nopest };

// Reads and checks a level table ({"levels": [ ... ]}).
LevelTable parseleveltable(const nlohmann::json& doc, TableForm form = TableForm::live);
// Reads and checks one entry; the problem (with the field) when it breaks a rule.
std::optional<LevelDef> parseleveldef(const nlohmann::json& entry, std::string& problem,
                                      TableForm form = TableForm::live);

// Reads and checks a table from the text of the file `name` (nullopt: it could not be read).
LevelTable decodeleveltable(const std::optional<std::string>& text, const std::string& name, TableForm form);

}  // namespace game
