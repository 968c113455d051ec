// The level's state and scheduler: the groups, the animation counter, the 200 ms driver,
// the hazard timers' pause and resume, the key listener and the teardown.
#include "level/play/level.h"

#include <cstdio>

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/fx/animate.h"
#include "level/fx/heartbeat.h"

namespace game {

Level::Level(Game& g, LevelVariant variant) : game_(g), variant_(std::move(variant)) {}

// The module goes with the game: nothing it started may call back into it afterwards. Its
// timed work ends with its task group; its pieces stay on the stage, without their touch.
Level::~Level() {
  if (keylistener_) rt().removeKeyListener(keylistener_);
  tasks_.cancelAll();
  for (BoardCell& c : cells_)
    if (CandyPiece* p = c.candy.get()) p->touch = nullptr;
}

pf::Runtime& Level::rt() { return game_.runtime(); }

Level::Groups& Level::groups() {
  if (!built_) {
    built_ = true;
    makegroups();
  }
  return groups_;
}

// Each new group lies above the ones made before it, so the end panel group is drawn over
// the HUD and the board.
void Level::makegroups() {
  pf::Group& stage = rt().stage();
  Groups& g = groups_;
  auto make = [&stage]() { return pf::Ref<pf::Group>(stage.add<pf::Group>()); };
  auto box = [&stage]() { return pf::Ref<pf::Group>(stage.add<HudBox>()); };
  g.lightning = make();
  g.boardbacking = make();
  g.pieces = make();
  g.tiles = make();
  g.title = make();
  g.objectivepanel = make();
  g.score = box();
  g.timeleft = box();
  g.movesleft = box();
  g.crown = box();
  g.scorecap = box();
  g.darkpulp = box();
  g.net = box();
  g.scarab = box();
  g.goldframe = box();
  g.bear = box();
  g.star = box();
  g.falconskip = box();
  g.orb = box();
  g.falconflight = pf::Ref<FalconFlightGroup>(stage.add<FalconFlightGroup>());
  g.settings = make();
  g.hudroot = make();
  g.boardcontainer = make();
  g.endpanel = make();
  g.spare = make();
}

LevelGroupList Level::getlevelgroups() {
  Groups& g = groups();
  LevelGroupList l;
  l.groups = {g.hudroot, g.boardbacking, g.pieces,    g.tiles,     g.boardcontainer,
              g.score,   g.title,        g.timeleft,  g.movesleft, g.crown,
              g.scorecap, g.darkpulp,    g.net,       g.settings,  g.endpanel,
              g.scarab,  g.goldframe,    g.bear,      g.star,      g.falconskip,
              g.orb,     g.falconflight, g.spare,     g.objectivepanel};
  return l;
}

pf::Group& Level::makeendpanelgroup() {
  Groups& g = groups();
  if (!g.endpanel.get()) g.endpanel = pf::Ref<pf::Group>(rt().stage().add<pf::Group>());
  return *g.endpanel.get();
}

JellyTile* Level::tile(int cell) {
  pf::Group* tiles = tilesgroup();
  return tiles ? pf::objectas<JellyTile>(tiles->child(cell)) : nullptr;
}

void Level::clean(pf::DisplayObject* obj) {
  if (obj) game_.gameconfig().groupClean(*obj);
}

// ---- the animation counter and the lists ----

AnimationHold::AnimationHold(Level& level)
    : level_(&level), alive_(level.alive_), generation_(level.holdgeneration_) {
  level.updateanimation(1);
}

void AnimationHold::release() {
  if (released_) return;
  released_ = true;
  if (!alive_.expired() && level_->holdgeneration_ == generation_) level_->updateanimation(-1);
}

void Level::cancelmovetimers() {
  canceltransitions(movetransitions_);
  cancelhint();
  oneshottimers_.cancelAll();
}

// The dynamite's warning beat, in the level's group.
void Level::heartbeatpulse(pf::DisplayObject& obj, pf::TaskRef& running) {
  game::heartbeatpulse(rt(), tasks_, obj, running);
}

namespace {

// A pause holds only what runs and a resume lets go only what is held, so the marks are
// flags, not counts; a hazard timer goes on with exactly the time it had left.
void pauseorresume(pf::TimerList& timers, bool resume) {
  if (resume)
    timers.resume();
  else
    timers.pause();
}

}  // namespace

void Level::togglepesttimer(bool resume) { pauseorresume(pesttimers(), resume); }

void Level::togglehazardtimers(bool resume) { pauseorresume(hazardtimers(), resume); }

void Level::pausetime() {
  if (levelstatus_.hastimer) clocktimer_.pause();
  togglehazardtimers(false);
}

void Level::resumetime() {
  if (levelstatus_.hastimer) clocktimer_.resume();
  // A reshuffle holds the hazards until it has ended.
  if (levelstatus_.status != playstate::reshuffling) togglehazardtimers(true);
}

void Level::stopleveltimers() {
  cancelhint();
  clocktimer_.cancel();
  clocktimer_.reset();
  scorerolltimer_.cancel();
  scorerolltimer_.reset();
}

void Level::startfalconflight() {
  FalconFlightGroup* flight = falconflightgroup();
  if (!flight || levelstatus_.parrotcount <= 0 || flight->numChildren() < 1 || flight->animating) return;
  flight->animating = true;
  flyfalcon();
}

bool Level::ismarked(const std::string& code) { return game::ismarked(code); }

// The memory readout, a debug aid that only the earlier screens switch on: the HUD root's first
// child gets the memory text once. This build has no script heap and keeps no count of its
// texture memory, so both figures read zero; the frame rate is the runtime's.
void Level::showmemory() {
  if (!variant_.memoryreadout) return;
  pf::Group* hud = hudroot();
  auto* text = hud ? dynamic_cast<pf::Text*>(hud->child(1)) : nullptr;
  if (!text) return;
  char buf[160];
  std::snprintf(buf, sizeof buf, "MEMORY = %.3f KB fps:%d TEXTURE = %.3f MB", 0.0, rt().fps(), 0.0);
  text->text = buf;
  if (variant_.memoryts) text->text += " ts 0";
}

// ---- the driver ----

namespace {

// What the driver acts on: a cascade whose landings have all come ends; a match waits for its
// cascade (which starts once the animations are done).
bool cascadeover(const LevelStatus& s) { return s.cascading && s.cascadedone >= s.cascadecount; }
bool matchwaiting(const LevelStatus& s) { return s.gotmatch && s.cancascade; }

}  // namespace

bool Level::driveridle() const {
  return !cascadeover(levelstatus_) && !matchwaiting(levelstatus_) && !hints_.reshufflewaiting();
}

void Level::drivertick() {
  LevelStatus& s = levelstatus_;
  if (cascadeover(s)) s.cascading = false;
  if (matchwaiting(s) && animationsdone()) {
    s.cascading = true;
    docascade();
    togglehazardtimers(true);
    s.gotmatch = false;
  }
  hints_.reshufflewhenrested();
}

bool Level::onlevelkey(const pf::KeyEvent& e) {
  if ((e.keyName != "back" && e.keyName != "menu") || e.phase != "up") return false;
  if (levelstatus_.status == playstate::playing)
    if (pf::Group* settings = settingsgroup()) game_.showleveloptions(*settings);
  return true;
}

// ---- teardown ----

void Level::teardown() {
  if (!built_) return;
  free();
  if (keylistener_) rt().removeKeyListener(keylistener_);
  keylistener_ = 0;
}

void Level::free() {
  stopmotion();
  clearboard();
  cleargroups();
  freshrecords();
  makegroups();
  droppest();
  stopleveltimers();
  cancelhint();
  forgetboard();
}

// The driver, the falcon's flight, the board animations, the lightning, the score roll and
// every transition and timer of the move and the panels; no effect is playing any more.
void Level::stopmotion() {
  Groups& g = groups();
  drivertimer_.cancel();
  drivertimer_.reset();
  clean(g.falconflight.get());
  game_.animate().free();
  lightningtimers_.cancelAll();
  scorerolltimer_.cancel();
  scorerolltimer_.reset();
  cancelmovetimers();
  paneltransitions_.cancelAll();
  movetransitions_.cancelAll();
  game_.gameconfig().getAppConfig().numchannels = 0;
}

// The pieces lose their idle motions and their touch handler; then the board goes cell by
// cell, and the gold frame's piece with it.
void Level::clearboard() {
  if (pf::Group* pieces = groups().pieces.get()) {
    for (const auto& child : pieces->children()) {
      if (pf::TaskRef* idle = findlightuptimer(*child)) {
        idle->cancel();
        idle->reset();
      }
      removeListener(*child);
    }
  }
  while (!cells_.empty()) {
    clean(cells_.front().candy.get());
    cells_.popfront();
  }
  clean(levelstatus_.keyholeobj.get());
}

// Every group of the screen, the settings button and the end panel's buttons without their
// handlers first.
void Level::cleargroups() {
  Groups& g = groups();
  for (pf::Ref<pf::Group>* r : {&g.lightning, &g.boardbacking, &g.pieces, &g.tiles, &g.objectivepanel, &g.title,
                                &g.score, &g.timeleft, &g.movesleft, &g.crown, &g.scorecap, &g.darkpulp, &g.net,
                                &g.scarab, &g.goldframe, &g.bear, &g.star, &g.falconskip, &g.orb})
    clean(r->get());
  if (pf::Group* settings = g.settings.get()) {
    settings->touch = nullptr;
    clean(settings);
  }
  clean(g.hudroot.get());
  clean(g.boardcontainer.get());
  if (pf::Group* end = g.endpanel.get()) {
    for (const auto& child : end->children())
      if (const Control* c = findcontrol(*child); c && c->isbutton) child->touch = nullptr;
    clean(end);
  }
  clean(g.spare.get());
}

// The board configuration's per-level parts and a fresh status record; holds and touches of
// the level that went no longer count.
void Level::freshrecords() {
  boardconfig_.bottom.clear();
  boardconfig_.mysteryitems = {"1", "L", "w", "PIE"};
  levelstatus_ = LevelStatus{};
  ++holdgeneration_;
  touchid_.reset();
  levelstatus_.wormmax = variant_.wormmax;
}

void Level::droppest() {
  if (CandyPiece* pest = pestpiece().get()) {
    pest->pesttimer.cancel();
    clean(pest);
  }
  pestpiece().reset();
}

// What the level knew of its board: cells, match codes, the hint, the swap and the edges.
void Level::forgetboard() {
  cells_.clear();
  matchcodes_.clear();
  hints_.forget();
  swappedpieces_ = {};
  boardconfig_.edges.clear();
}

}  // namespace game
