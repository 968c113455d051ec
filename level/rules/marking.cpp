#include "level/rules/marking.h"

#include <algorithm>
#include <bitset>


namespace game {

bool outstyle::iscompass(const std::string& s) {
  static const std::array<std::string, 12> compass{"popn", "pops", "popw", "pope", "nw", "ne",
                                                   "sw",   "se",   "e",    "s",    "n",  "w"};
  return std::find(compass.begin(), compass.end(), s) != compass.end();
}

ColourTable makecolourtable() {
  ColourTable t;
  for (std::size_t i = 0; i < t.size(); ++i) {
    ColourRun& run = t[i];
    run.id = pieceid::colours[i];
    run.code = specialcode::line;
    for (std::size_t k = 0; k < run.patterns.size(); ++k) {
      run.patterns[k].clear();
      for (std::size_t j = 0; j < k + 3; ++j) run.patterns[k] += run.id;
    }
  }
  return t;
}

// ---------------------------------------------------------------- line analysis

namespace {

// The characters that stand three or more in a row in a line: a run of one character longer
// than two can only be found where its character does.
std::bitset<256> tripled(const std::string& s) {
  std::bitset<256> out;
  for (std::size_t i = 2; i < s.size(); ++i)
    if (s[i] == s[i - 1] && s[i] == s[i - 2]) out.set(static_cast<unsigned char>(s[i]));
  return out;
}

bool onecharacter(const std::string& pattern) {
  for (char ch : pattern)
    if (ch != pattern[0]) return false;
  return true;
}

bool cannotoccur(const std::string& pattern, const std::bitset<256>& runs) {
  return pattern.size() >= 3 && !runs.test(static_cast<unsigned char>(pattern[0])) && onecharacter(pattern);
}

}  // namespace

std::string analyseline(std::string s, int specialpos, int movepos, const ColourTable& table) {
  bool open = true;  // the line's one code slot
  std::bitset<256> runs = tripled(s);
  for (const ColourRun& run : table) {
    for (std::size_t k = run.patterns.size(); k-- > 0;) {
      const std::string& pattern = run.patterns[k];
      if (pattern.empty()) continue;
      if (!cannotoccur(pattern, runs)) {
        bool changed = false;
        for (std::size_t at = s.find(pattern); at != std::string::npos; at = s.find(pattern, at + pattern.size())) {
          s.replace(at, pattern.size(), std::string(pattern.size(), 'x'));
          changed = true;
        }
        if (changed) runs = tripled(s);
      }
      // Runs of five and four may place a code, where an earlier colour or length left as
      // many "x" in a row as well.
      const std::size_t length = k + 3;
      if (!open || length < 4 || !runs.test(static_cast<unsigned char>('x')) ||
          s.find(std::string(length, 'x')) == std::string::npos)
        continue;
      const std::string& code = length == 5 ? matchcode::colourbomb : run.code;
      for (std::size_t p = 1; p <= s.size(); ++p) {
        const int pos = static_cast<int>(p);
        if (s[p - 1] == 'x' && pos != specialpos && (pos == movepos || movepos == -1)) {
          s.replace(p - 1, 1, code);
          runs = tripled(s);
          open = false;
          break;
        }
      }
    }
  }
  return s;
}

std::optional<std::string> mergecode(const std::string* column, const std::string* row) {
  if (!column) return row ? std::optional<std::string>(*row) : std::nullopt;
  if (*column == matchcode::colourbomb) return matchcode::colourbomb;
  if (!row) return *column;
  if (*row == matchcode::colourbomb) return matchcode::colourbomb;
  return matchcode::wrapper;
}

namespace {

char idchar(const BoardCell& cell) {
  const PieceRecord* p = cell.candy.record();
  return p && p->ctypeid.size() == 1 ? p->ctypeid[0] : '.';
}

template <class CellOf>
std::string linestring(const CellList& cells, int length, CellOf cellof) {
  std::string s;
  for (int p = 1; p <= length; ++p) {
    const BoardCell* cell = cells.find(cellof(p));
    s += cell ? idchar(*cell) : '.';
  }
  return s;
}

}  // namespace

std::string columnstring(const CellList& cells, BoardSize size, int column) {
  return linestring(cells, size.rows, [&](int p) { return size.cell(column, p); });
}

std::string rowstring(const CellList& cells, BoardSize size, int row) {
  return linestring(cells, size.columns, [&](int p) { return size.cell(p, row); });
}

BoardAnalysis analyseboard(CellList& cells, BoardSize size, const ColourTable& table, bool nocurrentmove) {
  BoardAnalysis out;
  // The column and the row codes by cell number: 'x', '1', 'w' or nothing.
  const std::size_t count = static_cast<std::size_t>(std::max(0, size.count())) + 1;
  std::vector<char> columncodes(count, 0), rowcodes(count, 0);
  // The move position is kept from line to line: a line without a swapped cell keeps the
  // last one met earlier in the pass.
  int movepos = 0;
  // With a table of plain runs (each pattern one character three or more times), a line in
  // which neither a pattern's character nor "x" stands three in a row holds nothing to find and
  // stays as it is.
  bool plainruns = true;
  std::bitset<256> sought;
  sought.set(static_cast<unsigned char>('x'));
  for (const ColourRun& run : table)
    for (const std::string& p : run.patterns) {
      if (p.empty()) continue;
      plainruns = plainruns && p.size() >= 3 && onecharacter(p);
      sought.set(static_cast<unsigned char>(p[0]));
    }
  // What the lines read of each cell, read once for its column and its row.
  struct Seen {
    char id = '.';
    bool there = false, special = false, move = false;
  };
  std::vector<Seen> seen(count);
  for (std::size_t n = 1; n < count; ++n)
    if (const BoardCell* cell = cells.find(static_cast<int>(n)))
      seen[n] = {idchar(*cell), true, !cell->special.empty(), cell->currentmove};
  std::string ids, analysed;
  auto analyse = [&](int length, auto cellof, std::vector<char>& codes) {
    int specialpos = -1;
    ids.clear();
    for (int p = 1; p <= length; ++p) {
      const Seen& cell = seen[static_cast<std::size_t>(cellof(p))];
      ids += cell.id;
      if (!cell.there) continue;
      if (cell.special) specialpos = p;
      if (cell.move) movepos = p;
    }
    if (nocurrentmove) specialpos = movepos = -1;
    const bool still = plainruns && (tripled(ids) & sought).none();
    const std::string& line = still ? ids : (analysed = analyseline(ids, specialpos, movepos, table));
    if (line.find('x') != std::string::npos) ++out.cascaders;
    for (int p = 1; p <= length; ++p) {
      const char ch = line[static_cast<std::size_t>(p - 1)];
      if (ch == 'x' || ch == '1' || ch == 'w') codes[static_cast<std::size_t>(cellof(p))] = ch;
    }
  };
  for (int c = 1; c <= size.columns; ++c)
    analyse(size.rows, [&](int p) { return size.cell(c, p); }, columncodes);
  for (int r = 1; r <= size.rows; ++r)
    analyse(size.columns, [&](int p) { return size.cell(p, r); }, rowcodes);

  auto find = [count](const std::vector<char>& codes, int n) -> const std::string* {
    if (n < 1 || static_cast<std::size_t>(n) >= count) return nullptr;
    switch (codes[static_cast<std::size_t>(n)]) {
      case 'x': return &matchcode::remove;
      case '1': return &matchcode::line;
      case 'w': return &matchcode::colourbomb;
      default: return nullptr;
    }
  };
  for (BoardCell& cell : cells) {
    const int n = cell.index;
    std::optional<std::string> code = mergecode(find(columncodes, n), find(rowcodes, n));
    cell.currentmove = false;
    if (!code) continue;
    // An opened gold frame in a run detonates instead of giving its cell a special.
    const PieceRecord* p = cell.candy.record();
    if (p && p->special == specialcode::goldframe) code = matchcode::remove;
    // An old line piece on which a new one would be born detonates instead.
    if (cell.special == specialcode::line && *code == matchcode::line) code = matchcode::remove;
    out.codes[n] = *code;
  }
  return out;
}

// ---------------------------------------------------------------- blasts

bool isblastable(const CellList& cells, int i) {
  const BoardCell* cell = cells.find(i);
  if (!cell) return false;
  const PieceRecord* p = cell->candy.record();
  if (p && p->ctypeid == pieceid::colourbomb) return false;
  return !cell->eng && cell->isworm == 0 && cell->iskeyhole.empty() && cell->special != specialcode::spentwrapper &&
         !cell->isorb && !cell->isBlackhole;
}

namespace {

// A line blast takes cell k unless it is not blastable or a crate, icing or scarab, which the
// blocker hits are left to take.
void marklinecell(MarkBoard& b, int k, const std::string& style) {
  BoardCell* cell = b.cells.find(k);
  if (!cell || !isblastable(b.cells, k) || cell->isicing || cell->istwirl || cell->isworm != 0) return;
  b.codes[k] = matchcode::remove;
  PieceRecord* p = cell->candy.record();
  // A netted piece and the pest keep their id: they lose the net or take a hit, and stay.
  if (p && (p->islock || p->ispest != 0)) return;
  cell->ctypeid = pieceid::empty;
  if (p) p->outtype = style;
}

}  // namespace

void markrow(MarkBoard& b, int i) {
  if (!b.size.valid(i)) return;
  const int r = b.size.row(i);
  for (int c = 1; c <= b.size.columns; ++c) marklinecell(b, b.size.cell(c, r), outstyle::row);
}

void markcolumn(MarkBoard& b, int i) {
  if (!b.size.valid(i)) return;
  const int top = b.size.column(i) * b.size.rows;
  for (int k = top; k > top - b.size.rows; --k) marklinecell(b, k, outstyle::column);
}

bool markwrapper(MarkBoard& b, int i) {
  BoardCell* cell = b.cells.find(i);
  if (!cell) return false;
  PieceRecord* p = cell->candy.record();
  const bool first = cell->special != specialcode::spentwrapper;
  if (first) {
    // The piece stays for this pass, swollen, and goes at the next one.
    if (p) p->special = specialcode::spentwrapper;
    cell->special = specialcode::spentwrapper;
    b.codes[i] = matchcode::none;
    if (p) cell->ctypeid = p->ctypeid;
  } else {
    if (p) {
      p->special = specialcode::none;
      p->wasspecial = specialcode::wrapper;
    }
    cell->special = specialcode::none;
    b.codes[i] = matchcode::remove;
  }
  const int R = b.size.rows;
  const struct {
    bool exists;
    int cell;
    const std::string& style;
  } around[] = {
      {cell->has_left, i - R, outstyle::popw},
      {cell->has_left && cell->has_up, i - R + 1, outstyle::nw},
      {cell->has_left && cell->has_down, i - R - 1, outstyle::sw},
      {cell->has_right, i + R, outstyle::pope},
      {cell->has_right && cell->has_up, i + R + 1, outstyle::ne},
      {cell->has_right && cell->has_down, i + R - 1, outstyle::se},
      {cell->has_up, i + 1, outstyle::popn},
      {cell->has_down, i - 1, outstyle::pops},
  };
  for (const auto& n : around) {
    if (!n.exists || !isblastable(b.cells, n.cell)) continue;
    b.codes[n.cell] = matchcode::remove;
    if (PieceRecord* q = b.cells.at(n.cell).candy.record()) q->outtype = n.style;
  }
  return first;
}

int chainwalk(MarkBoard& b, const ChainBlasts& fire) {
  int fired = 0;
  for (bool again = true; again;) {
    again = false;
    for (int r = 1; r <= b.size.rows; ++r) {
      for (int c = 1; c <= b.size.columns; ++c) {
        const int n = b.size.cell(c, r);
        auto it = b.codes.find(n);
        if (it == b.codes.end() || it->second != matchcode::remove) continue;
        PieceRecord* p = b.cells.at(n).candy.record();
        if (!p || p->special.empty()) continue;
        // Each firing changes the piece's code, so a cell fires at most once.
        if (p->special == specialcode::line) {
          ++fired;
          again = true;
          p->special = specialcode::none;
          p->wasspecial = specialcode::line;
          if (p->direction == "horizontal") {
            if (fire.row) fire.row(n);
          } else if (fire.column) {
            fire.column(n);
          }
        }
        if (p->special == specialcode::wrapper) {
          ++fired;
          again = true;
          if (fire.wrapper) fire.wrapper(n);
        }
        if (p->special == specialcode::goldframe || p->special == specialcode::five) {
          ++fired;
          again = true;
          const bool goldframe = p->special == specialcode::goldframe;
          p->wasspecial = p->special;
          p->special = specialcode::none;
          if (fire.row) fire.row(n);
          if (fire.column) fire.column(n);
          if (fire.wrapper) fire.wrapper(n);
          if (goldframe && fire.goldframe) fire.goldframe();
        }
      }
    }
  }
  return fired;
}

// ---------------------------------------------------------------- blocker hits

std::vector<BlockerHit> markblockerhits(MarkBoard& b) {
  std::vector<BlockerHit> hits;
  const int R = b.size.rows;
  auto isblocker = [](const BoardCell& c) { return c.istwirl || c.isicing || c.isworm > 0; };
  for (BoardCell& cell : b.cells) {
    const int n = cell.index;
    auto it = b.codes.find(n);
    if (it == b.codes.end() || it->second != matchcode::remove) continue;
    if (cell.istwirl || cell.isicing || cell.isworm != 0) continue;
    const struct {
      bool exists;
      int cell;
    } around[] = {
        {cell.has_left, n - R},
        {cell.has_left && cell.has_up, n - R + 1},
        {cell.has_left && cell.has_down, n - R - 1},
        {cell.has_right, n + R},
        {cell.has_right && cell.has_up, n + R + 1},
        {cell.has_right && cell.has_down, n + R - 1},
        {cell.has_down, n - 1},
        {cell.has_up, n + 1},
    };
    for (const auto& a : around) {
      BoardCell* t = a.exists ? b.cells.find(a.cell) : nullptr;
      if (!t || !isblocker(*t)) continue;
      b.codes[a.cell] = matchcode::remove;
      PieceRecord* p = t->candy.record();
      if (t->istwirl) {
        if (p && !p->isimmune) {
          p->isimmune = true;
          p->outtype = outstyle::twirl;
          hits.push_back({a.cell, BlockerKind::crate});
        }
      } else if (t->isworm > 1) {
        // It stays on the board, one hit fewer, whatever the number of cleared neighbours.
        b.codes[a.cell] = matchcode::none;
        if (!t->isimmune) {
          t->isimmune = true;
          if (p) p->isimmune = true;
          hits.push_back({a.cell, BlockerKind::scarab});
        }
      } else if (t->isicing) {
        if (p && !p->isimmune) {
          p->isimmune = true;
          p->outtype = outstyle::twirl;
          hits.push_back({a.cell, BlockerKind::icing});
        }
      } else {
        t->isworm = 0;
        hits.push_back({a.cell, BlockerKind::scarablast});
      }
    }
  }
  return hits;
}

}  // namespace game
