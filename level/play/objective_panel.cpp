// The objective panel that opens every level, and the start of play when it closes: the
// board drops into place, the HUD fades in, and the score roll, the hint, the hazards and at
// last the clock start. The panel's close button goes through the level's button handler
// (end_panels.cpp).
#include "level/play/objective_panel.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "level/play/level.h"
#include "level/rules/objective_rules.h"
#include "platform/sequence.h"

namespace game {

namespace {

constexpr float kMidX = pf::Runtime::kContentWidth / 2;
constexpr float kMidY = pf::Runtime::kContentHeight / 2;
// The dim backdrop reaches past the content area into the letterbox bars.
constexpr float kDimWidth = 3 * pf::Runtime::kContentWidth, kDimHeight = 3 * pf::Runtime::kContentHeight;
constexpr float kPanelWidth = 310, kPanelHeight = 450;
constexpr float kPanelTop = kMidY - kPanelHeight / 2;
constexpr float kLineX = kMidX - kPanelWidth / 2 + 30;
constexpr float kLineGap = 18;
// The panel is light: its heading and lines are written dark.
constexpr pf::Color kInk{0.36f, 0.2f, 0.26f, 1};

}  // namespace

void ObjectivePanel::showobjectives() {
  Level& l = level_;
  LevelStatus& s = l.getlevelstatus();
  const CurrentLevel& cur = l.currentlevel();
  const LevelVariant& variant = l.variant();
  Gameconfig& gc = game_.gameconfig();
  pf::Group* hud = l.hudroot();
  pf::Group* container = l.boardcontainer();
  pf::Group* panel = l.objectivepanelgroup();
  if (!hud || !container || !panel) return;
  const std::string font = gc.font(fontlist::text);

  // The dim backdrop behind everything of the HUD.
  pf::Rect& dim = hud->add<pf::Rect>(kDimWidth, kDimHeight);
  dim.x = kMidX;
  dim.y = kMidY;
  dim.setFillColor(0, 0, 0);
  dim.alpha = 0.6f;
  dim.toBack();

  // The board goes into its container, which waits above the screen; the HUD all but hides.
  container->x = kMidX;
  const float rest = container->attach<RestingPlace>().origy = kMidY + static_cast<float>(l.returnboardconfig().ytopindent);
  for (pf::Group* part : {l.tilesgroup(), l.piecesgroup(), l.boardbackinggroup()}) {
    if (!part) continue;
    part->x -= container->x;
    part->y -= rest;
    container->insert(*part);
  }
  container->y = -600;
  hud->alpha = 0.01f;

  // The panel, its heading and the section title.
  game_.keysound().plank();
  pf::Image& back = panel->add<pf::Image>("skins/menuback.png", kPanelWidth, kPanelHeight);
  back.x = kMidX;
  back.y = kMidY;
  pf::Text& heading = panel->add<pf::Text>(s.levelmodelabel + " Level - " + std::to_string(s.levelid), font, 20);
  heading.embossed = true;
  heading.setFillColor(kInk.r, kInk.g, kInk.b);
  heading.x = kMidX;
  heading.y = kPanelTop + 35;
  auto sectiontitle = [&](const std::string& text, float y) {
    pf::Image& bar = panel->add<pf::Image>("skins/indent.png", 160, 22);
    bar.x = kMidX;
    bar.y = y;
    bar.alpha = 0.7f;
    pf::Text& t = panel->add<pf::Text>(text, font, 18);
    t.x = kMidX;
    t.y = y;
  };
  float y = kPanelTop + 70;
  sectiontitle("Objective", y);

  // The numbered lines; the score line keeps its place at the top even when empty.
  ObjectiveCounts c;
  c.hasscorecap = s.hasscorecap;
  c.scorecap = cur.scorecap;
  c.jellynumber = s.jellynumber;
  c.crowns = static_cast<int>(cur.ing.size());
  c.netcount = s.netcount;
  c.wormnumber = s.wormnumber.value_or(0);
  c.keycount = s.keycount;
  c.bearnumber = s.bearnumber;
  c.egg = cur.egg;
  c.parrotcount = s.parrotcount;
  c.orbcount = s.orbcount;
  static_cast<PlayLimits&>(c) = level_.playlimits();
  const ObjectiveLines lines = objectivelines(c, variant.objectivewords);
  auto line = [&](const std::string& text, float at) {
    pf::Text& t = panel->add<pf::Text>(text, font, 15);
    t.setFillColor(kInk.r, kInk.g, kInk.b);
    t.anchorX = 0;
    t.x = kLineX;
    t.y = at;
  };
  y += 30;
  if (!lines.score.empty()) line(lines.score, y);
  for (const std::string& text : lines.objectives) line(text, y += kLineGap);
  if (!lines.challenges.empty()) {
    y += 32;
    sectiontitle("Challenge", y);
    y += 30 - kLineGap;
    for (const std::string& text : lines.challenges) line(text, y += kLineGap);
  }

  // The close button.
  auto onbutton = [this](const pf::TouchEvent& e) { return level_.onpanelbutton(e); };
  pf::Image& close = panel->add<pf::Image>(variant.objectiveclose, 60, 60);
  close.x = kMidX;
  close.y = kPanelTop + kPanelHeight - 40;
  control(close).id = "objective_close";
  close.touch = onbutton;
  control(close).hasbutton = true;
  control(close).exec = [this] { closeobjectives(); };

  // A promotion, when one is due.
  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose())
    if (pf::Group* tile = promotions.parseObj(*panel, kMidX, close.y - 85, onbutton))
      gc.popdot(l.paneltransitions(), *tile);

  // The panel drops in.
  gc.popdown(l.paneltransitions(), *panel);
}

void ObjectivePanel::closeobjectives() {
  game_.pausetitlebackdrop();
  pf::Group* panel = level_.objectivepanelgroup();
  if (!panel) return;
  // The drop-in stops where it is: the panel leaves from there.
  level_.paneltransitions().cancelAll();
  pf::Ref<pf::Group> ref(panel);
  pf::Tween rise;
  rise.time = 300;
  rise.y = panel->attach<RestingPlace>().origy - 30;
  rise.onComplete = [this, ref] {
    pf::Group* p = ref.get();
    if (!p) return;
    game_.keysound().levelintro();
    const std::string& intro = level_.variant().introvoice;
    if (!intro.empty()) level_.say(intro);
    pf::Tween fall;
    fall.time = 300;
    fall.y = 800;
    fall.onComplete = [this, ref] {
      pf::Group* p = ref.get();
      if (!p) return;
      for (const auto& child : p->children())
        if (hasbutton(*child)) level_.removeListener(*child);
      game_.gameconfig().groupClean(*p);
      level_.renewobjectivepanel();
      startplay();
    };
    level_.paneltransitions() += game_.runtime().transitionTo(*p, fall);
  };
  level_.paneltransitions() += game_.runtime().transitionTo(*panel, rise);
}

void ObjectivePanel::startplay() {
  Level& l = level_;
  Gameconfig& gc = game_.gameconfig();
  pf::Runtime& rt = game_.runtime();

  // A fresh look for a promotion, unless one is being fetched.
  PromotionSettings& promo = gc.getAppConfig().promotions;
  if (promo.initiating == flag::F) {
    promo.gotpromotion = flag::F;
    if (gc.testNetworkConnection()) game_.promotions().initiate();
  }

  // Pieces over tiles over the board backing.
  if (pf::Group* tiles = l.tilesgroup()) tiles->toFront();
  if (pf::Group* pieces = l.piecesgroup()) pieces->toFront();

  // The score roll.
  pf::TaskRef& roll = l.scorerolltimer();
  roll.cancel();
  roll = level_.scoreroll(tasks_);

  // The board comes down with a small bounce; then the HUD fades in; then the clock.
  pf::Group* container = l.boardcontainer();
  pf::Group* hud = l.hudroot();
  if (container && hud) {
    pf::Ref<pf::Group> hudref(hud);
    const float rest = container->attach<RestingPlace>().origy;
    auto fadein = [this, hudref] {
      pf::Group* h = hudref.get();
      if (!h) return;
      pf::Tween fade;
      fade.time = 500;
      fade.alpha = 1;
      fade.onComplete = [this] {
        Level& l = level_;
        pf::Runtime& rt = game_.runtime();
        l.paneltransitions().cancelAll();
        if (!l.getlevelstatus().hastimer) return;
        pf::TaskRef& clock = l.clocktimer();
        clock.cancel();
        clock = tasks_.add(rt.performWithDelay(1000, [this](const pf::TimerEvent&) { level_.startclock(); }, 0));
        // The options panel may be open already: the clock then waits for its close.
        if (l.getlevelstatus().status != playstate::playing) rt.pauseTimer(clock);
      };
      level_.paneltransitions() += game_.runtime().transitionTo(*h, fade);
    };
    auto drop = [](float y, double ms) {
      pf::Tween t;
      t.time = ms;
      t.y = y;
      return t;
    };
    pf::sequence(rt, l.paneltransitions(), *container, {drop(rest, 200), drop(rest - 50, 100), drop(rest, 100)},
                 fadein);
  }

  // These run at once, while the board is still falling.
  l.starthint();
  l.togglehazardtimers(true);
}

}  // namespace game
