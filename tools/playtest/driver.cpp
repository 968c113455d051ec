#include "tools/playtest/driver.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include "app/adlib.h"
#include "app/gameconfig.h"
#include "app/main.h"
#include "app/promotions.h"
#include "app/xad.h"
#include "level/play/level.h"
#include "level/play/level_json.h"
#include "level/play/level_table.h"
#include "level/fx/particles.h"
#include "level/fx/sp_effects.h"
#include "platform/network.h"
#include "platform/system.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/howto.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"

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
  if (const std::string& id = game::controlid(o); !id.empty()) n["id"] = id;
  if (!o.name.empty()) n["name"] = o.name;
  if (o.kind() == pf::DisplayObject::Kind::Image) n["image"] = static_cast<const pf::Image&>(o).path;
  if (o.kind() == pf::DisplayObject::Kind::Sprite) n["image"] = static_cast<const pf::Sprite&>(o).sheet.path;
  if (o.kind() == pf::DisplayObject::Kind::Text) n["text"] = static_cast<const pf::Text&>(o).text;
  n["x"] = o.x.get();
  n["y"] = o.y.get();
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
  if (o.xScale != 1) n["xScale"] = o.xScale.get();
  if (o.yScale != 1) n["yScale"] = o.yScale.get();
  if (o.rotation != 0) n["rotation"] = o.rotation.get();
  if (o.alpha != 1) n["alpha"] = o.alpha.get();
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
  // Alerts are drawn as the window draws them, so that a script sees and answers them.
  rt_->system().drawAlerts = true;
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

void Driver::leaveMenus() {
  game_->main().closeSplash();
  game_->exitdialog().out();
  game_->about().free();
  game_->howto().free();
  game_->mainscreen().free();
  game_->choosemain().free();
  game_->levelchoose().free();
}

void Driver::addBaseCommands() {
  addCommand("start", [this](std::istringstream&) {
    if (started_) return error("the game has started already");
    started_ = true;
    game_->start();
    return json{{"ok", true}};
  });
  addCommand("advance", [this](std::istringstream& a) {
    double ms = -1;
    if (!(a >> ms) || ms < 0) return error("advance needs MS >= 0");
    // The clock moves whole frames: what is left of a frame waits for the next advance, so
    // that many short advances run as long as one of their sum.
    const double until = rt_->now() + advanceowed_ + ms;
    rt_->advance(until - rt_->now());
    advanceowed_ = until - rt_->now();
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
    std::string known;
    bool isknown = false;
    for (const char* k : pf::kKeyNames) {
      isknown = isknown || name == k;
      known += (known.empty() ? "" : ", ") + std::string(k);
    }
    if (!isknown) return error("unknown key \"" + name + "\"; the keys are " + known);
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
    if (!(a >> mode >> n)) return error("level needs MODE N [copy|copy2]");
    std::string screen;
    a >> screen;
    game::Level* chosen = screen.empty()       ? &game_->level()
                          : screen == "copy"  ? &game_->levelcopy()
                          : screen == "copy2" ? &game_->levelcopy2()
                                              : nullptr;
    if (!chosen) return error("level needs MODE N [copy|copy2]");
    if (!game_->levels().entry(n)) return error("no level " + std::to_string(n));
    leaveMenus();
    game::Level& level = *chosen;
    level.jumpstart(mode, n);
    const game::LevelStatus& s = level.getlevelstatus();
    if (s.blank || s.levelmode != mode || s.levelid != n) return error("no level " + std::to_string(n) + " in mode " + mode);
    return json{{"ok", true}, {"levelmode", s.levelmode}, {"levelid", s.levelid}};
  });
  addCommand("status", [this](std::istringstream&) {
    return json{{"levelstatus", game::statusjson(game_->runninglevel().getlevelstatus())}};
  });
  addCommand("board", [this](std::istringstream&) { return game::boardjson(game_->runninglevel()); });
  // A test tool: moves the running level's score target, so that a script can win it quickly.
  addCommand("scorecap", [this](std::istringstream& a) {
    // Any score the level can hold: its points are counted in this type.
    using Score = decltype(game::LevelStatus::scorebuffer);
    std::string word;
    if (!(a >> word)) return error("scorecap needs N >= 0");
    Score n = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (fault == std::errc::result_out_of_range && word.front() != '-')
      return error("scorecap: " + word + " is more than the highest score, " +
                   std::to_string(std::numeric_limits<Score>::max()));
    if (fault != std::errc{} || end != word.data() + word.size() || n < 0) return error("scorecap needs N >= 0");
    game::Level& level = game_->runninglevel();
    if (level.getlevelstatus().status.empty()) return error("no level is running");
    level.currentlevel().scorecap = n;
    if (pf::Text* shown = game::Level::boxvalue(level.scorecapbox())) shown->text = game::Gameconfig::comma_value(n);
    return json{{"ok", true}, {"scorecap", n}};
  });
  addCommand("hud", [this](std::istringstream&) { return game::hudjson(game_->runninglevel()); });
  addCommand("swipe", [this](std::istringstream& a) {
    int n = 0;
    std::string dir;
    if (!(a >> n >> dir)) return error("swipe needs CELL left|right|down|up [MS]");
    double ms = 100;
    a >> ms;
    game::Level& level = game_->runninglevel();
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
    bool settled = game::levelsettled(game_->runninglevel());
    while (!settled && rt_->now() - start < maxms) {
      rt_->step();
      settled = game::levelsettled(game_->runninglevel());
    }
    return json{{"settled", settled}, {"ms", rt_->now() - start}};
  });
  // Effects started straight at the running level's pieces.
  auto pieceat = [this](int cell) -> game::CandyPiece* {
    game::BoardCell* c = game_->runninglevel().cells().find(cell);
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
    game::Level& level = game_->runninglevel();
    if (!p || !q || !level.lightninggroup()) return error("no pieces on those cells");
    game_->spEffects().dolightning(*level.lightninggroup(), *p, *q, "point", level.lightningtimers(),
                                   level.returnboardconfig(), level.tilesgroup(), level.piecesgroup());
    return json{{"ok", true}};
  });
  addCommand("beam", [this](std::istringstream& a) {
    int cell = 0;
    std::string kind;
    if (!(a >> cell >> kind) || (kind != "lineh" && kind != "linev")) return error("beam needs CELL lineh|linev");
    game::Level& level = game_->runninglevel();
    game_->spEffects().dolightninglines(cell, kind, level.lightningtimers(), level.returnboardconfig(),
                                        level.tilesgroup(), level.piecesgroup());
    return json{{"ok", true}};
  });
  // The hint: the cells it shows, whether they pulse and a search is armed, and the first
  // move the finder sees on the board now.
  addCommand("hint", [this](std::istringstream&) {
    game::Level& level = game_->runninglevel();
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
    game::Level& level = game_->runninglevel();
    if (level.getlevelstatus().status != game::playstate::playing) return error("the level is not in play");
    level.reshuffleboard();
    // A busy board is reshuffled once it rests (or not at all, if it then holds a move).
    return json{{"ok", true}, {"status", level.getlevelstatus().status}, {"waiting", level.reshufflewaiting()}};
  });
  // A test tool: puts a special of the cell's colour on a cell ("1" with a direction, "2",
  // "z"), so that a script can play a combo.
  addCommand("special", [this](std::istringstream& a) {
    int n = 0;
    std::string code, direction = "vertical";
    if (!(a >> n >> code) || (code != "1" && code != "2" && code != "z"))
      return error("special needs CELL 1|2|z [DIRECTION]");
    a >> direction;
    if (direction != "vertical" && direction != "horizontal") return error("special's direction is horizontal or vertical");
    game::Level& level = game_->runninglevel();
    // As a player's touch: only in play and on a board at rest. A piece replaced under a
    // swap, a fall or a reshuffle would never report its arrival, and the level would wait
    // for it for good.
    if (level.getlevelstatus().status != game::playstate::playing) return error("the level is not in play");
    if (!game::levelsettled(level)) return error("the board is moving: special waits until it rests (idle)");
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
  // The ad layer: AdKeys (the layer and every type) and what the ad network holds.
  addCommand("ads", [this](std::istringstream&) { return adsjson(); });
  // Scripts the ad network: loads fill or not, the load time, a type whose loads fail.
  addCommand("adnet", [this](std::istringstream& a) {
    std::string what;
    a >> what;
    pf::HouseAdSettings& s = game_->xad().networkSettings();
    if (what == "fill") {
      s.fill = true;
      s.failing.clear();
    } else if (what == "nofill") {
      s.fill = false;
    } else if (what == "delay") {
      double ms = -1;
      if (!(a >> ms) || ms < 0) return error("adnet delay needs MS >= 0");
      s.loadDelayMs = ms;
    } else if (what == "fail") {
      std::string type;
      if (!(a >> type)) return error("adnet fail needs TYPE");
      s.failing.insert(type);
    } else {
      return error("adnet needs fill|nofill|delay MS|fail TYPE");
    }
    return adsjson();
  });
  // The promotions feed at a server of the caller's (the connectivity probe goes there too).
  addCommand("feed", [this](std::istringstream& a) {
    std::string url;
    if (!(a >> url)) return error("feed needs URL");
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return error("feed needs an http://HOST:PORT/ URL");
    const auto path = url.find('/', scheme + 3);
    const std::string site = url.substr(0, path);
    std::string hostport = site.substr(scheme + 3);
    int port = url.compare(0, 5, "https") == 0 ? 443 : 80;
    if (auto colon = hostport.rfind(':'); colon != std::string::npos && hostport.find(']', colon) == std::string::npos) {
      try {
        port = std::stoi(hostport.substr(colon + 1));
      } catch (const std::exception&) {
        return error("feed: bad port in " + url);
      }
      hostport.resize(colon);
    }
    if (url.back() != '/') url += '/';
    game::PromotionSettings& ps = game_->gameconfig().getAppConfig().promotions;
    ps.url = url;
    ps.log_pr = site + "/asp/logpr.asp?";
    ps.log_error = site + "/asp/logerr.asp?";
    pf::NetworkSettings& ns = rt_->network().settings;
    ns.probeHost = hostport;
    ns.probePort = port;
    return json{{"ok", true}, {"url", ps.url}};
  });
  addCommand("promo", [this](std::istringstream&) {
    const game::PromotionSettings& ps = game_->gameconfig().getAppConfig().promotions;
    json settings{{"url", ps.url},           {"key", ps.key},
                  {"gotpromotion", ps.gotpromotion}, {"initiating", ps.initiating},
                  {"promotefile", ps.promotefile},   {"promotionerror", ps.promotionerror},
                  {"logerror", ps.logerror},         {"log_pr", ps.log_pr},
                  {"log_error", ps.log_error}};
    const auto& feed = game_->gameconfig().returnPromotion();
    json entry = feed.is_object() && feed.contains(ps.key) ? json::parse(feed.at(ps.key).dump()) : json();
    return json{{"promotions", settings}, {"entry", entry}, {"failure", game_->promotions().lastfailure()}};
  });
  // Runs frames until no request is under way (at most MAXMS of real time).
  addCommand("netwait", [this](std::istringstream& a) {
    double maxms = 3000;
    a >> maxms;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(maxms));
    int frames = 0;
    while (rt_->network().pending() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      rt_->step();
      ++frames;
    }
    return json{{"ok", rt_->network().pending() == 0}, {"frames", frames}, {"now", rt_->now()}};
  });
  addCommand("alert", [this](std::istringstream&) {
    const pf::AlertRecord* open = rt_->system().openAlert();
    if (!open) return json{{"alert", nullptr}};
    return json{{"alert", {{"title", open->title}, {"message", open->message}, {"buttons", open->buttons}}}};
  });
  addCommand("answer", [this](std::istringstream& a) {
    int n = 0;
    if (!(a >> n) || n < 1) return error("answer needs N >= 1");
    const pf::AlertRecord* open = rt_->system().openAlert();
    if (!open) return error("no alert is open");
    if (n > static_cast<int>(open->buttons.size())) return error("the alert has no button " + std::to_string(n));
    rt_->system().answerAlert(n);
    rt_->step();
    return json{{"ok", true}};
  });
  addCommand("quit", [this](std::istringstream&) {
    quit_ = true;
    return json{{"ok", true}};
  });
}

namespace {

// What each of the base commands takes, word by word: "int" a whole number, "score" a whole
// number of any length (the command itself says when it is too large), "num" any finite
// number, "ms" a time from 0 to one virtual day, "word" anything; "?" makes a word optional,
// and nothing may follow the last. A command not listed checks its own words.
const std::map<std::string, std::vector<std::string>>& argforms() {
  static const std::map<std::string, std::vector<std::string>> forms = {
      {"start", {}},           {"tree", {}},
      {"status", {}},          {"board", {}},
      {"hud", {}},             {"hint", {}},
      {"reshuffle", {}},       {"quit", {}},
      {"ads", {}},             {"promo", {}},
      {"alert", {}},           {"answer", {"int"}},
      {"feed", {"word"}},      {"netwait", {"ms?"}},
      {"advance", {"ms"}},     {"idle", {"ms"}},
      {"tap", {"num", "num"}}, {"drag", {"num", "num", "num", "num", "ms?"}},
      {"key", {"word", "word"}}, {"shot", {"word"}},
      {"level", {"word", "int", "word?"}}, {"scorecap", {"score"}},
      {"swipe", {"int", "word", "ms?"}}, {"burst", {"word", "int"}},
      {"bolt", {"int", "int"}}, {"beam", {"int", "word"}},
      {"special", {"int", "word", "word?"}},
  };
  return forms;
}

constexpr double kOneVirtualDayMs = 24.0 * 3600 * 1000;

// An optional minus and digits only.
bool iswhole(const std::string& w) {
  const std::size_t sign = !w.empty() && w[0] == '-' ? 1 : 0;
  return w.size() > sign && w.find_first_not_of("0123456789", sign) == std::string::npos;
}

bool isnumber(const std::string& w, bool whole) {
  if (w.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(w.c_str(), &end);
  if (end != w.c_str() + w.size() || errno == ERANGE || !std::isfinite(v)) return false;
  if (!whole) return true;
  return iswhole(w) && w.size() <= (w[0] == '-' ? 10u : 9u);
}

// Why the words do not fit the form, or "" when they do.
std::string checkwords(const std::string& cmd, const std::vector<std::string>& form,
                       const std::vector<std::string>& words) {
  std::size_t least = 0;
  for (const std::string& k : form)
    if (k.back() != '?') ++least;
  if (words.size() < least || words.size() > form.size())
    return cmd + " takes " + (least == form.size() ? std::to_string(least) : std::to_string(least) + " to " +
                                                                                  std::to_string(form.size())) +
           " argument" + (form.size() == 1 ? "" : "s") + ", not " + std::to_string(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string kind = form[i];
    if (kind.back() == '?') kind.pop_back();
    const std::string& w = words[i];
    if ((kind == "int" && !isnumber(w, true)) || (kind == "score" && !iswhole(w)))
      return cmd + ": \"" + w + "\" is not a whole number";
    if (kind == "num" && !isnumber(w, false)) return cmd + ": \"" + w + "\" is not a number";
    if (kind == "ms" && (!isnumber(w, false) || std::strtod(w.c_str(), nullptr) < 0 ||
                         std::strtod(w.c_str(), nullptr) > kOneVirtualDayMs))
      return cmd + ": \"" + w + "\" is not a time from 0 to one day in ms";
  }
  return "";
}

}  // namespace

json Driver::adsjson() {
  const game::AdKeys& k = game_->gameconfig().getAppConfig().adkeys;
  game::Xad& xad = game_->xad();
  const pf::HouseAdSettings& s = xad.networkSettings();
  json net = {{"made", false},
              {"settings",
               {{"initdelay", s.initDelayMs}, {"loaddelay", s.loadDelayMs}, {"fill", s.fill}, {"failing", s.failing}}}};
  if (const pf::HouseAdNetwork* n = xad.network()) {
    auto centre = [](const pf::DisplayObject* o) -> json {
      if (!o) return nullptr;
      const pf::Bounds b = o->contentBounds();
      return json::array({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
    };
    net["made"] = true;
    net["initialised"] = n->initialised();
    net["loaded"] = n->loaded();
    net["pendingloads"] = n->pendingLoads();
    net["card"] = n->card() != nullptr;
    net["close"] = centre(n->closeControl());
    net["banner"] = centre(n->banner());
    net["requests"] = n->calls().size();
  }
  return json{{"provider", xad.provider()},
              {"adkeys",
               {{"state", k.state},
                {"adtoshow", k.adtoshow},
                {"banner_state", k.banner_state},
                {"interstitial_state", k.interstitial_state},
                {"rewardedVideo_state", k.rewardedVideo_state},
                {"rewardedInterstitial_state", k.rewardedInterstitial_state},
                {"appOpen_state", k.appOpen_state}}},
              {"network", net}};
}

json Driver::run(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  if (!(in >> cmd)) return error("empty command");
  auto it = commands_.find(cmd);
  if (it == commands_.end()) return error("unknown command: " + cmd);
  if (auto form = argforms().find(cmd); form != argforms().end()) {
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (std::string why = checkwords(cmd, form->second, words); !why.empty()) return error(why);
    in.clear();
    in.seekg(0);
    in >> cmd;
  }
  return it->second(in);
}

}  // namespace playtest
