#include "screens/leveloptions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "level/play/level.h"
#include "platform/system.h"
#include "screens/choosemain.h"
#include "screens/mainscreen.h"

namespace game {

namespace {

constexpr float kHidden = 0.01f;
constexpr float kDimmedButton = 0.5f;  // the level's settings button acts only above this
constexpr float kControl = 45;         // every button and toggle image
constexpr float kLabelSize = 10;
constexpr float kLabelWidth = 120, kLabelHeight = 40, kSocialLabelWidth = 80;
// Places relative to the panel's centre.
constexpr float kCloseX = 128, kCloseY = -183;
constexpr float kBarHeight = 22, kBarAlpha = 0.7f;
constexpr float kOtherAppsY = -166, kRateY = -140;
constexpr float kFirstRowY = -95, kRowPitch = 60;
constexpr float kButtonX = -120, kToggleX = 10;
constexpr float kLabelGap = 4;  // between a control and its label
constexpr float kPromoteY = 160;

// The controls whose release plays the click; the others act silently.
bool clicks(const std::string& id) { return id == "resume" || id == "home" || id == "level" || id == "restart"; }

float rowy(int n) { return kFirstRowY + kRowPitch * static_cast<float>(n - 1); }

}  // namespace

void Leveloptions::free() {
  Screen::free();
  settings_ = {};
  toggles_ = {};
  closing_ = false;
}

pf::DisplayObject* Leveloptions::toggleon(const std::string& id) const {
  for (std::size_t i = 0; i < kToggles.size(); ++i)
    if (id == kToggles[i]) return toggles_[i].on.get();
  return nullptr;
}

pf::DisplayObject* Leveloptions::toggleoff(const std::string& id) const {
  for (std::size_t i = 0; i < kToggles.size(); ++i)
    if (id == kToggles[i]) return toggles_[i].off.get();
  return nullptr;
}

void Leveloptions::show(pf::Group& settingsButton) {
  Level& level = game_.level();
  level.pausetime();
  settings_ = pf::Ref<pf::Group>(settingsButton);
  level.getlevelstatus().status = playstate::options;
  settingsButton.alpha = kDimmedButton;

  // Only the panel is made again; what the lists hold runs on.
  if (root()) gc().groupClean(*root());
  toggles_ = {};
  closing_ = false;
  pf::Group& r = rootgroup();
  r.x = pf::Runtime::kContentWidth / 2;
  r.y = pf::Runtime::kContentHeight / 2;
  build(r);
  promotionslot(r);

  fadeto(*r.child(1), kBackdropAlpha, kBackdropFadeMs);
  gc().popdown(transitions(), r);
}

void Leveloptions::build(pf::Group& root) {
  const AppConfig& c = cfg();
  // Dims the level and the bars of any window shape.
  auto& backdrop = root.add<pf::Rect>(1000, 1400);
  backdrop.setFillColor(0, 0, 0);
  backdrop.alpha = kHidden;
  image(root, "skins/optionsback.png", kPanelWidth, kPanelHeight, 0, 0);
  auto& close = image(root, "skins/exit.png", 25, 25, kCloseX, kCloseY);
  control(close).id = "resume";
  touchable(close);

  linkbar(root, 260, kOtherAppsY, "Check out other challenging Puzzles Apps by Quorvane", "otherapp",
          c.showotherapp == flag::T);
  linkbar(root, 220, kRateY, "* Review and rate " + c.title + " *", "rate", c.showratelink == flag::T);

  row(root, 1, "skins/homebtn.png", "home", "Home Screen", kLabelWidth);
  addtoggle(root, 1, "skins/speakon.png", "skins/speakoff.png", "All Sound on/off", c.soundstate);
  row(root, 2, "skins/btnlevel.png", "level", "Level Screen", kLabelWidth);
  addtoggle(root, 2, "skins/speakon.png", "skins/speakoff.png", "Music on/off while\nplaying", c.musicstate);
  row(root, 3, "skins/btnrestart.png", "restart", "Restart level", kLabelWidth);
  addtoggle(root, 3, "skins/speakon.png", "skins/speakoff.png", "Voice over\nbanners\non/off", c.bannerstate);
  row(root, 4, "skins/fblike.png", "fb", "\"Like\" to get Quorvane News.", kSocialLabelWidth);
  addtoggle(root, 4, "skins/lighton.png", "skins/lightoff.png", "Auto Hints on/off", c.hintstate);
}

void Leveloptions::linkbar(pf::Group& root, float width, float y, const std::string& caption, const char* id,
                           bool shown) {
  auto& bar = image(root, "skins/indent.png", width, kBarHeight, 0, y);
  bar.alpha = kBarAlpha;
  bar.rotation = 180;
  pf::Text& t = text(root, caption, kLabelSize, 0, y, true);
  inktext(t);
  // The caption keeps inside its bar and, on a bar that passes under the close button, clear
  // of the button (the caption is centred, so it keeps as clear on the left).
  float room = width - 8;
  constexpr float kCloseHalf = 25 / 2.0f, kCloseGap = 4;
  if (std::abs(y - kCloseY) < kCloseHalf + kBarHeight / 2) room = std::min(room, 2 * (kCloseX - kCloseHalf - kCloseGap));
  fitnarrow(t, room);
  control(t).id = id;
  t.isVisible = shown;
  touchable(t);
}

namespace {

// A label beside a control: embossed, in a box that wraps it, its lines from the box's top left.
void label(pf::Group& root, const std::string& font, const std::string& s, float controlX, float y, float width) {
  auto& t = root.add<pf::Text>(s, font, kLabelSize, width, kLabelHeight, pf::Text::Align::Left);
  t.x = controlX + kControl / 2 + kLabelGap + width / 2;
  t.y = y;
  t.embossed = true;
  inktext(t);
}

}  // namespace

void Leveloptions::row(pf::Group& root, int n, const char* path, const char* id, const std::string& caption,
                       float labelWidth) {
  auto& button = image(root, path, kControl, kControl, kButtonX, rowy(n));
  control(button).id = id;
  touchable(button);
  label(root, gc().font(fontlist::text), caption, kButtonX, rowy(n), labelWidth);
}

void Leveloptions::addtoggle(pf::Group& root, int n, const char* onimage, const char* offimage,
                          const std::string& caption, const std::string& state) {
  const char* id = kToggles[static_cast<std::size_t>(n - 1)];
  Toggle& t = toggles_[static_cast<std::size_t>(n - 1)];
  for (auto [path, ref] : {std::pair{onimage, &t.on}, std::pair{offimage, &t.off}}) {
    auto& img = image(root, path, kControl, kControl, kToggleX, rowy(n));
    control(img).id = id;
    touchable(img);
    *ref = pf::Ref<pf::DisplayObject>(img);
  }
  label(root, gc().font(fontlist::text), caption, kToggleX, rowy(n), kLabelWidth);
  showtoggle(id, state);
}

void Leveloptions::showtoggle(const std::string& id, const std::string& state) {
  const bool on = state == toggle::on;
  if (pf::DisplayObject* o = toggleon(id)) o->isVisible = on;
  if (pf::DisplayObject* o = toggleoff(id)) o->isVisible = !on;
}

void Leveloptions::promotionslot(pf::Group& root) {
  Promotions& promotions = game_.promotions();
  if (!promotions.showInEndlevelChoose()) return;
  if (pf::Group* tile = promotions.parseObj(root, 0, kPromoteY, touchhandler())) gc().popdot(transitions(), *tile);
}

bool Leveloptions::ontouch(const pf::TouchEvent& e) {
  if (!e.target) return true;
  // Once the panel is closing, resume and the ways out no longer act (nor click).
  pf::DisplayObject& o = *e.target;
  const std::string id = controlid(o);
  const bool closer = clicks(id);
  if (!pressed(e, kGrow, false, closer && !closing_)) return true;
  const AppConfig& c = cfg();
  Keysound& sound = game_.keysound();
  if (closer) {
    if (closing_) return true;
    closing_ = true;
    if (id == "resume") {
      resume();
    } else {
      control(o).id.clear();
      leavelevel(id);
    }
  } else if (id == "speaker") {
    showtoggle(id, sound.mute());
  } else if (id == "ambience") {
    showtoggle(id, sound.muteMusic());
  } else if (id == "banner") {
    showtoggle(id, sound.bannermute());
  } else if (id == "hint") {
    showtoggle(id, sound.hintmute());
  } else if (id == "otherapp") {
    openlink(c.otherappurl, "", kNoLinkOtherApps);
  } else if (id == "fb") {
    openlink(c.fbpage, c.fbpagebrowser, kNoLinkFacebook);
  } else if (id == "rate") {
    rate();
  } else if (promotecontrol::is(id)) {
    runexec(o);
  }
  return true;
}

void Leveloptions::rate() { ratelink(kNoLinkRate); }

namespace {

// The panel rises out of the way, its dim layer gone first; `then` runs when it is up.
pf::Tween rise(std::function<void()> then) {
  pf::Tween tw;
  tw.y = Leveloptions::kRiseY;
  tw.time = Leveloptions::kRiseMs;
  tw.onComplete = std::move(then);
  return tw;
}

void hidebackdrop(pf::Group& root) {
  if (root.numChildren() > 0) root.child(1)->isVisible = false;
}

}  // namespace

void Leveloptions::resume() {
  pf::Group* r = root();
  if (!r) return;
  hidebackdrop(*r);
  tween(*r, rise([this] {
          pf::Ref<pf::Group> settings = settings_;
          free();
          if (settings) settings->alpha = 1;
          Level& level = game_.level();
          std::string& status = level.getlevelstatus().status;
          // A level won or lost under the panel keeps its end: it gets no play back and its
          // hazards stay still. A reshuffle that ended (or runs) under the panel has already
          // set its own state; the clock still waits for the panel.
          if (status == playstate::options) status = playstate::playing;
          if (status == playstate::playing || status == playstate::reshuffling) level.resumetime();
        }));
}

void Leveloptions::leavelevel(const std::string& id) {
  pf::Group* r = root();
  if (!r) return;
  hidebackdrop(*r);
  tween(*r, rise([this, id] { slideaway(id); }));
}

void Leveloptions::slideaway(const std::string& id) {
  LevelGroupList groups = game_.level().getlevelgroups();
  if (pf::Group* hud = groups.entry(1); hud && hud->numChildren() > 0) hud->child(1)->isVisible = false;
  if (pf::Group* r = root()) slideto(*r, kAwayX, kAwayMs);
  for (auto& g : groups.groups)
    if (g) slideto(*g, kAwayX, kAwayMs);
  leavetimer_ = apart(rt().performWithDelay(kLeaveMs, [this, id](const pf::TimerEvent&) {
    leavetimer_.reset();
    free();
    leaveaction(id);
  }));
}

void Leveloptions::leaveaction(const std::string& id) {
  Level& level = game_.level();
  // The panel acts on the live level even when an earlier level screen opened it. That
  // screen must not stay on view, running, under the menus: it goes with the level.
  Level& onview = game_.runninglevel();
  const bool earlier = &onview != &level;
  if (id == "home") {
    level.free();
    if (earlier) onview.teardown();
    game_.mainscreen().show();
  } else if (id == "level") {
    level.free();
    if (earlier) onview.teardown();
    game_.choosemain().show();
  } else if (id == "restart") {
    const LevelStatus& s = level.getlevelstatus();
    const std::string mode = s.levelmode;
    const int n = s.levelid;
    level.jumpstart(mode, n);
    // The live level had no level to restart: the earlier screen plays on, its button lit again.
    if (&game_.runninglevel() == &onview && earlier)
      if (pf::Group* settings = onview.settingsgroup()) settings->alpha = 1;
  }
}

}  // namespace game
