/*
 * Reads a JSON level table into level records, checking each entry's values, its cell numbers
 * against its own board, and that pieces do not share a cell. Control runs from the text through
 * decodeleveltable and parseleveltable to one readentry per level. A failed check throws a
 * Refusal, which parseleveldef turns into a problem text, so one refused entry does not stop the
 * rest. Within an entry the board size must be read before the cell lists it bounds, and the
 * ownership checks must follow once the lists are filled.
 */
#include "level/rules/levels.h"

#include <cstdio>
#include <map>
#include <set>

#include "platform/json.h"

namespace game {

using nlohmann::json;

namespace {

// A refused entry: the field and what is wrong with it.
struct Refusal {
  // parseleveldef joins the two into one text, such as "egg: must not be negative".
  std::string field, what;
};

// Presence is checked in this order before any value is read, so the first absent name here is
// reported ahead of a bad value elsewhere.
const char* const kFields[] = {"id",    "boardsize", "tilesize", "blackhole", "jelly", "ing",   "twirl",
                               "icing", "lock",      "mystery",  "worm",      "key",   "bomb",  "bear",
                               "parrot", "egg",      "orb",      "pest",      "movesleft", "expires", "scorecap"};

// Checked access to one entry: a helper throws Refusal rather than hand back a value that fails
// its test. Only a reference to the entry is held, so the entry must outlive the reader and
// whatever field returns.
class EntryReader {
 public:
  explicit EntryReader(const json& e) : e_(e) {}

  const json& field(const std::string& name) {
    if (!e_.contains(name)) throw Refusal{name, "missing"};
    return e_.at(name);
  }

  static int whole(const json& v, const std::string& name, const std::string& what = "a whole number") {
    if (!v.is_number_integer()) throw Refusal{name, "must be " + what};
    // The number is taken as long long so that the range test comes before the narrowing to int. A
    // value written as 3.0 is a float to the JSON library and was already refused above.
    const auto n = v.get<long long>();
    if (n < -1000000000LL || n > 1000000000LL) throw Refusal{name, "out of range"};
    return static_cast<int>(n);
  }

  // Keeps the order of the list, which matters where only the first cell is used later, and
  // accepts an empty list.
  std::vector<int> cells(const json& v, const std::string& name, int count) {
    if (!v.is_array()) throw Refusal{name, "must be a list of cells"};
    std::vector<int> out;
    std::set<int> seen;
    for (const json& c : v) {
      const int n = whole(c, name, "a list of cells");
      checkcell(n, name, count);
      if (!seen.insert(n).second) throw Refusal{name, "cell " + std::to_string(n) + " named twice"};
      out.push_back(n);
    }
    return out;
  }

  static void checkcell(int n, const std::string& name, int count) {
    if (n < 1 || n > count)
      throw Refusal{name, "cell " + std::to_string(n) + " outside 1.." + std::to_string(count)};
  }

  // A list of exactly n items.
  const json& tuple(const json& v, const std::string& name, std::size_t n, const std::string& shape) {
    if (!v.is_array() || v.size() != n) throw Refusal{name, "must have the shape " + shape};
    return v;
  }

 private:
  const json& e_;
};

// Throws at the first failed check, so a record that is returned has passed all of them. Single
// fields come first, then the rules that tie fields together: cell ownership, jelly and the number
// of HUD boxes.
LevelDef readentry(const json& e, TableForm form) {
  if (!e.is_object()) throw Refusal{"entry", "must be an object"};
  EntryReader rd(e);
  // A nopest table is excused from the pest field here, and the next check refuses an entry that
  // has it all the same.
  for (const char* f : kFields)
    if (form == TableForm::live || std::string(f) != "pest") rd.field(f);
  if (form == TableForm::nopest && e.contains("pest")) throw Refusal{"pest", "this table has no pest field"};

  LevelDef d;
  const json& id = rd.field("id");
  if (!id.is_string() || id.get<std::string>().empty()) throw Refusal{"id", "must be a caption text"};
  d.id = id.get<std::string>();

  // The shape is checked before indexing because the JSON library does not check the index of a
  // const array.
  const json& bs = rd.tuple(rd.field("boardsize"), "boardsize", 2, "{columns, rows}");
  d.boardsize.columns = EntryReader::whole(bs[0], "boardsize");
  d.boardsize.rows = EntryReader::whole(bs[1], "boardsize");
  // These limits also keep the cell count at 400 or less, and above zero.
  if (d.boardsize.columns < 1 || d.boardsize.columns > 20 || d.boardsize.rows < 1 || d.boardsize.rows > 20)
    throw Refusal{"boardsize", "columns and rows must lie within 1..20"};
  const int count = d.boardsize.count();

  const json& ts = rd.tuple(rd.field("tilesize"), "tilesize", 2, "{width, height}");
  d.tilesize = {EntryReader::whole(ts[0], "tilesize"), EntryReader::whole(ts[1], "tilesize")};
  if (d.tilesize.first < 12 || d.tilesize.first > 100 || d.tilesize.second < 12 || d.tilesize.second > 100)
    throw Refusal{"tilesize", "width and height must lie within 12..100"};

  d.blackhole = rd.cells(rd.field("blackhole"), "blackhole", count);
  d.ing = rd.cells(rd.field("ing"), "ing", count);
  d.twirl = rd.cells(rd.field("twirl"), "twirl", count);
  d.icing = rd.cells(rd.field("icing"), "icing", count);
  d.lock = rd.cells(rd.field("lock"), "lock", count);
  d.mystery = rd.cells(rd.field("mystery"), "mystery", count);
  d.worm = rd.cells(rd.field("worm"), "worm", count);
  d.bomb = rd.cells(rd.field("bomb"), "bomb", count);
  d.bear = rd.cells(rd.field("bear"), "bear", count);

  const json& jelly = rd.field("jelly");
  if (!jelly.is_array()) throw Refusal{"jelly", "must be a list of {cell, layers}"};
  std::set<int> jellycells;
  for (const json& p : jelly) {
    rd.tuple(p, "jelly", 2, "{cell, layers}");
    // Both numbers are read before either is judged; the cell must lie on the board and must not
    // repeat, just as in the plain cell lists.
    JellyDef j{EntryReader::whole(p[0], "jelly"), EntryReader::whole(p[1], "jelly")};
    EntryReader::checkcell(j.cell, "jelly", count);
    if (j.layers < 1 || j.layers > 3) throw Refusal{"jelly", "cell " + std::to_string(j.cell) + " needs 1 to 3 layers"};
    if (!jellycells.insert(j.cell).second) throw Refusal{"jelly", "cell " + std::to_string(j.cell) + " named twice"};
    d.jelly.push_back(j);
  }

  const json& key = rd.tuple(rd.field("key"), "key", 2, "{{gold-frame cell}, {key cells}}");
  d.key.frame = rd.cells(key[0], "key", count);
  d.key.keys = rd.cells(key[1], "key", count);
  // The reverse is allowed: a frame without keys passes, and its cell is then not claimed below.
  if (!d.key.keys.empty() && d.key.frame.empty()) throw Refusal{"key", "keys without a gold-frame cell"};

  const json& orb = rd.tuple(rd.field("orb"), "orb", 2, "{{orb-key cell}, {orb cells}}");
  d.orb.key = rd.cells(orb[0], "orb", count);
  d.orb.orbs = rd.cells(orb[1], "orb", count);
  // An orb key without orbs passes as well, but unlike the frame it still claims its cell.
  if (!d.orb.orbs.empty() && d.orb.key.empty()) throw Refusal{"orb", "orbs without an orb-key cell"};

  const json& parrot = rd.tuple(rd.field("parrot"), "parrot", 4, "{start cell, skips, exclude list, include list}");
  // A null start and null skips together mean no falcon. The check below refuses one without the
  // other, so later code can test the start alone.
  if (!parrot[0].is_null()) {
    d.parrot.start = EntryReader::whole(parrot[0], "parrot");
    EntryReader::checkcell(*d.parrot.start, "parrot", count);
  }
  if (!parrot[1].is_null()) d.parrot.skips = EntryReader::whole(parrot[1], "parrot");
  d.parrot.exclude = rd.cells(parrot[2], "parrot", count);
  d.parrot.include = rd.cells(parrot[3], "parrot", count);
  if (d.parrot.start.has_value() != d.parrot.skips.has_value())
    throw Refusal{"parrot", "a start cell needs its skips and skips need a start cell"};
  if (d.parrot.skips && *d.parrot.skips < 1) throw Refusal{"parrot", "a falcon needs at least 1 skip"};
  if (!d.parrot.start && (!d.parrot.exclude.empty() || !d.parrot.include.empty()))
    throw Refusal{"parrot", "landing lists without a falcon"};

  d.egg = EntryReader::whole(rd.field("egg"), "egg");
  // A level with more stars than mystery boxes is played: it hides no star at all.
  if (d.egg < 0) throw Refusal{"egg", "must not be negative"};

  // Stands in for the absent field so that both table forms go through the same checks. It has to
  // be a named local because pest below is a reference to it.
  const json nopest = json::array({0, 0, 0});
  const json& pest = rd.tuple(form == TableForm::live ? rd.field("pest") : nopest, "pest", 3, "{cell, strength, seconds}");
  d.pest = {EntryReader::whole(pest[0], "pest"), EntryReader::whole(pest[1], "pest"), EntryReader::whole(pest[2], "pest")};
  // Cell 0 means no pest, so it must be sorted out before checkcell, which would refuse it.
  if (d.pest.cell != 0) {
    EntryReader::checkcell(d.pest.cell, "pest", count);
    if (d.pest.strength < 1 || d.pest.seconds < 1) throw Refusal{"pest", "needs a strength and seconds of at least 1"};
  } else if (d.pest.strength != 0 || d.pest.seconds != 0) {
    throw Refusal{"pest", "no pest must read {0, 0, 0}"};
  }

  // Zero is a real limit and differs from -1: hudboxcount gives it a box.
  auto limit = [&](const std::string& f) {
    const int v = EntryReader::whole(rd.field(f), f);
    if (v < -1) throw Refusal{f, "must be -1 (no limit) or at least 0"};
    return v;
  };
  d.movesleft = limit("movesleft");
  d.expires = limit("expires");
  d.scorecap = limit("scorecap");

  // One piece per cell: the makers that replace a cell's piece and the overlays that go on
  // a coloured piece each need a cell of their own.
  std::map<int, std::string> owner;
  // emplace leaves an earlier owner in place, so the message can name both fields: cell 5 in ing
  // and lock is refused as "lock: cell 5 is already used by ing". The order of the calls below
  // therefore decides which field gets the blame.
  auto claim = [&](const std::vector<int>& cells, const std::string& field) {
    for (int n : cells) {
      auto [it, fresh] = owner.emplace(n, field);
      if (!fresh) throw Refusal{field, "cell " + std::to_string(n) + " is already used by " + it->second};
    }
  };
  claim(d.blackhole, "blackhole");
  claim(d.ing, "ing");
  claim(d.twirl, "twirl");
  claim(d.icing, "icing");
  claim(d.mystery, "mystery");
  claim(d.worm, "worm");
  claim(d.bear, "bear");
  claim(d.lock, "lock");
  claim(d.bomb, "bomb");
  claim(d.key.keys, "key");
  // front() is valid here because keys without a frame were refused above. Further frame cells are
  // not claimed.
  if (!d.key.keys.empty()) claim({d.key.frame.front()}, "key");
  if (d.parrot.start) claim({*d.parrot.start}, "parrot");
  if (!d.orb.orbs.empty() || !d.orb.key.empty()) {
    claim(d.orb.orbs, "orb");
    if (!d.orb.key.empty()) claim({d.orb.key.front()}, "orb");
  }
  if (d.pest.cell) claim({d.pest.cell}, "pest");
  // Jelly claims no cell, since it may share one with a piece; only holes and crates rule it out.
  // The lookup relies on the claims above being complete.
  for (const JellyDef& j : d.jelly) {
    auto it = owner.find(j.cell);
    if (it != owner.end() && (it->second == "blackhole" || it->second == "twirl"))
      throw Refusal{"jelly", "cell " + std::to_string(j.cell) + " is a " + (it->second == "twirl" ? "crate" : "hole")};
  }

  if (hudboxcount(d) > maxhudboxes)
    throw Refusal{"entry", "needs " + std::to_string(hudboxcount(d)) + " HUD boxes, at most " +
                               std::to_string(maxhudboxes) + " fit"};
  return d;
}

}  // namespace

// Each condition adds 0 or 1. Jelly and crates share one box, so a level with 20 moves, no other
// limit, and both jelly and crates as its only goals counts 1 + 1 + 1 = 3.
int hudboxcount(const LevelDef& d) {
  int n = 1;  // score
  n += d.expires > -1;
  n += d.movesleft > -1;
  n += d.scorecap > -1;
  n += !d.jelly.empty() || !d.twirl.empty();
  n += !d.ing.empty();
  n += !d.lock.empty();
  n += !d.worm.empty();
  n += !d.key.keys.empty();
  n += !d.bear.empty();
  n += d.egg > 0;
  n += d.parrot.start && d.parrot.skips.value_or(0) > 0;
  n += !d.orb.key.empty() || !d.orb.orbs.empty();
  return n;
}

// problem is written only on a refusal and keeps its old content on success. Exceptions other than
// Refusal pass through to the caller.
std::optional<LevelDef> parseleveldef(const json& entry, std::string& problem, TableForm form) {
  try {
    return readentry(entry, form);
  } catch (const Refusal& r) {
    problem = r.field + ": " + r.what;
    return std::nullopt;
  }
}

LevelTable parseleveltable(const json& doc, TableForm form) {
  LevelTable t;
  // The tests run in this order because at() throws on a missing name. A document of the wrong
  // shape yields one problem and no entries.
  if (!doc.is_object() || !doc.contains("levels") || !doc.at("levels").is_array()) {
    t.problems.push_back("level table: needs {\"levels\": [...]}");
    return t;
  }
  int n = 0;
  for (const json& e : doc.at("levels")) {
    ++n;
    std::string problem;
    // A refused entry is stored as an empty optional, so level n stays at index n - 1 whatever
    // happened to the levels before it.
    t.entries.push_back(parseleveldef(e, problem, form));
    if (!t.entries.back()) t.problems.push_back("level " + std::to_string(n) + ": " + problem);
  }
  return t;
}

// Unset text and text that does not parse each give an empty table with one problem. The name
// serves only for these messages.
LevelTable decodeleveltable(const std::optional<std::string>& text, const std::string& name, TableForm form) {
  LevelTable table;
  if (!text) {
    table.problems.push_back("level table: cannot read " + name);
  } else if (auto doc = pf::decodeJson<json>(*text)) {
    table = parseleveltable(*doc, form);
  } else {
    table.problems.push_back("level table: " + name + " is not valid JSON");
  }
  return table;
}

}  // namespace game
