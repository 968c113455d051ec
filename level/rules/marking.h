// How a match pass marks the board, without the display: the line analysis that finds the
// runs and places the codes of new specials, the merge of column and row codes, the cells
// each blast takes, the chain walk that detonates marked specials, and the blocker hits.
// The level (match_pass.cpp, blasts.cpp) adds the sounds, animations and points around them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "level/rules/board.h"

namespace game {

// What the current pass does to each cell, by cell number; a cell without an entry is not marked.
using MatchCodes = std::map<int, std::string>;

// Match codes.
namespace matchcode {
inline const std::string remove = "x";      // remove the piece (a special among them detonates)
inline const std::string line = "1";        // remove it and make a line piece on the cell
inline const std::string wrapper = "L";     // remove it and make a wrapper piece on the cell
inline const std::string colourbomb = "w";  // remove it and make a colour bomb on the cell
inline const std::string none = "";         // not marked
inline const std::string wasmystery = "wasmystery";  // a mystery box opened into an obstacle
}  // namespace matchcode

// True for a match code that marks its cell in this pass (the refill and the landing rules
// skip such cells); "" and "wasmystery" do not.
inline bool ismarked(const std::string& code) {
  return code == "x" || code == "1" || code == "2" || code == "3" || code == "w" || code == "L";
}

// Removal styles (`outtype`) that the blasts and the blocker hits set.
namespace outstyle {
inline const std::string popw = "popw", pope = "pope", popn = "popn", pops = "pops";
inline const std::string nw = "nw", ne = "ne", sw = "sw", se = "se";
inline const std::string row = "e", column = "s";
inline const std::string twirl = "twirl";
inline const std::string lock = "lock";
inline const std::string simple = "simple";
inline const std::string implode = "implode";
inline const std::string balloonpop = "balloonpop";
// The styles a blast gives, which the limited device removes without the shrink.
bool iscompass(const std::string& style);
}  // namespace outstyle

// One entry of the colour run table: a colour, the code its runs of four leave, and its
// runs of three, four and five.
struct ColourRun {
  std::string id;
  std::string code = specialcode::line;
  std::array<std::string, 3> patterns;
};
using ColourTable = std::array<ColourRun, 6>;

// The table for the colours "a" to "f", runs of 3, 4 and 5.
ColourTable makecolourtable();

// ---- line analysis ----

// One line string analysed: its runs become "x", and at most one position takes the code of a
// new special ("w" for five, the table's code for four). Positions count from 1; a special or
// move position of -1 matches nothing and lets any position take the code, 0 matches none.
std::string analyseline(std::string line, int specialpos, int movepos, const ColourTable& table);

// The match code of a cell from its column code and its row code (nullptr: none).
std::optional<std::string> mergecode(const std::string* column, const std::string* row);

// The analysis of a whole board for a full pass: every column, then every row, then the merge.
// It clears `currentmove` on every cell, as the merge does.
struct BoardAnalysis {
  MatchCodes codes;
  int cascaders = 0;  // lines that hold a run
};
BoardAnalysis analyseboard(CellList& cells, BoardSize size, const ColourTable& table, bool nocurrentmove);

// The line string of a column (bottom up) or a row (left to right): the piece ids, one
// character a cell ("." for a cell without a piece or with an empty id, which never matches).
std::string columnstring(const CellList& cells, BoardSize size, int column);
std::string rowstring(const CellList& cells, BoardSize size, int row);

// ---- blasts ----

// The board as the blasts see it.
struct MarkBoard {
  CellList& cells;
  BoardSize size;
  MatchCodes& codes;
};

// True when a blast may take cell i: no colour bomb, crown, scarab, closed gold frame, spent
// wrapper, caged orb or hole.
bool isblastable(const CellList& cells, int i);

// The cells a row or column blast through cell i takes: each is marked "x" and, unless its
// piece is netted or the pest, loses its cell id and gets the blast's removal style.
void markrow(MarkBoard& b, int i);
void markcolumn(MarkBoard& b, int i);

// One stage of the wrapper blast on cell i. The first stage (the cell is no spent wrapper yet)
// leaves the piece on the board as a spent wrapper; the second takes it. Both mark the eight
// neighbours. Gives true for the first stage.
bool markwrapper(MarkBoard& b, int i);

// What a detonation fires; the level plays its effects around the marking.
struct ChainBlasts {
  std::function<void(int)> row, column, wrapper;
  std::function<void()> goldframe;  // an opened gold frame fired
};

// The chain detonation: walks the rows from the bottom, each from the left, firing every
// marked special, and walks again while anything fired. Gives the number of detonations.
int chainwalk(MarkBoard& b, const ChainBlasts& fire);

// ---- blocker hits ----

// A crate's or icing's first hit in the pass, a scarab's first hit in the pass while it has
// more than one left, and a scarab's last hit.
enum class BlockerKind { crate, icing, scarab, scarablast };
struct BlockerHit {
  int cell = 0;
  BlockerKind kind = BlockerKind::crate;
  bool operator==(const BlockerHit&) const = default;
};

// Every plainly cleared cell ("x") that is no blocker hits the crates, icing and scarabs among
// its eight neighbours. Writes the codes, the once-per-pass marks, the crates' and icing's
// removal style and a freed scarab's count, and gives the hits that take effect, in order.
std::vector<BlockerHit> markblockerhits(MarkBoard& b);

}  // namespace game
