/*
 * Turns the level's present state into JSON values and takes nothing back in. The status function
 * copies the record it is handed, while the board and HUD functions query the Level and its
 * display objects during the call. Piece positions are therefore those of that moment, and a board
 * read in mid-animation gives pieces on their way; levelsettled tells a caller when that is over.
 * Nothing is kept between calls.
 */
#include "level/play/level_json.h"

#include "level/play/level.h"

namespace game {

using nlohmann::json;

namespace {

// The keys are strings, so they sort as text: {3, 14} gives {"14": true, "3": true}. An empty set
// gives {} and not null, because o starts as an object.
json cellset(const std::set<int>& cells) {
  json o = json::object();
  for (int n : cells) o[std::to_string(n)] = true;
  return o;
}

// An object's members given in the order the object keeps them (by key) go in at its end
// without a search; one given out of order still lands in its place.
class Members {
 public:
  // o must already be an object, since get_ref throws on any other type, and it must outlive this
  // helper, which keeps a reference into it.
  explicit Members(json& o) : o_(o.get_ref<json::object_t&>()) {}
  template <class V>
  void add(const char* key, V&& value) {
    // A key that is already present keeps its first value; emplace_hint does not overwrite.
    o_.emplace_hint(o_.end(), key, std::forward<V>(value));
  }

 private:
  json::object_t& o_;
};

}  // namespace

json statusjson(const LevelStatus& s) {
  if (s.blank) return json::object();
  json o;
  o["levelmode"] = s.levelmode;
  o["levelmodelabel"] = s.levelmodelabel;
  o["levelid"] = s.levelid;
  o["levelcaption"] = s.levelcaption;
  o["status"] = s.status;
  o["swapping"] = s.swapping;
  // An unset optional leaves its key out altogether, so a reader can tell "not counted yet" from
  // 0. The worm counters below follow the same rule.
  if (s.swapcount) o["swapcount"] = *s.swapcount;
  o["cascading"] = s.cascading;
  o["cascadecount"] = s.cascadecount;
  o["cascadedone"] = s.cascadedone;
  o["nocurrentmove"] = s.nocurrentmove;
  o["lastdirection"] = s.lastdirection;
  o["cascaders"] = s.cascaders;
  o["moves"] = s.moves;
  o["score"] = s.score;
  o["scorebuffer"] = s.scorebuffer;
  o["elapsed"] = s.elapsed;
  o["ingdone"] = s.ingdone;
  o["jellynumber"] = s.jellynumber;
  o["jellycount"] = s.jellycount;
  o["netcount"] = s.netcount;
  o["keycount"] = s.keycount;
  o["keyholecount"] = s.keyholecount;
  // The piece is written as its cell index, or null when the reference holds none; the key itself
  // is there either way.
  if (const CandyPiece* k = s.keyholeobj.get())
    o["keyholeobj"] = k->index;
  else
    o["keyholeobj"] = nullptr;
  o["bearnumber"] = s.bearnumber;
  o["bearcount"] = s.bearcount;
  o["eggcount"] = s.eggcount;
  if (s.wormnumber) o["wormnumber"] = *s.wormnumber;
  if (s.wormcount) o["wormcount"] = *s.wormcount;
  o["parrotcount"] = s.parrotcount;
  o["parrotexlude"] = cellset(s.parrotexlude);
  json include = cellset(s.parrotinclude.cells);
  // The flag shares the object with the cell numbers: cells {5} while active give {"5": true,
  // "active": true}. A reader listing cells has to skip this key, which is absent when the flag is
  // off.
  if (s.parrotinclude.active) include["active"] = true;
  o["parrotinclude"] = include;
  o["orbcount"] = s.orbcount;
  o["hasmovesleft"] = s.hasmovesleft;
  o["hastimer"] = s.hastimer;
  o["hasscorecap"] = s.hasscorecap;
  o["endwatchscore"] = s.endwatchscore;
  o["gotmatch"] = s.gotmatch;
  o["cancascade"] = s.cancascade;
  o["wrapcount"] = s.wrapcount;
  o["wrapmax"] = s.wrapmax;
  o["matchsound"] = s.matchsound;
  o["matchsoundmax"] = s.matchsoundmax;
  o["jellysound"] = s.jellysound;
  o["jellysoundmax"] = s.jellysoundmax;
  o["wormmax"] = s.wormmax;
  o["matchpitch"] = s.matchpitch;
  o["pulpalpha"] = s.pulpalpha;
  o["animationcount"] = s.animationcount;
  o["netnumber"] = s.netnumber;
  o["eggnumber"] = s.eggnumber;
  o["ghostmax"] = s.ghostmax;
  o["ghostcount"] = s.ghostcount;
  return o;
}

json boardjson(Level& level) {
  json cells = json::array();
  const BoardSize size = level.boardsize();
  cells.get_ref<json::array_t&>().reserve(static_cast<std::size_t>(level.cells().size()));
  pf::Group* pieces = level.piecesgroup();
  for (const BoardCell& c : level.cells()) {
    const JellyTile* t = level.tile(c.index);
    // The cell's own x and y are local to the pieces group. A piece gives its actual place, an
    // empty cell is converted through the group, and without a group the local numbers go out
    // unconverted.
    pf::Point at{c.x, c.y};
    if (const CandyPiece* p = c.candy.get())
      at = p->localToContent(0, 0);
    else if (pieces)
      at = pieces->localToContent(c.x, c.y);
    json o = json::object();
    Members m(o);
    // Keys are added in byte order, capitals first, which is why isBlackhole precedes isbear. A
    // new key belongs at its sorted place to keep the insertion cheap.
    m.add("cell", c.index);
    m.add("column", size.column(c.index));
    m.add("ctypeid", c.ctypeid);
    m.add("eng", c.eng);
    m.add("isBlackhole", c.isBlackhole);
    m.add("isbear", c.isbear);
    m.add("isegg", c.isegg);
    m.add("isicing", c.isicing);
    m.add("isimmune", c.isimmune);
    m.add("iskey", c.iskey);
    m.add("iskeyhole", c.iskeyhole);
    m.add("islock", c.islock);
    m.add("ismystery", c.ismystery);
    m.add("isorb", c.isorb);
    m.add("isorbkey", c.isorbkey);
    m.add("isparrot", c.isparrot);
    m.add("ispest", c.ispest);
    m.add("istwirl", c.istwirl);
    m.add("isworm", c.isworm);
    // 0 stands both for a cell without a tile and for a tile without a jelly image.
    m.add("jelly", t && t->jelly() ? t->jelly()->set : 0);
    m.add("row", size.row(c.index));
    m.add("special", c.special);
    m.add("x", at.x);
    m.add("y", at.y);
    cells.push_back(std::move(o));
  }
  return json{{"cells", std::move(cells)}};
}

bool levelsettled(Level& level) { return level.boardatrest() && !level.reshufflewaiting(); }

json hudjson(Level& level) {
  json o = json::object();
  pf::Group* hud = level.hudroot();
  if (!hud) return o;
  // A null pointer or an object that is not a Text fails the cast and gives an empty string.
  auto text = [](const pf::DisplayObject* obj) {
    auto* t = dynamic_cast<const pf::Text*>(obj);
    return t ? t->text : std::string();
  };
  pf::Group* title = level.titlegroup();
  o["title"] = title ? text(title->child(1)) : "";
  json boxes = json::array();
  for (const auto& child : hud->children()) {
    auto* box = dynamic_cast<pf::Group*>(child.get());
    auto* image = box ? dynamic_cast<pf::Image*>(box->child(1)) : nullptr;
    // Boxes are recognised by this exact image path on child 1, so a changed path would leave the
    // list empty without an error.
    if (!image || image->path != "skins/hudbox2.png") continue;
    boxes.push_back({{"label", text(box->child(3))},
                     {"value", text(box->child(2))},
                     {"x", box->x.get()},
                     {"y", box->y.get()},
                     {"checked", Level::ischecked(box)}});
  }
  o["boxes"] = boxes;
  pf::Group* settings = level.settingsgroup();
  auto* button = settings ? dynamic_cast<pf::Image*>(settings->child(1)) : nullptr;
  o["settings"] = button ? button->path : "";
  o["alpha"] = hud->alpha.get();
  return o;
}

}  // namespace game
