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
#include "level/play/level.h"
#include "platform/random.h"
#include "platform/system.h"
#include "screens/choosemain.h"
#include "screens/leveloptions.h"
#include "screens/mainscreen.h"
#include "screens/screen.h"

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
struct Level::Tally {
  int step = 0;
  float lasty = kFirstRowAbove;
  pf::Ref<pf::Text> scoretext;
};

// ---- the button handler ----

bool Level::onpanelbutton(const pf::TouchEvent& e) {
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
    pf::Group* settings = settingsgroup();
    if (settings && settings->alpha > 0.5f && levelstatus_.status == playstate::playing) {
      sound.select();
      game_.leveloptions().show(*settings);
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
    pf::Group* end = endpanelgroup();
    if (end && leavingpanel_ == end) return true;
    leavingpanel_ = pf::Ref<pf::Group>(end);
    sound.select();
    const std::string mode = levelstatus_.levelmode;
    const int n = levelstatus_.levelid;
    if (id == "restart") {
      control(*obj).exec = [this, mode, n] { jumpstart(mode, n); };
    } else if (id == "nextlevel") {
      control(*obj).exec = [this, mode, n] { jumpstart(mode, n + 1); };
    } else if (id == "level") {
      control(*obj).exec = [this] {
        free();
        game_.choosemain().show();
      };
    } else {
      control(*obj).exec = [this] {
        free();
        game_.mainscreen().show();
      };
    }
    slideout(execof(*obj));
  } else if (id == "promote" || id == "closepromote") {
    runexec(*obj);
  } else if (id == "objective_close") {
    sound.select();
    control(*obj).id.clear();
    runexec(*obj);
  }
  return true;
}

bool Level::online(const std::string& message) {
  if (game_.gameconfig().testNetworkConnection()) return true;
  rt().system().showAlert("Notification", message, {"OK"});
  return false;
}

void Level::slideout(std::function<void()> exec) {
  Groups& g = groups();
  if (pf::Group* hud = g.hudroot.get(); hud && hud->numChildren() > 0) hud->child(1)->isVisible = false;
  if (pf::Group* end = g.endpanel.get(); end && end->numChildren() > 0) end->child(1)->isVisible = false;
  // The panel's drop-in stops where it is, so that it cannot pull the panel back.
  paneltransitions_.cancelAll();
  auto move = [this](pf::Group* group, float y, std::function<void()> done = {}) {
    if (!group) return;
    pf::Tween t;
    t.time = kSlideMs;
    t.y = y;
    t.onComplete = std::move(done);
    tween(*group, t);
  };
  move(g.boardcontainer.get(), kBoardAwayY);
  move(g.endpanel.get(), kPanelAwayY);
  move(g.settings.get(), kPanelAwayY);
  if (g.hudroot.get())
    move(g.hudroot.get(), kPanelAwayY, std::move(exec));
  else if (exec)
    exec();
}

// ---- the panels' common parts ----

pf::Group& Level::endpanelframe(const std::string& image, float width, float height) {
  Groups& g = groups();
  pf::Group* end = g.endpanel.get();
  if (!end) {
    g.endpanel = pf::Ref<pf::Group>(rt().stage().add<pf::Group>());
    end = g.endpanel.get();
  }
  game_.keysound().plank();
  end->x = kMidX;
  end->y = kMidY;
  pf::Rect& dim = end->add<pf::Rect>(kDimWidth, kDimHeight);
  dim.setFillColor(0, 0, 0);
  dim.alpha = kDimAlpha;
  end->add<pf::Image>(image, width, height);
  return *end;
}

void Level::endbuttons(pf::Group& panel, float y, bool withnext) {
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

void Level::showgameover(const std::string& message) {
  if (variant_.endpanelprepare) game_.xad().Prepare();
  stopleveltimers();
  LevelStatus& s = levelstatus_;
  // The panel shows once; and a level that was completed is not lost afterwards.
  if (s.status == playstate::gameover || s.status == playstate::completed) return;
  if (variant_.endpanelpause) togglehazardtimers(false);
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
  gc.popdown(paneltransitions_, panel);
}

// ---- completion ----

void Level::showcompletion() {
  if (variant_.endpanelprepare) game_.xad().Prepare();
  LevelStatus& s = levelstatus_;
  if (s.status == playstate::gameover || s.status == playstate::completed) return;
  if (variant_.endpanelpause) togglehazardtimers(false);
  ++game_.gameconfig().getAppConfig().levelstarts;
  s.status = playstate::completed;
  game_.keysound().endlevel();
  stopleveltimers();
  tiltboard();
}

// The board turns by a few degrees about its centre and swells, then comes back; then every
// piece spins.
void Level::tiltboard() {
  Groups& g = groups();
  pf::Random& rnd = rt().random();
  const float r = static_cast<float>(rnd.random(15) - rnd.random(15));
  pf::Group* tiles = g.tiles.get();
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
  for (const pf::Ref<pf::Group>& ref : {g.tiles, g.pieces, g.boardbacking})
    if (pf::Group* part = ref.get()) parts->push_back({ref, {part->x, part->y}});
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
void Level::spinpieces() {
  pf::Group* pieces = piecesgroup();
  const int count = pieces ? pieces->numChildren() : 0;
  auto opened = std::make_shared<bool>(false);
  auto openpanel = [this, opened] {
    if (*opened) return;
    *opened = true;
    oneshottimers_ += rt().performWithDelay(kPanelAfterSpinMs, [this](const pf::TimerEvent&) { showcompletionpanel(); });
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
    oneshottimers_ += rt().performWithDelay(wait, [this, child, k, group, openpanel](const pf::TimerEvent&) {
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

void Level::showcompletionpanel() {
  LevelStatus& s = levelstatus_;
  Gameconfig& gc = game_.gameconfig();
  const std::string font = gc.font(fontlist::text);
  pf::Group& panel = endpanelframe("skins/optionsback.png", kWonWidth, kWonHeight);
  paneltext(panel, s.levelmodelabel + " Level-" + std::to_string(s.levelid) + " completed", font, 18, kWonTitleY);
  pf::Text& score = paneltext(panel, Gameconfig::comma_value(s.score), font, 18, kWonScoreY);
  if (variant_.levelstatistics)
    paneltext(panel, levelstatistics(), gc.font(fontlist::numbers), 15, kStatisticsY);
  auto tally = std::make_shared<Tally>();
  tally->scoretext = pf::Ref<pf::Text>(score);
  oneshottimers_ += rt().performWithDelay(kTallyMs, [this, tally](const pf::TimerEvent&) { tallystep(*tally); },
                                          kTallySteps);
  gc.popdown(paneltransitions_, panel);
}

std::string Level::levelstatistics() const {
  const LevelStatus& s = levelstatus_;
  const CurrentLevel& cur = currentlevel_;
  const std::string rule(25, '-');
  return "LEVEL STATISTICS \n" + rule + "\nSCORE : " + Gameconfig::comma_value(s.score) + " cap " +
         Gameconfig::comma_value(cur.scorecap) + "\nMOVES : " + std::to_string(s.moves) + " left " +
         std::to_string(cur.movesleft) + "\nTIME : " + Gameconfig::FormatTime(s.elapsed) + " left " +
         Gameconfig::FormatTime(cur.expires) + "\n" + rule;
}

void Level::tallystep(Tally& t) {
  LevelStatus& s = levelstatus_;
  const CurrentLevel& cur = currentlevel_;
  switch (++t.step) {
    case 1:
      if (!scorerolltimer_.active()) {
        pf::Ref<pf::Text> text = t.scoretext;
        scorerolltimer_ = rt().performWithDelay(20, [this, text](const pf::TimerEvent&) { rollscore(text.get()); }, 0);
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

void Level::bonusrow(Tally& t, const std::string& text, int points) {
  pf::Group* end = endpanelgroup();
  if (!end) return;
  game_.keysound().coin();
  levelstatus_.scorebuffer += points;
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

void Level::ratebar(Tally& t) {
  pf::Group* end = endpanelgroup();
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
void Level::finishtally() {
  LevelStatus& s = levelstatus_;
  Gameconfig& gc = game_.gameconfig();
  s.scorebuffer += kFinalBonus;
  s.endwatchscore = true;
  gc.UpdateLevelCompletion(s.levelmode, s.levelid, s.scorebuffer);
  pf::Group* end = endpanelgroup();
  if (!end) return;
  endbuttons(*end, kWonButtonsY, gc.HasNextLevel(std::to_string(s.levelid)).has_value());
  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose())
    if (pf::Group* tile = promotions.parseObj(*end, 0, kPromoteY,
                                              [this](const pf::TouchEvent& e) { return onpanelbutton(e); }))
      gc.popdot(paneltransitions_, *tile);
}

}  // namespace game
