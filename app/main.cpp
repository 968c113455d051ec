/*
 * Brings the game up and plays a timed splash that ends in the main menu. `main` prepares fonts,
 * stored data and assets, builds the splash and starts a chain in which a timer, a fade and a
 * second timer each lead to the next step. Their handles go into two lists, so cancelling the
 * lists stops the chain at whatever stage it has reached. The timed end and the early
 * `closeSplash` both pass through `finishSplash`, so both leave the same state behind. The
 * frame-rate overlay is separate, and its listener stays until the object is destroyed.
 */
#include "app/main.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/config.h"
#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/preloadassets.h"
#include "app/voicecaption.h"
#include "app/xad.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "screens/exitdialog.h"
#include "screens/mainscreen.h"
#include "screens/scanim.h"

namespace game {

namespace {

// The bundled fonts that stand for the names of the font list.
struct FontFile {
  const char* name;
  const char* file;
};
constexpr FontFile kFonts[] = {
    {"Rockwell", "fonts/RobotoSlab-Bold.otf"},
    {"Architects Daughter", "fonts/Humor-Sans.ttf"},
    {"Gill Sans MT Condensed", "fonts/GilliusADF-Cond.otf"},
    {"Wolf's Bane II Academy", "fonts/Blankenburg_UNZ1A.ttf"},
};

bool isBackOrMenu(const pf::KeyEvent& e) { return e.keyName == "back" || e.keyName == "menu"; }

}  // namespace

Main::~Main() {
  // The callbacks hold `this`, so pending work has to end before the members go.
  transitions_.cancelAll();
  timers_.cancelAll();
  removeKeyGuard();
  if (fpsListener_ != 0) game_.runtime().removeFrameListener(fpsListener_);
}

void Main::registerFonts() {
  pf::Runtime& rt = game_.runtime();
  pf::Files& files = rt.files();
  const std::string interfaceFont = game_.gameconfig().font(fontlist::text);
  for (const FontFile& f : kFonts) {
    if (!files.exists(f.file, pf::BaseDir::Resource)) continue;  // the platform's own font stands in
    const std::string path = files.path(f.file, pf::BaseDir::Resource);
    rt.registerFont(f.name, path);
    if (interfaceFont == f.name) rt.registerFont("", path);  // any other name falls back to it
  }
}

void Main::installKeyGuard() {
  removeKeyGuard();
  keyGuard_ = game_.runtime().addKeyListener([this](const pf::KeyEvent& e) { return onKey(e); });
}

// Acts on the release only; a press returns false. With no modal window the exit dialog opens, and
// while that dialog is the modal one the same key calls `out` on it. While another window is modal
// nothing happens, yet the key is still consumed.
bool Main::onKey(const pf::KeyEvent& e) {
  if (!isBackOrMenu(e) || e.phase != "up") return false;
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  if (!cfg.modaled)
    game_.exitdialog().show();
  else if (cfg.modaledwindow == modalwindow::exitbox)
    game_.exitdialog().out();
  return true;
}

void Main::removeKeyGuard() {
  if (keyGuard_ == 0) return;
  game_.runtime().removeKeyListener(keyGuard_);
  keyGuard_ = 0;
}

void Main::main() {
  pf::Runtime& rt = game_.runtime();
  Gameconfig& gc = game_.gameconfig();
  AppConfig& cfg = gc.getAppConfig();
  const std::string model = rt.system().model();
  config::apply(rt, config::engineConfig(model));
  registerFonts();
  gc.cleanStoredTemporaries();

  game_.xad().init();
  installKeyGuard();
  cfg.device = model;
  if (gc.nosfx()) cfg.maxchannels = 5;
  game_.preloadassets().spawnall();
  game_.keysound().preloadDefaults();
  game_.voicecaption().preload();

  pf::Group& splash = rt.stage().add<pf::Group>();
  splash_ = pf::Ref<pf::Group>(splash);
  game_.scanim().initialize();

  const std::string font = gc.font(fontlist::text);
  const float cx = pf::Runtime::kContentWidth / 2, cy = pf::Runtime::kContentHeight / 2;
  auto& address = splash.add<pf::Text>(std::string(maker::webaddress) + " MMXXIV", font, 20);
  address.x = cx;
  address.y = cy - 22;
  auto& motto = splash.add<pf::Text>(std::string("\"") + maker::motto + "\"", font, 13);
  motto.x = cx;
  motto.y = cy;
  motto.setFillColor(0.5f, 0.5f, 0.5f);

  timers_.add(rt.performWithDelay(kSplashWaitMs, [this](const pf::TimerEvent&) { fadeSplash(); }));
}

// The hold timer starts in the fade's completion, not beside it, so the steps add up: 1500 + 1000
// + 2500 = 5000 ms.
void Main::fadeSplash() {
  if (!splash_) return;
  pf::Runtime& rt = game_.runtime();
  pf::Tween fade;
  fade.alpha = 0.01f;
  fade.time = kSplashFadeMs;
  fade.onComplete = [this] {
    timers_.add(game_.runtime().performWithDelay(kSplashHoldMs, [this](const pf::TimerEvent&) { endSplash(); }));
  };
  transitions_.add(rt.transitionTo(*splash_, std::move(fade)));
  game_.scanim().fadein(transitions_);
}

void Main::endSplash() {
  finishSplash();
  game_.mainscreen().show();
}

void Main::closeSplash() {
  // Either sign of an unfinished splash is enough. `finishSplash` clears both, so a late or
  // repeated call does nothing.
  if (splash_ || keyGuard_ != 0) finishSplash();
}

void Main::finishSplash() {
  removeKeyGuard();
  // Cancelled before the group is cleaned, so the fade can't go on working on it and its
  // completion can't start another hold.
  transitions_.cancelAll();
  timers_.cancelAll();
  if (splash_) game_.gameconfig().groupClean(*splash_);
  splash_.reset();
  game_.gameconfig().openSettings();
  game_.keysound().ambience();
}

void Main::showFps() {
  pf::Runtime& rt = game_.runtime();
  if (fpsListener_ != 0) return;
  pf::Group& stage = rt.stage();
  auto& bar = stage.add<pf::RoundedRect>(300, 20, 12);
  bar.x = pf::Runtime::kContentWidth / 2;
  bar.y = 10;
  bar.setFillColor(0, 0, 0);
  auto& text = stage.add<pf::Text>("", game_.gameconfig().font(fontlist::text), 12);
  text.x = bar.x;
  text.y = bar.y;
  pf::Ref<pf::DisplayObject> barRef(bar), textRef(text);
  auto previous = std::make_shared<double>(rt.now());
  fpsListener_ = rt.addFrameListener([&rt, barRef, textRef, previous] {
    const double now = rt.now();
    const double since = now - *previous;
    *previous = now;
    // Capped at 60, and 60 when no time has passed, which also avoids dividing by zero. The small
    // addend keeps a quotient such as 59.9999999 from being floored to 59; a gap of 40 ms gives
    // 25.
    const int rate = since > 0 ? std::min(60, static_cast<int>(std::floor(1000.0 / since + 1e-6))) : 60;
    // The platform keeps no figure of its texture memory, so that part reads 0.
    if (auto* t = static_cast<pf::Text*>(textRef.get()))
      t->text = "FPS: " + std::to_string(rate) + " - Memory: 0mb";
    // Raised again on each frame because objects added later would cover them; the bar goes first
    // so that the text ends up above it.
    if (barRef) barRef->toFront();
    if (textRef) textRef->toFront();
  });
}

}  // namespace game
