#include "tools/playtest/driver.h"

#include <cstdlib>
#include <filesystem>

#include "level/level.h"
#include "level/level_json.h"
#include "level/particles.h"
#include "level/sp_effects.h"

namespace playtest {

using nlohmann::json;

namespace {

const char* kindName(pf::DisplayObject::Kind k) {
  switch (k) {
    case pf::DisplayObject::Kind::Group: return "group";
    case pf::DisplayObject::Kind::Image: return "image";
    case pf::DisplayObject::Kind::Sprite: return "sprite";
    case pf::DisplayObject::Kind::Text: return "text";
    case pf::DisplayObject::Kind::Rect: return "rect";
    case pf::DisplayObject::Kind::RoundedRect: return "roundedrect";
    case pf::DisplayObject::Kind::Circle: return "circle";
    case pf::DisplayObject::Kind::Line: return "line";
    case pf::DisplayObject::Kind::Particles: return "emitter";
  }
  return "object";
}

json error(const std::string& msg) { return json{{"error", msg}}; }

std::string makeTempDocs() {
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 1000; ++i) {
    auto p = base / ("playtest-docs-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + "-" +
                     std::to_string(i));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p.string();
  }
  return (base / "playtest-docs").string();
}

}  // namespace

namespace {

// One node and, through `bounds`, its box in content coordinates: a group's is the union of
// its children's, taken from their answers rather than walked again for every level above.
json treeNode(const pf::DisplayObject& o, pf::Bounds& bounds) {
  json n;
  n["kind"] = kindName(o.kind());
  if (!o.id.empty()) n["id"] = o.id;
  if (!o.name.empty()) n["name"] = o.name;
  if (o.kind() == pf::DisplayObject::Kind::Image) n["image"] = static_cast<const pf::Image&>(o).path;
  if (o.kind() == pf::DisplayObject::Kind::Sprite) n["image"] = static_cast<const pf::Sprite&>(o).sheet.path;
  if (o.kind() == pf::DisplayObject::Kind::Text) n["text"] = static_cast<const pf::Text&>(o).text;
  n["x"] = o.x;
  n["y"] = o.y;
  bounds = pf::Bounds{};
  if (o.isGroup()) {
    json kids = json::array();
    pf::Bounds child;
    for (auto& c : static_cast<const pf::Group&>(o).children()) {
      kids.push_back(treeNode(*c, child));
      bounds.add(child);
    }
    n["children"] = std::move(kids);
  } else {
    bounds = o.contentBounds();
  }
  if (!bounds.empty) n["bounds"] = {bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax};
  if (o.xScale != 1) n["xScale"] = o.xScale;
  if (o.yScale != 1) n["yScale"] = o.yScale;
  if (o.rotation != 0) n["rotation"] = o.rotation;
  if (o.alpha != 1) n["alpha"] = o.alpha;
  if (!o.isVisible) n["visible"] = false;
  return n;
}

}  // namespace

json treeJson(const pf::DisplayObject& o) {
  pf::Bounds b;
  return treeNode(o, b);
}

Driver::Driver(DriverOptions opts) {
  docs_ = opts.docs;
  if (docs_.empty()) {
    docs_ = makeTempDocs();
    ownDocs_ = true;
  }
  pf::RuntimeOptions ro = game::defaultOptions(true);
  ro.documentsDir = docs_;
  ro.model = opts.model;
  ro.seed = opts.seed;
  rt_ = std::make_unique<pf::Runtime>(ro);
  game_ = std::make_unique<game::Game>(*rt_);
  addBaseCommands();
}

Driver::~Driver() {
  game_.reset();
  rt_.reset();
  if (ownDocs_) {
    std::error_code ec;
    std::filesystem::remove_all(docs_, ec);
  }
}

void Driver::tap(float x, float y) {
  rt_->injectTouch(pf::TouchPhase::Began, x, y);
  rt_->step();
  rt_->injectTouch(pf::TouchPhase::Ended, x, y);
  rt_->step();
}

void Driver::drag(float x1, float y1, float x2, float y2, double ms) {
  rt_->injectTouch(pf::TouchPhase::Began, x1, y1);
  rt_->step();
  int frames = std::max(1, static_cast<int>(ms * rt_->fps() / 1000.0));
  for (int i = 1; i <= frames; ++i) {
    float f = static_cast<float>(i) / static_cast<float>(frames);
    rt_->injectTouch(pf::TouchPhase::Moved, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    rt_->step();
  }
  rt_->injectTouch(pf::TouchPhase::Ended, x2, y2);
  rt_->step();
}

void Driver::addBaseCommands() {
  addCommand("start", [this](std::istringstream&) {
    game_->start();
    return json{{"ok", true}};
  });
  addCommand("advance", [this](std::istringstream& a) {
    double ms = -1;
    if (!(a >> ms) || ms < 0) return error("advance needs MS >= 0");
    rt_->advance(ms);
    return json{{"ok", true}, {"now", rt_->now()}};
  });
  addCommand("tap", [this](std::istringstream& a) {
    float x, y;
    if (!(a >> x >> y)) return error("tap needs X Y");
    tap(x, y);
    return json{{"ok", true}};
  });
  addCommand("drag", [this](std::istringstream& a) {
    float x1, y1, x2, y2;
    if (!(a >> x1 >> y1 >> x2 >> y2)) return error("drag needs X1 Y1 X2 Y2 [MS]");
    double ms = 200;
    a >> ms;
    drag(x1, y1, x2, y2, ms);
    return json{{"ok", true}};
  });
  addCommand("key", [this](std::istringstream& a) {
    std::string name, phase;
    if (!(a >> name >> phase) || (phase != "down" && phase != "up")) return error("key needs NAME down|up");
    rt_->injectKey(name, phase);
    rt_->step();
    return json{{"ok", true}};
  });
  addCommand("shot", [this](std::istringstream& a) {
    std::string file;
    if (!(a >> file)) return error("shot needs FILE.png");
    if (!rt_->screenshot(file, 320, 480)) return error("cannot write " + file);
    return json{{"ok", true}, {"file", file}};
  });
  addCommand("tree", [this](std::istringstream&) { return json{{"tree", treeJson(rt_->stage())}}; });
  addCommand("level", [this](std::istringstream& a) {
    std::string mode;
    int n = 0;
    if (!(a >> mode >> n)) return error("level needs MODE N");
    game::Level& level = game_->level();
    level.jumpstart(mode, n);
    const game::LevelStatus& s = level.getlevelstatus();
    if (s.blank || s.levelmode != mode || s.levelid != n) return error("no level " + std::to_string(n) + " in mode " + mode);
    return json{{"ok", true}, {"levelmode", s.levelmode}, {"levelid", s.levelid}};
  });
  addCommand("status", [this](std::istringstream&) {
    return json{{"levelstatus", game::statusjson(game_->level().getlevelstatus())}};
  });
  addCommand("board", [this](std::istringstream&) { return game::boardjson(game_->level()); });
  // A test tool: moves the running level's score target, so that a script can win it quickly.
  addCommand("scorecap", [this](std::istringstream& a) {
    int n = 0;
    if (!(a >> n)) return error("scorecap needs N");
    game::Level& level = game_->level();
    if (level.getlevelstatus().status.empty()) return error("no level is running");
    level.currentlevel().scorecap = n;
    return json{{"ok", true}, {"scorecap", n}};
  });
  addCommand("hud", [this](std::istringstream&) { return game::hudjson(game_->level()); });
  addCommand("swipe", [this](std::istringstream& a) {
    int n = 0;
    std::string dir;
    if (!(a >> n >> dir)) return error("swipe needs CELL left|right|down|up [MS]");
    double ms = 100;
    a >> ms;
    game::Level& level = game_->level();
    const game::BoardCell* cell = level.cells().find(n);
    const game::CandyPiece* piece = cell ? cell->candy.get() : nullptr;
    if (!piece) return error("no piece on cell " + std::to_string(n));
    const float step = static_cast<float>(level.returnboardconfig().xindent);
    float dx = 0, dy = 0;
    if (dir == "left") dx = -step;
    else if (dir == "right") dx = step;
    else if (dir == "down") dy = step;
    else if (dir == "up") dy = -step;
    else return error("swipe needs CELL left|right|down|up [MS]");
    const pf::Point at = piece->localToContent(0, 0);
    drag(at.x, at.y, at.x + dx, at.y + dy, ms);
    return json{{"ok", true}, {"x", at.x}, {"y", at.y}};
  });
  addCommand("idle", [this](std::istringstream& a) {
    double maxms = -1;
    if (!(a >> maxms) || maxms < 0) return error("idle needs MAXMS >= 0");
    const double start = rt_->now();
    bool settled = game::levelsettled(game_->level());
    while (!settled && rt_->now() - start < maxms) {
      rt_->step();
      settled = game::levelsettled(game_->level());
    }
    return json{{"settled", settled}, {"ms", rt_->now() - start}};
  });
  // Effects started straight at the running level's pieces.
  auto pieceat = [this](int cell) -> game::CandyPiece* {
    game::BoardCell* c = game_->level().cells().find(cell);
    return c ? c->candy.get() : nullptr;
  };
  addCommand("burst", [this, pieceat](std::istringstream& a) {
    std::string pool;
    int cell = 0;
    if (!(a >> pool >> cell)) return error("burst needs POOL CELL");
    game::CandyPiece* p = pieceat(cell);
    if (!p) return error("no piece on cell " + std::to_string(cell));
    const pf::Point at = p->localToContent(0, 0);
    game_->particles().spawnparticle(pool, 0, at.x, at.y);
    return json{{"ok", true}, {"x", at.x}, {"y", at.y}};
  });
  addCommand("bolt", [this, pieceat](std::istringstream& a) {
    int from = 0, to = 0;
    if (!(a >> from >> to)) return error("bolt needs CELL CELL");
    game::CandyPiece* p = pieceat(from);
    game::CandyPiece* q = pieceat(to);
    game::Level& level = game_->level();
    if (!p || !q || !level.lightninggroup()) return error("no pieces on those cells");
    game_->spEffects().dolightning(*level.lightninggroup(), *p, *q, "point", level.lightningtimers(),
                                   level.returnboardconfig(), level.tilesgroup(), level.piecesgroup());
    return json{{"ok", true}};
  });
  addCommand("beam", [this](std::istringstream& a) {
    int cell = 0;
    std::string kind;
    if (!(a >> cell >> kind) || (kind != "lineh" && kind != "linev")) return error("beam needs CELL lineh|linev");
    game::Level& level = game_->level();
    game_->spEffects().dolightninglines(cell, kind, level.lightningtimers(), level.returnboardconfig(),
                                        level.tilesgroup(), level.piecesgroup());
    return json{{"ok", true}};
  });
  // The hint: the cells it shows, whether they pulse and a search is armed, and the first
  // move the finder sees on the board now.
  addCommand("hint", [this](std::istringstream&) {
    game::Level& level = game_->level();
    const game::FoundMove m = game::findmove(level.cells(), level.boardsize());
    static const char* ways[] = {"right", "down", "left", "up"};
    json move = nullptr;
    if (!m.hint.empty()) move = json{{"cell", m.cell}, {"way", ways[static_cast<int>(m.way)]}, {"hint", m.hint}};
    return json{{"hintcells", level.hintcells()},
                {"pulsing", level.hintpulsetimer().active()},
                {"armed", level.hintdelaytimer().active()},
                {"move", move}};
  });
  addCommand("reshuffle", [this](std::istringstream&) {
    game::Level& level = game_->level();
    if (level.getlevelstatus().status != game::playstate::playing) return error("the level is not in play");
    level.reshuffleboard();
    return json{{"ok", true}, {"status", level.getlevelstatus().status}};
  });
  // A test tool: puts a special of the cell's colour on a cell ("1" with a direction, "2",
  // "z"), so that a script can play a combo.
  addCommand("special", [this](std::istringstream& a) {
    int n = 0;
    std::string code, direction = "vertical";
    if (!(a >> n >> code) || (code != "1" && code != "2" && code != "z"))
      return error("special needs CELL 1|2|z [DIRECTION]");
    a >> direction;
    game::Level& level = game_->level();
    game::BoardCell* cell = level.cells().find(n);
    if (!cell || cell->isBlackhole || !game::pieceid::iscolour(cell->ctypeid))
      return error("no plain piece on cell " + std::to_string(n));
    if (game::CandyPiece* old = cell->candy.get()) {
      level.removeListener(*old);
      old->removeSelf();
    }
    if (code == "z") cell->ctypeid = "z";
    game::CandyPiece& p = level.makepiece(n, cell->x, cell->y, 0, code, true);
    cell->candy = pf::Ref<game::CandyPiece>(p);
    p.index = n;
    p.origx = cell->x;
    p.origy = cell->y;
    p.special = cell->special = code;
    if (code == "1") p.direction = direction;
    if (code == "1" && direction == "horizontal") p.rotation = 90;
    return json{{"ok", true}};
  });
  addCommand("quit", [this](std::istringstream&) {
    quit_ = true;
    return json{{"ok", true}};
  });
}

json Driver::run(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  if (!(in >> cmd)) return error("empty command");
  auto it = commands_.find(cmd);
  if (it == commands_.end()) return error("unknown command: " + cmd);
  return it->second(in);
}

}  // namespace playtest
