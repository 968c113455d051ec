// Starting a level: the table entry read, its limits fitted to the mode, the board of cells,
// tiles and pieces built, and every placement of the entry run in order.
#include <algorithm>
#include <cstdio>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/xad.h"
#include "level/fx/animate.h"
#include "level/play/level.h"

namespace game {

const std::vector<int>& Level::ringholes() {
  static const std::vector<int> ring = [] {
    std::vector<int> r;
    for (int n = 1; n <= 11; ++n) r.push_back(n);
    for (int n = 89; n <= 99; ++n) r.push_back(n);
    for (int n : {12, 23, 34, 45, 56, 67, 78, 22, 33, 44, 55, 66, 77, 88}) r.push_back(n);
    return r;
  }();
  return ring;
}

void Level::buildpatterns() { colourtable_ = makecolourtable(); }

void Level::setedges() {
  BoardEdges e = game::setedges(cells_, boardsize_);
  boardconfig_.edges = std::move(e.edges);
  boardconfig_.bottom = std::move(e.bottom);
}

namespace {

// Moves obj just behind anchor in their common parent, unless it already lies behind it.
void putbehind(pf::DisplayObject& obj, pf::DisplayObject& anchor) {
  pf::Group* parent = anchor.parent();
  if (!parent || obj.parent() != parent) return;
  const int at = parent->indexOf(anchor);
  if (parent->indexOf(obj) > at) parent->insert(at, obj);
}

}  // namespace

// The board groups centred on the screen, the board's middle ytopindent below the screen's;
// the tiles one unit higher and behind the pieces, the board backing behind both.
void Level::placeboardgroups() {
  Groups& g = groups();
  pf::Group* pieces = g.pieces.get();
  pf::Group* tiles = g.tiles.get();
  if (!pieces || !tiles) return;
  const BoardConfig& bc = boardconfig_;
  const float midx = (1 + boardsize_.columns) * bc.xindent / 2.0f - 2;
  const float midy = (1 + boardsize_.rows) * bc.yindent / 2.0f - 2;
  pieces->x = pf::Runtime::kContentWidth / 2 - midx;
  pieces->y = pf::Runtime::kContentHeight / 2 + bc.ytopindent - midy;
  tiles->x = pieces->x;
  tiles->y = pieces->y - 1;
  putbehind(*tiles, *pieces);
  if (pf::Group* backing = g.boardbacking.get()) putbehind(*backing, *tiles);
}

void Level::setupboard(const LevelDef& def) {
  const BoardConfig& bc = boardconfig_;
  const int R = boardsize_.rows;
  std::vector<bool> jellied(static_cast<std::size_t>(boardsize_.count() + 1), false);
  for (const JellyDef& j : def.jelly)
    if (boardsize_.valid(j.cell)) jellied[static_cast<std::size_t>(j.cell)] = true;

  cells_.reset(boardsize_.count());
  for (int n = 1; n <= cells_.size(); ++n) {
    BoardCell& cell = cells_.at(n);
    const int column = boardsize_.column(n), row = boardsize_.row(n);
    cell.x = static_cast<float>(column * bc.xindent - 2);
    cell.y = static_cast<float>((R - row + 1) * bc.yindent - 2);
    cell.canlookdown = row >= 3;
    cell.canlookleft = column >= 3;
    cell.ismystery = cell.isbear = cell.isegg = cell.isparrot = cell.isorb = cell.isorbkey = false;

    CandyPiece& piece = makepiece(n, cell.x, cell.y, 0, specialcode::none, false);
    cell.candy = pf::Ref<CandyPiece>(piece);
    cell.special = specialcode::none;
    cell.ctypeid = piece.ctypeid;
    piece.index = n;
    piece.direction.clear();
    piece.special = specialcode::none;
    piece.wasspecial.clear();
    piece.origx = piece.x;
    piece.origy = piece.y;
    levelstatus_.nocurrentmove = false;

    JellyTile& t = groups().tiles->add<JellyTile>();
    JellyImage& jelly = t.add<JellyImage>("movingimg/jelly2.png", static_cast<float>(bc.width + 4),
                                          static_cast<float>(bc.height + 4));
    jelly.x = cell.x;
    jelly.y = cell.y;
    jelly.alpha = jellied[static_cast<std::size_t>(n)] ? 1.0f : static_cast<float>(levelstatus_.pulpalpha);
    pf::Image& flash = t.add<pf::Image>("movingimg/pulp.png", static_cast<float>(bc.width), static_cast<float>(bc.height));
    flash.x = cell.x - 1;
    flash.y = cell.y - 1;
    flash.setFillColor(1, 1, 0);
    flash.alpha = 0.01f;
  }
}

void Level::jumpstart(const std::string& mode, int n) {
  const ModeRule* rule = findmode(mode);
  const LevelDef* def = game_.levels().entry(n);
  if (!def) {
    std::fprintf(stderr, "jumpstart: no level %d; nothing started\n", n);
    return;
  }
  groups();
  openscreen();
  startmusic();
  startstatus(mode, rule, n, *def);
  copyentry(*def);
  sizeboard(def->tilesize);
  applymode(mode, rule, *def);
  game_.animate().preload(levelstatus_, boardconfig_);
  boardsize_ = def->boardsize;
  setupboard(*def);
  buildhud();
  placeholesandjelly();
  setedges();
  placeboardgroups();
  placecontent(rule, *def);
  showobjectives();
  if (levelstatus_.jellynumber > 0) updatejellycount();
}

// The level's ad, the teardown of whatever ran before, the key listener registered once, and
// the 200 ms driver (kept running from an earlier start).
void Level::openscreen() {
  if (variant_.levelstartad) game_.xad().Show();
  game_.levelstarting(*this);
  free();
  if (keylistener_) rt().removeKeyListener(keylistener_);
  keylistener_ = rt().addKeyListener([this](const pf::KeyEvent& e) { return onlevelkey(e); });
  if (!drivertimer_.active()) {
    drivertimer_ = tasks_.add(rt().performWithDelay(200, [this](const pf::TimerEvent&) { drivertick(); }, 0));
    rt().idleWhile(drivertimer_, [this] { return driveridle(); });
  }
  if (variant_.memoryreadout) {
    // In the system font, near the bottom of the screen, until the readout fills it in.
    pf::Text& readout = hudroot()->add<pf::Text>("xxxxx", "", static_cast<float>(variant_.memorysize));
    readout.x = pf::Runtime::kContentWidth / 2;
    readout.y = pf::Runtime::kContentHeight - 10;
    showmemory();
  }
}

void Level::startmusic() {
  if (game_.gameconfig().getAppConfig().musicstate == toggle::on)
    game_.keysound().ambienceOn();
  else
    game_.keysound().ambienceOff();
}

// The status record's level, mode and play state, its counts of bears, scarabs and orbs, and
// the falcon's skips and landing cells.
void Level::startstatus(const std::string& mode, const ModeRule* rule, int n, const LevelDef& def) {
  LevelStatus& s = levelstatus_;
  s.levelmode = mode;
  // A mode id outside the table keeps the label the teardown left, and scales nothing.
  if (rule) s.levelmodelabel = rule->label;
  s.levelid = n;
  s.levelcaption = def.id;
  s.status = playstate::playing;
  s.moves = 0;
  s.endwatchscore = false;
  s.bearnumber = static_cast<int>(def.bear.size());
  s.wormnumber = static_cast<int>(def.worm.size());
  s.orbcount = static_cast<int>(def.orb.key.size() + def.orb.orbs.size());
  if (def.parrot.start) {
    s.parrotcount = def.parrot.skips.value_or(0);
    s.parrotexlude.insert(def.parrot.exclude.begin(), def.parrot.exclude.end());
    s.parrotinclude.cells.insert(def.parrot.include.begin(), def.parrot.include.end());
    s.parrotinclude.active = true;
  }
}

// The running copy of the table entry, and the colour patterns it is dealt with.
void Level::copyentry(const LevelDef& def) {
  buildpatterns();
  static_cast<LevelContent&>(currentlevel_) = def;
  currentlevel_.netnumber = static_cast<int>(def.lock.size());
}

// Tile, piece and cell pitch from the entry's tile size.
void Level::sizeboard(std::pair<int, int> tilesize) {
  const auto [w, h] = tilesize;
  boardconfig_.width = w;
  boardconfig_.height = h;
  boardconfig_.cwidth = w - 2;
  boardconfig_.cheight = h - 2;
  boardconfig_.xindent = w + 1;
  boardconfig_.yindent = h + 1;
}

// What the mode changes: dynamite and its fuse, and the scaled swap, time and score limits.
void Level::applymode(const std::string& mode, const ModeRule* rule, const LevelDef& def) {
  if (rule && !rule->dynamite) currentlevel_.bomb.clear();
  if (rule && rule->bombrange.second > 0) boardconfig_.bombrange = rule->bombrange;
  const bool pestlevel = variant_.haspest && def.pest.cell > 0;
  const LevelLimits limits = scalelimits({def.movesleft, def.expires, def.scorecap}, mode, pestlevel);
  currentlevel_.movesleft = limits.movesleft;
  currentlevel_.expires = limits.expires;
  currentlevel_.scorecap = limits.scorecap;
  if (!variant_.haspest) currentlevel_.pest = PestDef{};
}

// Crowns, blockers, mystery boxes, hazards and collectibles onto the dealt board, then the
// swipe flags they leave.
void Level::placecontent(const ModeRule* rule, const LevelDef& def) {
  placecrowns();
  placeicing();
  placecrates();
  boardconfig_.mysteryitems = {"1", "L", "w", "PIE"};
  if (!def.jelly.empty() || !def.twirl.empty()) boardconfig_.mysteryitems.push_back("CRATE");
  if (!def.lock.empty()) boardconfig_.mysteryitems.push_back("LOCK");
  if (!def.worm.empty()) boardconfig_.mysteryitems.push_back("WORM");
  if (rule && rule->dynamite) boardconfig_.mysteryitems.push_back("BOMB");
  placemystery();
  placescarabs();
  placebombs();
  placebears();
  placenets();
  placekeys();
  placefalcon();
  placeorbs();
  if (variant_.haspest) placepest();
  setswipeflags();
}

}  // namespace game
