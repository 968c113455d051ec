// The board model shared by every rule of the level: cell numbering, the cell records, the
// piece ids and special codes, and the small geometry rules that need no display (neighbour
// and swipe flags, the seven-by-seven area, the column and row edges, the colour rule).
//
// Cells are numbered from 1, column by column from the left and, inside a column, from the
// bottom row up: cell = row + rows * (column - 1). The cell above n is n + 1, below n - 1,
// to the left n - rows, to the right n + rows.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/task.h"

namespace pf {
class Random;
template <class T>
class Ref;
}  // namespace pf

namespace game {

struct CandyPiece;

// Piece ids (`ctypeid`): the six colours, and the ids that never make a line.
namespace pieceid {
inline const std::string empty = "";       // the cell waits for the refill
inline const std::string hole = "-";       // out of play; the cell keeps an invisible piece
inline const std::string blocker = "~";    // crate, icing, scarab, caged orb, closed gold frame
inline const std::string crown = "*";
inline const std::string colourbomb = "z";
inline const std::array<std::string, 6> colours{"a", "b", "c", "d", "e", "f"};
bool iscolour(const std::string& id);
}  // namespace pieceid

// Special codes (`special`) of a piece and its cell.
namespace specialcode {
inline const std::string none = "";
inline const std::string line = "1";
inline const std::string wrapper = "2";
inline const std::string spentwrapper = "3";
inline const std::string goldframe = "4";  // the opened gold frame
inline const std::string five = "5";       // the last orb key, or the pest at one hit
inline const std::string colourbomb = "z";
}  // namespace specialcode

// The kind flags that a piece carries and that its cell mirrors. Flags that only mark a
// kind are booleans; `special` and `iskeyhole` hold codes, `isworm` and `ispest` hits left.
struct PieceKind {
  std::string special;    // special code
  bool eng = false;       // a crown
  bool istwirl = false;   // a crate
  bool isicing = false;   // icing
  bool islock = false;    // a net over the piece
  bool ismystery = false; // a mystery box
  int isworm = 0;         // a scarab: hits left
  bool iskey = false;     // a key
  std::string iskeyhole;  // the closed gold frame: the colour id its piece had
  bool isbear = false;
  bool isegg = false;     // a star
  bool isparrot = false;  // the falcon sits on the piece
  bool isorb = false;     // a caged orb
  bool isorbkey = false;
  int ispest = 0;          // the pest: hits left
  bool isimmune = false;   // a blocker already hit in the current match pass

  // Copies the kind flags only (not the piece id).
  void setkind(const PieceKind& o) { *this = o; }
  void clearkind() { *this = PieceKind{}; }
  bool operator==(const PieceKind&) const = default;
};

// What a piece is, apart from how it is drawn: the record the rules read and set. The board's
// piece (`CandyPiece`, a display group) is one; the rules' own tests make bare ones.
struct PieceRecord : PieceKind {
  int index = 0;             // the cell the piece stands in
  std::string ctypeid;       // piece id
  std::string wastypeid;     // the id the piece was made with
  std::string wasspecial;    // the code of a special being removed
  std::string direction;     // "horizontal", "vertical" or "" for a line piece
  int addrotation = 0;       // 0 or 90
  std::string outtype;       // removal style
  bool procdel = false;      // being removed
  std::string theitem;       // what a mystery box opens into
  double bombvalue = 0;      // seconds left on a dynamite or the pest
  float origx = 0;           // rest position
  float origy = 0;           // where a fall ends
  pf::TaskRef pesttimer;     // the pest's countdown
  pf::TaskRef bombtimer;     // a dynamite's countdown

  // Whether the piece's hazard timer (its pest's or its dynamite's) is held paused; unset
  // while the piece has no hazard timer running.
  std::optional<bool> ispaused() const {
    for (const pf::TaskRef* t : {&pesttimer, &bombtimer})
      if (t->active()) return t->paused();
    return std::nullopt;
  }
};

// A cell's weak handle on its piece: empty once the piece is removed, like every handle on a
// display object. The rules read the piece's record through it; the level's own code, which
// knows `CandyPiece`, reads the piece itself (`get`, `->`, `*`).
class PieceRef {
 public:
  PieceRef() = default;
  // The piece behind a display handle (P: a display object that is a PieceRecord).
  template <class P>
  PieceRef(const pf::Ref<P>& r) {
    if (P* p = r.get()) {
      rec_ = std::shared_ptr<PieceRecord>(p->shared_from_this(), static_cast<PieceRecord*>(p));
      raw_ = p;
      removed_ = [](const PieceRecord* q) { return static_cast<const P*>(q)->removed(); };
    }
  }
  // A piece that is only a record.
  explicit PieceRef(const std::shared_ptr<PieceRecord>& r) : rec_(r), raw_(r.get()) {}

  PieceRecord* record() const { return raw_ && !rec_.expired() && !(removed_ && removed_(raw_)) ? raw_ : nullptr; }
  template <class P = CandyPiece>
  P* get() const {
    return static_cast<P*>(record());
  }
  template <class P = CandyPiece>
  P* operator->() const {
    return get<P>();
  }
  template <class P = CandyPiece>
  P& operator*() const {
    return *get<P>();
  }
  // The display handle on the piece (empty once it is gone).
  template <class P = CandyPiece>
  pf::Ref<P> ref() const {
    return pf::Ref<P>(get<P>());
  }
  template <class P>
  operator pf::Ref<P>() const {
    return ref<P>();
  }
  explicit operator bool() const { return record() != nullptr; }
  void reset() { *this = PieceRef{}; }

 private:
  std::weak_ptr<PieceRecord> rec_;
  PieceRecord* raw_ = nullptr;
  bool (*removed_)(const PieceRecord*) = nullptr;  // unset for a bare record
};

// One cell of the board.
struct BoardCell : PieceKind {
  int index = 0;    // the cell number; never changes
  float x = 0;      // position of the cell's piece and tile inside the board groups
  float y = 0;
  PieceRef candy;             // the piece now on the cell
  std::string ctypeid;        // piece id of the cell
  bool isBlackhole = false;   // a hole
  bool currentmove = false;   // one of the two cells of the swap being played
  bool canlookdown = false;   // the two cells below exist
  bool canlookleft = false;   // the two cells to the left exist
  bool canswipe_left = false, canswipe_right = false, canswipe_down = false, canswipe_up = false;
  bool has_left = false, has_right = false, has_down = false, has_up = false;
};

// The highest and lowest playable cell of a cell's column, the first and last of its row;
// 0 when the column or row has none.
struct CellEdges {
  int top = 0, bottom = 0, left = 0, right = 0;
  bool operator==(const CellEdges&) const = default;
};

// Columns and rows of the board, and the arithmetic of cell numbers.
struct BoardSize {
  int columns = 8;
  int rows = 9;
  int count() const { return columns * rows; }
  bool valid(int n) const { return n >= 1 && n <= count(); }
  int column(int n) const { return (n - 1) / rows + 1; }
  int row(int n) const { return (n - 1) % rows + 1; }
  // The cell at a column and row, 0 when that lies outside the board.
  int cell(int column, int row) const {
    if (column < 1 || column > columns || row < 1 || row > rows) return 0;
    return row + rows * (column - 1);
  }
  bool operator==(const BoardSize&) const = default;
};

// The board's cells, addressed by cell number from 1.
class CellList {
 public:
  // Makes count new cells numbered 1 to count.
  void reset(int count);
  void clear() { cells_.clear(); }
  int size() const { return static_cast<int>(cells_.size()); }
  bool empty() const { return cells_.empty(); }
  bool has(int n) const { return n >= 1 && n <= size(); }
  // Cell n; n outside 1..size() is a fault of the caller and throws std::out_of_range.
  BoardCell& at(int n) { return cells_.at(static_cast<std::size_t>(n - 1)); }
  const BoardCell& at(int n) const { return cells_.at(static_cast<std::size_t>(n - 1)); }
  // Cell n, or nullptr when there is none.
  BoardCell* find(int n) { return has(n) ? &cells_[static_cast<std::size_t>(n - 1)] : nullptr; }
  const BoardCell* find(int n) const { return has(n) ? &cells_[static_cast<std::size_t>(n - 1)] : nullptr; }
  // The piece id of cell n; "" for a number outside the board, which never equals a colour.
  const std::string& id(int n) const { return has(n) ? at(n).ctypeid : pieceid::empty; }
  void popfront() { cells_.erase(cells_.begin()); }
  BoardCell& front() { return cells_.front(); }

  auto begin() { return cells_.begin(); }
  auto end() { return cells_.end(); }
  auto begin() const { return cells_.begin(); }
  auto end() const { return cells_.end(); }

 private:
  std::vector<BoardCell> cells_;
};

// Recomputes every cell's neighbour flags and swipe flags from the cells' blockers.
void setswipeflags(CellList& cells, BoardSize size);

// The swipe test between cell n and its neighbour m.
bool canswipebetween(const BoardCell& n, const BoardCell& m);

// The cells of the seven-by-seven square around cell n, within the board: columns c, c-1,
// c-2, c-3, c+1, c+2, c+3 and, in each, rows r, r-1, r-2, r-3, r+1, r+2, r+3.
std::vector<int> blastarea(int n, BoardSize size);

// The edge list (one entry per cell) and the crown exits (the lowest playable cell of every
// column that has one) of a board whose holes are known.
struct BoardEdges {
  std::vector<CellEdges> edges;
  std::vector<int> bottom;
};
BoardEdges setedges(const CellList& cells, BoardSize size);

// The colour that would complete a line of three through cell i, or "" (i: a cell, rows: R).
std::string excludedown(const CellList& cells, int i, int rows);
std::string excludeup(const CellList& cells, int i, int rows);
std::string excludeupdown(const CellList& cells, int i, int rows);
std::string excludeleft(const CellList& cells, int i, int rows);
std::string excluderight(const CellList& cells, int i, int rows);
std::string excludeleftright(const CellList& cells, int i, int rows);
// All six, in that order.
std::array<std::string, 6> exclusions(const CellList& cells, int i, int rows);

// Draws one of the six colours uniformly; unless ignorerule, draws again while the colour is
// one of the exclusions.
std::string drawcolour(pf::Random& random, const std::array<std::string, 6>& excluded, bool ignorerule);

// True when any row or column of the board holds three cells of one colour in a line.
bool haslineofthree(const CellList& cells, BoardSize size);

}  // namespace game
