// How a level ends: the game-over panel, and the completion with its celebration (the board
// tilts, every piece spins), the bonus tally row by row and the saving of the progress. Also
// the level's one button handler, for the HUD's settings button, the objective panel's close
// button, the promotion tiles and the end panels' buttons, with the slide-out of the level.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "app/xad.h"
#include "level/play/end_panels.h"
#include "level/play/level.h"
#include "platform/random.h"
#include "platform/system.h"

namespace game {

namespace {

// The end panel group stands at the centre of the content area; places below are relative to it.
constexpr float kMidX = pf::Runtime::kContentWidth / 2;
constexpr float kMidY = pf::Runtime::kContentHeight / 2;
// The dim layer reaches past the content area into the letterbox bars.
constexpr float kDimWidth = 3 * pf::Runtime::kContentWidth, kDimHeight = 3 * pf::Runtime::kContentHeight;
constexpr float kDimAlpha = 0.7f;
constexpr float kButton = 45, kButtonPitch = 55;
constexpr float kPressed = 1.2f;

// The game-over panel.
constexpr float kLostWidth = 300, kLostHeight = 200;
constexpr float kLostMessageY = -62, kLostLevelY = -32, kLostScoreY = -8, kLostButtonsY = 48;

// The completion panel and its tally.
constexpr float kWonWidth = 300, kWonHeight = 450;
constexpr float kWonTitleY = -192, kWonScoreY = -168;
constexpr float kFirstRowAbove = -160;  // the place just above the first row
constexpr float kRowPitch = 27;
constexpr float kRateBarGap = 50;
constexpr float kWonButtonsY = kWonHeight / 2 - 42;
constexpr float kPromoteY = kWonButtonsY - 85;
constexpr float kRowWidth = 260, kRowHeight = 25, kRowInset = 10;
constexpr float kRateWidth = 265, kRateHeight = 25;
constexpr int kTallySteps = 6;
constexpr float kStatisticsY = 95;  // the debug statistics block, under the bonus rows and the rate bar
constexpr double kTallyMs = 300;

// The celebration.
constexpr float kTiltScale = 1.3f;
constexpr double kTiltMs = 200;
constexpr double kSpinStepMs = 250;
constexpr int kSpinStartMostMs = 1000;
constexpr double kPanelAfterSpinMs = 700;

// The slide-out.
constexpr float kBoardAwayY = -600, kPanelAwayY = 800;
constexpr double kSlideMs = 300;

constexpr const char* kNoLinkFacebook = "Internet connectivity is required to go to App's FaceBook Page";
constexpr const char* kNoLinkRate = "Internet connectivity is required to Rate and Review App";

// The bonuses of the tally, by what is left when the level is won.
constexpr int kScoreCapBonus = 1000, kPulpBonus = 250, kCrownBonus = 300, kSecondBonus = 100, kSwapBonus = 150;
constexpr int kFinalBonus = 100;

// The buttons that leave the level: they run their action once the level has slid away.
bool leaves(const std::string& id) { return id == "restart" || id == "level" || id == "nextlevel" || id == "home"; }

pf::Text& paneltext(pf::Group& panel, const std::string& s, const std::string& font, float size, float y) {
  pf::Text& t = panel.add<pf::Text>(s, font, size);
  t.x = 0;
  t.y = y;
  inktext(t);
  return t;
}

}  // namespace

// One completion's tally: the step it has reached and the y of its last row.
struct EndPanels::Tally {
  int step = 0;
  float lasty = kFirstRowAbove;
  pf::Ref<pf::Text> scoretext;
};

EndPanels::EndPanels(Level& level, Game& game, pf::TaskGroup& leveltasks)
    : level_(level), game_(game), tasks_(leveltasks) {}

pf::Runtime& EndPanels::rt() { return game_.runtime(); }

void EndPanels::tween(pf::DisplayObject& obj, pf::Tween tw) { level_.movetransitions() += rt().transitionTo(obj, std::move(tw)); }

// ---- the button handler ----

bool EndPanels::onpanelbutton(const pf::TouchEvent& e) {
  pf::DisplayObject* obj = e.target;
  if (!obj) return true;
  if (e.phase == pf::TouchPhase::Began) {
    rt().setFocus(obj, e.id);
    obj->xScale = obj->yScale = kPressed;
    return true;
  }
  if (e.phase != pf::TouchPhase::Ended && e.phase != pf::TouchPhase::Cancelled) return true;
  rt().setFocus(nullptr, e.id);
  obj->xScale = obj->yScale = 1;
  if (e.phase == pf::TouchPhase::Cancelled) return true;
  const std::string id = controlid(*obj);
  Keysound& sound = game_.keysound();
  AppConfig& c = game_.gameconfig().getAppConfig();
  if (id == "settings") {
    pf::Group* settings = level_.settingsgroup();
    if (settings && settings->alpha > 0.5f && level_.getlevelstatus().status == playstate::playing) {
      sound.select();
      game_.showleveloptions(*settings);
    }
  } else if (id == "fb") {
    if (online(kNoLinkFacebook)) {
      pf::System& sys = rt().system();
      if (!sys.openURL(c.fbpage)) sys.openURL(c.fbpagebrowser);
    }
  } else if (id == "review") {
    sound.select();
    if (online(kNoLinkRate)) {
      if (c.runningasNook == flag::T)
        rt().system().showStorePopup("rateApp", c.options.ids(), c.options.supportedAndroidStores);
      else
        rt().system().openURL(c.rateurl);
    }
  } else if (leaves(id)) {
    // The level is already on its way out: a second press does nothing.
    pf::Group* end = level_.endpanelgroup();
    if (end && leavingpanel_ == end) return true;
    leavingpanel_ = pf::Ref<pf::Group>(end);
    sound.select();
    const std::string mode = level_.getlevelstatus().levelmode;
    const int n = level_.getlevelstatus().levelid;
    if (id == "restart") {
      control(*obj).exec = [this, mode, n] { level_.jumpstart(mode, n); };
    } else if (id == "nextlevel") {
      control(*obj).exec = [this, mode, n] { level_.jumpstart(mode, n + 1); };
    } else if (id == "level") {
      control(*obj).exec = [this] {
        level_.free();
        game_.showmodechoice();
      };
    } else {
      control(*obj).exec = [this] {
        level_.free();
        game_.showmainmenu();
      };
    }
    slideout(execof(*obj));
  } else if (promotecontrol::is(id)) {
    runexec(*obj);
  } else if (id == "objective_close") {
    sound.select();
    control(*obj).id.clear();
    runexec(*obj);
  }
  return true;
}

bool EndPanels::online(const std::string& message) { return game_.gameconfig().online(message); }

void EndPanels::slideout(std::function<void()> exec) {
  pf::Group* hud = level_.hudroot();
  pf::Group* end = level_.endpanelgroup();
  if (hud && hud->numChildren() > 0) hud->child(1)->isVisible = false;
  if (end && end->numChildren() > 0) end->child(1)->isVisible = false;
  // The panel's drop-in stops where it is, so that it cannot pull the panel back.
  level_.paneltransitions().cancelAll();
  auto move = [this](pf::Group* group, float y, std::function<void()> done = {}) {
    if (!group) return;
    pf::Tween t;
    t.time = kSlideMs;
    t.y = y;
    t.onComplete = std::move(done);
    tween(*group, t);
  };
  move(level_.boardcontainer(), kBoardAwayY);
  move(end, kPanelAwayY);
  move(level_.settingsgroup(), kPanelAwayY);
  if (hud)
    move(hud, kPanelAwayY, std::move(exec));
  else if (exec)
    exec();
}

// ---- the panels' common parts ----

pf::Group& EndPanels::endpanelframe(const std::string& image, float width, float height) {
  pf::Group& end = level_.makeendpanelgroup();
  game_.keysound().plank();
  end.x = kMidX;
  end.y = kMidY;
  pf::Rect& dim = end.add<pf::Rect>(kDimWidth, kDimHeight);
  dim.setFillColor(0, 0, 0);
  dim.alpha = kDimAlpha;
  end.add<pf::Image>(image, width, height);
  return end;
}

void EndPanels::endbuttons(pf::Group& panel, float y, bool withnext) {
  std::vector<std::pair<const char*, const char*>> row{
      {"skins/homebtn.png", "home"}, {"skins/btnlevel.png", "level"}, {"skins/btnrestart.png", "restart"}};
  if (withnext) row.push_back({"skins/btnnext.png", "nextlevel"});
  row.push_back({"skins/fblike.png", "fb"});
  const float first = -kButtonPitch * static_cast<float>(row.size() - 1) / 2;
  for (std::size_t i = 0; i < row.size(); ++i) {
    pf::Image& b = panel.add<pf::Image>(row[i].first, kButton, kButton);
    b.x = first + kButtonPitch * static_cast<float>(i);
    b.y = y;
    control(b).id = row[i].second;
    control(b).isbutton = true;
    b.touch = [this](const pf::TouchEvent& e) { return onpanelbutton(e); };
  }
}

// ---- game over ----

void EndPanels::showgameover(const std::string& message) {
  if (level_.variant().endpanelprepare) game_.xad().Prepare();
  level_.stopleveltimers();
  LevelStatus& s = level_.getlevelstatus();
  // The panel shows once; and a level that was completed is not lost afterwards.
  if (s.status == playstate::gameover || s.status == playstate::completed) return;
  if (level_.variant().endpanelpause) level_.togglehazardtimers(false);
  rt().setFocus(nullptr);
  game_.keysound().gameover();
  s.status = playstate::gameover;

  Gameconfig& gc = game_.gameconfig();
  const std::string font = gc.font(fontlist::text);
  pf::Group& panel = endpanelframe("skins/bigwhitebox.png", kLostWidth, kLostHeight);
  paneltext(panel, message, font, 20, kLostMessageY);
  paneltext(panel, s.levelmodelabel + " Level - " + std::to_string(s.levelid), font, 15, kLostLevelY);
  // The score as rolled so far, not the points earned.
  paneltext(panel, "Score : " + Gameconfig::comma_value(s.score), font, 15, kLostScoreY);
  endbuttons(panel, kLostButtonsY, false);
  gc.popdown(level_.paneltransitions(), panel);
}

// ---- completion ----

void EndPanels::showcompletion() {
  if (level_.variant().endpanelprepare) game_.xad().Prepare();
  LevelStatus& s = level_.getlevelstatus();
  if (s.status == playstate::gameover || s.status == playstate::completed) return;
  if (level_.variant().endpanelpause) level_.togglehazardtimers(false);
  ++game_.gameconfig().getAppConfig().levelstarts;
  s.status = playstate::completed;
  game_.keysound().endlevel();
  level_.stopleveltimers();
  tiltboard();
}

// The board turns by a few degrees about its centre and swells, then comes back; then every
// piece spins.
void EndPanels::tiltboard() {
  pf::Random& rnd = rt().random();
  const float r = static_cast<float>(rnd.random(15) - rnd.random(15));
  pf::Group* tiles = level_.tilesgroup();
  if (!tiles) {
    spinpieces();
    return;
  }
  // The board's centre in the coordinates of the groups' parent, about which they turn.
  pf::Point pivot{0, 0};
  if (pf::Group* parent = tiles->parent()) {
    const pf::Bounds b = tiles->contentBounds();
    if (!b.empty) pivot = parent->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  const double rad = r * M_PI / 180;
  const float cs = static_cast<float>(std::cos(rad)) * kTiltScale, sn = static_cast<float>(std::sin(rad)) * kTiltScale;
  struct Part {
    pf::Ref<pf::Group> group;
    pf::Point home;
  };
  auto parts = std::make_shared<std::vector<Part>>();
  for (pf::Group* part : {tiles, level_.piecesgroup(), level_.boardbackinggroup()})
    if (part) parts->push_back({pf::Ref<pf::Group>(*part), {part->x, part->y}});
  // Back to where they stood; the tiles' return starts the spins.
  auto back = [this, parts] {
    for (const Part& p : *parts) {
      pf::Group* q = p.group.get();
      if (!q) continue;
      pf::Tween t;
      t.time = kTiltMs;
      t.rotation = 0;
      t.xScale = t.yScale = 1;
      t.x = p.home.x;
      t.y = p.home.y;
      if (&p == &parts->front()) t.onComplete = [this] { spinpieces(); };
      tween(*q, t);
    }
  };
  for (const Part& p : *parts) {
    const float dx = p.home.x - pivot.x, dy = p.home.y - pivot.y;
    pf::Tween t;
    t.time = kTiltMs;
    t.rotation = r;
    t.xScale = t.yScale = kTiltScale;
    t.x = pivot.x + cs * dx - sn * dy;
    t.y = pivot.y + sn * dx + cs * dy;
    if (&p == &parts->front()) t.onComplete = back;
    tween(*p.group.get(), t);
  }
}

// Each piece spins after a random wait of up to a second; the panel opens 700 ms after the
// spin of the pieces group's last child has ended.
void EndPanels::spinpieces() {
  pf::Group* pieces = level_.piecesgroup();
  const int count = pieces ? pieces->numChildren() : 0;
  auto opened = std::make_shared<bool>(false);
  auto openpanel = [this, opened] {
    if (*opened) return;
    *opened = true;
    level_.oneshottimers() += rt().performWithDelay(kPanelAfterSpinMs, [this](const pf::TimerEvent&) { showcompletionpanel(); });
  };
  // A board without pieces has nothing to spin: the panel still opens.
  if (count == 0) {
    openpanel();
    return;
  }
  pf::Ref<pf::Group> group(pieces);
  for (int k = 1; k <= count; ++k) {
    pf::Ref<pf::DisplayObject> child(pieces->child(k));
    const int wait = rt().random().random(kSpinStartMostMs);
    level_.oneshottimers() += rt().performWithDelay(wait, [this, child, k, group, openpanel](const pf::TimerEvent&) {
      pf::DisplayObject* piece = child.get();
      if (!piece) return;
      auto stage = [this, child](float scale, std::optional<float> rotation, std::function<void()> next) {
        pf::DisplayObject* o = child.get();
        if (!o) return;
        pf::Tween t;
        t.time = kSpinStepMs;
        t.xScale = t.yScale = scale;
        t.rotation = rotation;
        t.onComplete = std::move(next);
        tween(*o, t);
      };
      // The last child at the moment its spin ends opens the panel (a board that lost
      // pieces meanwhile still opens it).
      auto ended = [k, group, openpanel] {
        const pf::Group* g = group.get();
        if (g && k >= g->numChildren()) openpanel();
      };
      stage(0.7f, std::nullopt, [stage, ended] { stage(2, 360, [stage, ended] { stage(1, 720, ended); }); });
    });
  }
}

void EndPanels::showcompletionpanel() {
  LevelStatus& s = level_.getlevelstatus();
  Gameconfig& gc = game_.gameconfig();
  const std::string font = gc.font(fontlist::text);
  pf::Group& panel = endpanelframe("skins/optionsback.png", kWonWidth, kWonHeight);
  paneltext(panel, s.levelmodelabel + " Level-" + std::to_string(s.levelid) + " completed", font, 18, kWonTitleY);
  pf::Text& score = paneltext(panel, Gameconfig::comma_value(s.score), font, 18, kWonScoreY);
  if (level_.variant().levelstatistics)
    paneltext(panel, levelstatistics(), gc.font(fontlist::numbers), 15, kStatisticsY);
  auto tally = std::make_shared<Tally>();
  tally->scoretext = pf::Ref<pf::Text>(score);
  level_.oneshottimers() += rt().performWithDelay(kTallyMs, [this, tally](const pf::TimerEvent&) { tallystep(*tally); },
                                          kTallySteps);
  gc.popdown(level_.paneltransitions(), panel);
}

std::string EndPanels::levelstatistics() const {
  const LevelStatus& s = level_.getlevelstatus();
  const CurrentLevel& cur = level_.currentlevel();
  const std::string rule(25, '-');
  return "LEVEL STATISTICS \n" + rule + "\nSCORE : " + Gameconfig::comma_value(s.score) + " cap " +
         Gameconfig::comma_value(cur.scorecap) + "\nMOVES : " + std::to_string(s.moves) + " left " +
         std::to_string(cur.movesleft) + "\nTIME : " + Gameconfig::FormatTime(s.elapsed) + " left " +
         Gameconfig::FormatTime(cur.expires) + "\n" + rule;
}

void EndPanels::tallystep(Tally& t) {
  LevelStatus& s = level_.getlevelstatus();
  const CurrentLevel& cur = level_.currentlevel();
  switch (++t.step) {
    case 1:
      if (!level_.scorerolltimer().active()) {
        level_.scorerolltimer() = level_.scoreroll(tasks_, t.scoretext);
      }
      if (s.hasscorecap) bonusrow(t, "REACHED " + Gameconfig::comma_value(cur.scorecap) + " PTS.", kScoreCapBonus);
      break;
    case 2:
      if (s.jellynumber > 0) bonusrow(t, "DARK PULP X " + std::to_string(s.jellynumber), kPulpBonus * s.jellynumber);
      break;
    case 3:
      if (!cur.ing.empty()) {
        const int crowns = static_cast<int>(cur.ing.size());
        bonusrow(t, "CANDY CANE X " + std::to_string(crowns), kCrownBonus * crowns);
      }
      break;
    case 4:
      if (s.hastimer) {
        const int left = std::max(0, cur.expires);
        bonusrow(t, "TIME LEFT X " + Gameconfig::FormatTime(left), kSecondBonus * left);
      }
      break;
    case 5:
      if (s.hasmovesleft) {
        const int left = std::max(0, cur.movesleft);
        bonusrow(t, "MOVES LEFT X " + std::to_string(left), kSwapBonus * left);
      }
      break;
    case 6: {
      const AppConfig& c = game_.gameconfig().getAppConfig();
      if (c.showratelink == flag::T && c.nagevery > 0 && c.levelstarts % c.nagevery == 0) ratebar(t);
      finishtally();
      break;
    }
    default:
      break;
  }
}

void EndPanels::bonusrow(Tally& t, const std::string& text, int points) {
  pf::Group* end = level_.endpanelgroup();
  if (!end) return;
  game_.keysound().coin();
  level_.getlevelstatus().scorebuffer += points;
  t.lasty += kRowPitch;
  pf::Random& rnd = rt().random();
  const float r = static_cast<float>(rnd.random(255)) / 255;
  const float g = static_cast<float>(rnd.random(255)) / 255;
  const float b = static_cast<float>(rnd.random(255)) / 255;
  const std::string font = game_.gameconfig().font(fontlist::text);
  pf::Group& row = end->add<pf::Group>();
  row.y = t.lasty;
  pf::Image& bar = row.add<pf::Image>("skins/bonuspanel.png", kRowWidth, kRowHeight);
  bar.setFillColor(r, g, b);
  bar.alpha = 0.8f;
  // Dark ink on a light bar, white on a dark one.
  const bool dark = 0.3f * r + 0.59f * g + 0.11f * b < 0.45f;
  for (auto [s, anchor, x] : {std::tuple{text, 0.0f, -kRowWidth / 2 + kRowInset},
                              std::tuple{"+ " + Gameconfig::comma_value(points), 1.0f, kRowWidth / 2 - kRowInset}}) {
    pf::Text& label = row.add<pf::Text>(s, font, 12);
    label.anchorX = anchor;
    label.x = x;
    if (!dark) inktext(label);
  }
  pf::Ref<pf::Group> ref(row);
  pf::Tween swell;
  swell.time = 200;
  swell.xScale = swell.yScale = 1.2f;
  swell.onComplete = [this, ref] {
    pf::Group* o = ref.get();
    if (!o) return;
    pf::Tween back;
    back.time = 200;
    back.xScale = back.yScale = 1;
    tween(*o, back);
  };
  tween(row, swell);
}

void EndPanels::ratebar(Tally& t) {
  pf::Group* end = level_.endpanelgroup();
  if (!end) return;
  pf::Random& rnd = rt().random();
  pf::Color from;
  from.r = static_cast<float>(rnd.random(100)) / 100;
  from.g = static_cast<float>(rnd.random(100)) / 100;
  from.b = static_cast<float>(rnd.random(100)) / 100;
  const AppConfig& c = game_.gameconfig().getAppConfig();
  pf::Group& bar = end->add<pf::Group>();
  bar.y = t.lasty + kRateBarGap;
  pf::Rect& back = bar.add<pf::Rect>(kRateWidth, kRateHeight);
  back.setFillGradient(from, pf::Color{1, 1, 1, 1}, pf::Paint::Direction::Right);
  back.setStrokeColor(200.0f / 255, 200.0f / 255, 200.0f / 255);
  back.strokeWidth = 2;
  back.alpha = 0.8f;
  pf::Text& label = bar.add<pf::Text>("Review and Rate " + c.title + " !", game_.gameconfig().font(fontlist::text), 12);
  label.embossed = true;
  inktext(label);
  control(bar).id = "review";
  control(bar).isbutton = true;
  bar.touch = [this](const pf::TouchEvent& e) { return onpanelbutton(e); };
}

// The last bonus, the save, and the panel's buttons.
void EndPanels::finishtally() {
  LevelStatus& s = level_.getlevelstatus();
  Gameconfig& gc = game_.gameconfig();
  s.scorebuffer += kFinalBonus;
  s.endwatchscore = true;
  gc.UpdateLevelCompletion(s.levelmode, s.levelid, s.scorebuffer);
  pf::Group* end = level_.endpanelgroup();
  if (!end) return;
  endbuttons(*end, kWonButtonsY, gc.HasNextLevel(std::to_string(s.levelid)).has_value());
  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose())
    if (pf::Group* tile = promotions.parseObj(*end, 0, kPromoteY,
                                              [this](const pf::TouchEvent& e) { return onpanelbutton(e); }))
      gc.popdot(level_.paneltransitions(), *tile);
}

}  // namespace game
