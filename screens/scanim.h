// The animated title backdrop behind every screen: the background picture and, over it, three
// turning rings, a turning pest and the breathing logo. Built once at start-up, never removed;
// it animates only while the main menu shows.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task_group.h"

namespace game {

class Game;

// The title group; it keeps the title timer.
struct TitleGroup : pf::Group {
  pf::TaskRef logodistort;
};

class Scanim {
 public:
  static constexpr double kTickMs = 100;
  static constexpr double kFadeInMs = 1000;
  static constexpr double kLogoFadeMs = 500;
  static constexpr float kTitleX = 160, kTitleY = 140;  // the rings' and the pest's centre
  static constexpr float kLogoY = 118;
  // The title group's children.
  static constexpr int kOuterRing = 1, kMiddleRing = 2, kInnerRing = 3, kPest = 4, kLogo = 5;

  explicit Scanim(Game& g) : game_(g) {}
  Scanim(const Scanim&) = delete;
  Scanim& operator=(const Scanim&) = delete;

  // Builds the backdrop and the title, both nearly transparent, and starts the title timer.
  void initialize();
  // Both groups fade in; the transitions go to the caller's list.
  void fadein(pf::TransitionList& list);
  // "down": the logo comes back and the title turns; anything else: the logo goes and the
  // title stands still where it is.
  void popTitleLogo(const std::string& direction);
  void pause() { toggleanimators("off"); }
  void resume() { toggleanimators("on"); }
  // Resumes ("on") or pauses the idle timers that the title's children hold.
  void toggleanimators(const std::string& state);

  pf::Group* backdropgroup() const { return backdrop_.get(); }
  TitleGroup* titlegroup() const { return title_.get(); }
  // The title group's child i (1 to 5).
  pf::DisplayObject* titlechild(int i) const { return title_ ? title_->child(i) : nullptr; }
  bool titleturning() const;

 private:
  void tick();

  Game& game_;
  pf::Ref<pf::Group> backdrop_;
  pf::Ref<TitleGroup> title_;
  // The logo's fade belongs to no screen, so no screen's teardown cuts it short.
  pf::TaskRef logofade_;
  // The title timer and the logo's fade, which end with the module.
  pf::TaskGroup tasks_;
};

}  // namespace game
