// The start-up: services, the timed splash, then the main menu.
#pragma once

#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/task_group.h"

namespace game {

class Game;

class Main {
 public:
  static constexpr double kSplashWaitMs = 1500;  // before the splash fades
  static constexpr double kSplashFadeMs = 1000;
  static constexpr double kSplashHoldMs = 2500;  // after the fade, before the main menu

  explicit Main(Game& g) : game_(g) {}
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // Readies every service, shows the splash and, 5 s later, the main menu.
  void main();
  // A developer overlay with the frame rate, refreshed every frame (nothing calls it).
  void showFps();

  // Ends a splash that is still showing at once, with everything readied that the main menu
  // would find, but opens no menu (a level started straight from the splash).
  void closeSplash();

  // The key guard of the splash: true when it consumed the key.
  bool onKey(const pf::KeyEvent& e);

  // The splash group while the splash shows.
  pf::Ref<pf::Group> splash() const { return splash_; }
  bool keyGuardInstalled() const { return keyGuard_ != 0; }

 private:
  void registerFonts();
  void installKeyGuard();
  void removeKeyGuard();
  void fadeSplash();
  void endSplash();
  void finishSplash();

  Game& game_;
  pf::Ref<pf::Group> splash_;
  pf::TransitionList transitions_;
  pf::TimerList timers_;
  int keyGuard_ = 0;
  int fpsListener_ = 0;
};

}  // namespace game
