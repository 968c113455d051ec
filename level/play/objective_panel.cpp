// The objective panel that opens every level, and the start of play when it closes: the
// board drops into place, the HUD fades in, and the score roll, the hint, the hazards and at
// last the clock start. The panel's close button goes through the level's button handler
// (end_panels.cpp).
#include "app/game.h"
#include "app/voicecaption.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "level/play/level.h"
#include "level/rules/objective_rules.h"
#include "screens/leveloptions.h"
#include "screens/scanim.h"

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

void Level::showobjectives() {
  Groups& g = groups();
  LevelStatus& s = levelstatus_;
  Gameconfig& gc = game_.gameconfig();
  pf::Group* hud = g.hudroot.get();
  pf::Group* container = g.boardcontainer.get();
  pf::Group* panel = g.objectivepanel.get();
  if (!hud || !container || !panel) return;
  const std::string font = gc.font(fontlist::text);

  // 1. The dim backdrop behind everything of the HUD.
  pf::Rect& dim = hud->add<pf::Rect>(kDimWidth, kDimHeight);
  dim.x = kMidX;
  dim.y = kMidY;
  dim.setFillColor(0, 0, 0);
  dim.alpha = 0.6f;
  dim.toBack();

  // 2-3. The board goes into its container, which waits above the screen; the HUD all but hides.
  container->x = kMidX;
  const float rest = container->attach<RestingPlace>().origy = kMidY + static_cast<float>(boardconfig_.ytopindent);
  for (pf::Group* part : {g.tiles.get(), g.pieces.get(), g.boardbacking.get()}) {
    if (!part) continue;
    part->x -= container->x;
    part->y -= rest;
    container->insert(*part);
  }
  container->y = -600;
  hud->alpha = 0.01f;

  // 4-7. The panel, its heading and the section title.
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

  // 8-9. The numbered lines; the score line keeps its place at the top even when empty.
  ObjectiveCounts c;
  c.hasscorecap = s.hasscorecap;
  c.scorecap = currentlevel_.scorecap;
  c.jellynumber = s.jellynumber;
  c.crowns = static_cast<int>(currentlevel_.ing.size());
  c.netcount = s.netcount;
  c.wormnumber = s.wormnumber.value_or(0);
  c.keycount = s.keycount;
  c.bearnumber = s.bearnumber;
  c.egg = currentlevel_.egg;
  c.parrotcount = s.parrotcount;
  c.orbcount = s.orbcount;
  c.hastimer = s.hastimer;
  c.expires = currentlevel_.expires;
  c.hasmovesleft = s.hasmovesleft;
  c.movesleft = currentlevel_.movesleft;
  const ObjectiveLines lines = objectivelines(c, variant_.objectivewords);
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

  // 10. The close button.
  pf::Image& close = panel->add<pf::Image>(variant_.objectiveclose, 60, 60);
  close.x = kMidX;
  close.y = kPanelTop + kPanelHeight - 40;
  control(close).id = "objective_close";
  close.touch = [this](const pf::TouchEvent& e) { return onpanelbutton(e); };
  control(close).hasbutton = true;
  control(close).exec = [this] { closeobjectives(); };

  // 11. A promotion, when one is due.
  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose())
    if (pf::Group* tile = promotions.parseObj(*panel, kMidX, close.y - 85,
                                              [this](const pf::TouchEvent& e) { return onpanelbutton(e); }))
      gc.popdot(paneltransitions_, *tile);

  // 12.
  gc.popdown(paneltransitions_, *panel);
}

void Level::closeobjectives() {
  game_.scanim().pause();
  pf::Group* panel = objectivepanelgroup();
  if (!panel) return;
  // The drop-in stops where it is: the panel leaves from there.
  paneltransitions_.cancelAll();
  pf::Ref<pf::Group> ref(panel);
  pf::Tween rise;
  rise.time = 300;
  rise.y = panel->attach<RestingPlace>().origy - 30;
  rise.onComplete = [this, ref] {
    pf::Group* p = ref.get();
    if (!p) return;
    game_.keysound().levelintro();
    if (!variant_.introvoice.empty()) {
      saidvoices_.push_back(variant_.introvoice);
      game_.voicecaption().say(variant_.introvoice);
    }
    pf::Tween fall;
    fall.time = 300;
    fall.y = 800;
    fall.onComplete = [this, ref] {
      pf::Group* p = ref.get();
      if (!p) return;
      for (const auto& child : p->children())
        if (hasbutton(*child)) removeListener(*child);
      clean(p);
      groups_.objectivepanel = pf::Ref<pf::Group>(rt().stage().add<pf::Group>());
      startplay();
    };
    paneltransitions_ += rt().transitionTo(*p, fall);
  };
  paneltransitions_ += rt().transitionTo(*panel, rise);
}

void Level::startplay() {
  Groups& g = groups();
  Gameconfig& gc = game_.gameconfig();

  // 1. A fresh look for a promotion, unless one is being fetched.
  PromotionSettings& promo = gc.getAppConfig().promotions;
  if (promo.initiating == flag::F) {
    promo.gotpromotion = flag::F;
    if (gc.testNetworkConnection()) game_.promotions().initiate();
  }

  // 2. Pieces over tiles over the board backing.
  if (pf::Group* tiles = g.tiles.get()) tiles->toFront();
  if (pf::Group* pieces = g.pieces.get()) pieces->toFront();

  // 3. The score roll.
  scorerolltimer_.cancel();
  scorerolltimer_ = rt().performWithDelay(20, [this](const pf::TimerEvent&) { rollscore(); }, 0);

  // 4. The board comes down with a small bounce; then the HUD fades in; then the clock.
  pf::Group* container = g.boardcontainer.get();
  pf::Group* hud = g.hudroot.get();
  if (container && hud) {
    pf::Ref<pf::Group> boardref(container), hudref(hud);
    const float rest = container->attach<RestingPlace>().origy;
    auto fadein = [this, hudref] {
      pf::Group* h = hudref.get();
      if (!h) return;
      pf::Tween fade;
      fade.time = 500;
      fade.alpha = 1;
      fade.onComplete = [this] {
        paneltransitions_.cancelAll();
        paneltransitions_ = pf::TransitionList{};
        if (!levelstatus_.hastimer) return;
        clocktimer_.cancel();
        clocktimer_ = rt().performWithDelay(1000, [this](const pf::TimerEvent&) { startclock(); }, 0);
        // The options panel may be open already: the clock then waits for its close.
        if (levelstatus_.status != playstate::playing) rt().pauseTimer(clocktimer_);
      };
      paneltransitions_ += rt().transitionTo(*h, fade);
    };
    auto step = [this, boardref](float y, double ms, std::function<void()> next) {
      pf::Group* b = boardref.get();
      if (!b) return;
      pf::Tween t;
      t.time = ms;
      t.y = y;
      t.onComplete = std::move(next);
      paneltransitions_ += rt().transitionTo(*b, t);
    };
    step(rest, 200, [step, rest, fadein] {
      step(rest - 50, 100, [step, rest, fadein] { step(rest, 100, fadein); });
    });
  }

  // 5-6. These run at once, while the board is still falling.
  starthint();
  togglehazardtimers(true);
}

}  // namespace game
