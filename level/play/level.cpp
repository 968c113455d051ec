// The level's state and scheduler: the groups, the animation counter, the 200 ms driver,
// the hazard timers' pause and resume, the key listener and the teardown.
#include "level/play/level.h"

#include <cstdio>

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/fx/animate.h"
#include "screens/leveloptions.h"

namespace game {

Level::Level(Game& g, LevelVariant variant) : game_(g), variant_(std::move(variant)) {}

// The module goes with the game: nothing it started may call back into it afterwards.
Level::~Level() {
  if (keylistener_) rt().removeKeyListener(keylistener_);
  for (pf::TaskRef* t : {&drivertimer_, &clocktimer_, &scorerolltimer_, &hintdelaytimer_, &hintpulsetimer_}) t->cancel();
  for (pf::TransitionList* l :
       {&movetransitions_, &paneltransitions_, &oneshottimers_, &lightningtimers_, &untrackedtimers_, &shaketransitions_})
    l->cancelAll();
  if (CandyPiece* p = pestpiece_.get()) p->pesttimer.cancel();
  for (BoardCell& c : cells_)
    if (CandyPiece* p = c.candy.get()) {
      p->bombtimer.cancel();
      p->lightuptimer.cancel();
      p->touch = nullptr;
    }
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
  movetransitions_ = pf::TransitionList{};
  cancelhint();
  oneshottimers_.cancelAll();
  oneshottimers_ = pf::TimerList{};
}

namespace {

// The pause mark of one hazard timer: resume only what the level paused, pause only what runs.
void togglehazard(pf::Runtime& rt, pf::TaskRef& timer, std::optional<bool>& ispaused, bool resume) {
  if (!timer.active() || !ispaused.has_value()) return;
  if (resume && *ispaused) {
    rt.resumeTimer(timer);
    ispaused = false;
  } else if (!resume && !*ispaused) {
    rt.pauseTimer(timer);
    ispaused = true;
  }
}

}  // namespace

void Level::togglepesttimer(bool resume) {
  if (CandyPiece* p = pestpiece_.get()) togglehazard(rt(), p->pesttimer, p->ispaused, resume);
}

void Level::togglehazardtimers(bool resume) {
  togglepesttimer(resume);
  for (BoardCell& c : cells_)
    if (CandyPiece* p = c.candy.get()) togglehazard(rt(), p->bombtimer, p->ispaused, resume);
}

void Level::pausetime() {
  if (levelstatus_.hastimer && clocktimer_.active()) rt().pauseTimer(clocktimer_);
  togglehazardtimers(false);
}

void Level::resumetime() {
  if (levelstatus_.hastimer && clocktimer_.active()) rt().resumeTimer(clocktimer_);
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

void Level::drivertick() {
  LevelStatus& s = levelstatus_;
  if (s.cascading && s.cascadedone >= s.cascadecount) s.cascading = false;
  if (s.gotmatch && s.cancascade && animationsdone()) {
    s.cascading = true;
    docascade();
    togglehazardtimers(true);
    s.gotmatch = false;
  }
  reshufflewhenrested();
}

bool Level::onlevelkey(const pf::KeyEvent& e) {
  if ((e.keyName != "back" && e.keyName != "menu") || e.phase != "up") return false;
  if (levelstatus_.status == playstate::playing)
    if (pf::Group* settings = settingsgroup()) game_.leveloptions().show(*settings);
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
  Groups& g = groups();
  // 1. The driver.
  drivertimer_.cancel();
  drivertimer_.reset();
  // 2. The falcon's flight, and the board animations' own state.
  clean(g.falconflight.get());
  game_.animate().free();
  // 3-4. Lightning timers and the score roll.
  lightningtimers_.cancelAll();
  scorerolltimer_.cancel();
  scorerolltimer_.reset();
  // 5-6.
  cancelmovetimers();
  paneltransitions_.cancelAll();
  movetransitions_.cancelAll();
  // 7. No effect is playing any more.
  game_.gameconfig().getAppConfig().numchannels = 0;
  // 8. The pieces lose their idle motions and their touch handler.
  if (pf::Group* pieces = g.pieces.get()) {
    for (const auto& child : pieces->children()) {
      if (pf::TaskRef* idle = findlightuptimer(*child)) {
        idle->cancel();
        idle->reset();
      }
      removeListener(*child);
    }
  }
  // 9. The board, cell by cell.
  while (!cells_.empty()) {
    clean(cells_.front().candy.get());
    cells_.popfront();
  }
  // 10. The gold frame's piece.
  clean(levelstatus_.keyholeobj.get());
  // 11. The groups.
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
  // 12.
  boardconfig_.bottom.clear();
  boardconfig_.mysteryitems = {"1", "L", "w", "PIE"};
  // 13. A fresh status record.
  levelstatus_ = LevelStatus{};
  reshufflewaiting_ = false;
  ++holdgeneration_;
  touchid_.reset();
  levelstatus_.wormmax = variant_.wormmax;
  // 15. New empty groups.
  makegroups();
  // 16. The pest.
  if (CandyPiece* pest = pestpiece_.get()) {
    pest->pesttimer.cancel();
    clean(pest);
  }
  pestpiece_.reset();
  // 17.
  paneltransitions_ = pf::TransitionList{};
  movetransitions_ = pf::TransitionList{};
  lightningtimers_ = pf::TimerList{};
  // 18.
  stopleveltimers();
  cancelhint();
  // 19.
  cells_.clear();
  matchcodes_.clear();
  hintcells_.clear();
  swappedpieces_ = {};
  // 20.
  boardconfig_.edges.clear();
}

}  // namespace game
