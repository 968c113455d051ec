// The in-level options panel: the level's pause. It drops in over the dimmed level, holds the
// clock and the timed hazards, and offers resume, the way out to the main menu or the mode
// choice, a restart, the four sound and hint toggles and the maker's links. Leaving the level
// slides the whole level screen off to the left with the panel. It has no key handler: while
// it is open the level's own listener ignores the back and menu keys.
#pragma once

#include <array>
#include <string>

#include "screens/screen.h"

namespace game {

class Leveloptions : public Screen {
 public:
  // The four toggles, in their rows, by the id both of their images carry.
  static constexpr std::array<const char*, 4> kToggles{"speaker", "ambience", "banner", "hint"};
  static constexpr float kPanelWidth = 290, kPanelHeight = 400;
  static constexpr float kBackdropAlpha = 0.8f;
  static constexpr double kBackdropFadeMs = 500;
  static constexpr float kRiseY = -500;   // where the panel goes when it closes
  static constexpr double kRiseMs = 300;
  static constexpr float kAwayX = -500;   // where the panel and the level go when it leaves
  static constexpr double kAwayMs = 300;
  static constexpr double kLeaveMs = 500; // from the slide-off to the action
  static constexpr const char* kNoLinkOtherApps = "Internet connectivity is required to see Quorvane' Apps";
  static constexpr const char* kNoLinkFacebook = "Internet connectivity is required to Like Quorvane' FB Page";
  static constexpr const char* kNoLinkRate = "Internet connectivity is required to Rate and Review App";

  explicit Leveloptions(Game& g) : Screen(g) {}

  // Opens the panel over the running level; `settingsButton` is the level's settings-button
  // group, dimmed while the panel is open.
  void show(pf::Group& settingsButton);
  void free() override;

  // True while the panel shows.
  bool isopen() const { return root() && root()->numChildren() > 0; }
  // A toggle's on and off images (nullptr when the panel is not built).
  pf::DisplayObject* toggleon(const std::string& id) const;
  pf::DisplayObject* toggleoff(const std::string& id) const;
  // The timer from the level's slide-off to the leave action, held apart from the lists.
  pf::TaskRef leavetimer() const { return leavetimer_; }

 protected:
  bool ontouch(const pf::TouchEvent& e) override;

 private:
  struct Toggle {
    pf::Ref<pf::DisplayObject> on, off;
  };
  void build(pf::Group& root);
  void linkbar(pf::Group& root, float width, float y, const std::string& caption, const char* id, bool shown);
  void row(pf::Group& root, int n, const char* image, const char* id, const std::string& label, float labelWidth);
  void addtoggle(pf::Group& root, int n, const char* onimage, const char* offimage, const std::string& label,
              const std::string& state);
  void showtoggle(const std::string& id, const std::string& state);
  void promotionslot(pf::Group& root);
  void resume();
  // Home, the mode choice or a restart (by the button's id): the panel rises, the level
  // slides off with it, and the action runs once the panel has been freed.
  void leavelevel(const std::string& id);
  void slideaway(const std::string& id);
  void leaveaction(const std::string& id);
  void rate();

  pf::Ref<pf::Group> settings_;
  std::array<Toggle, kToggles.size()> toggles_;
  pf::TaskRef leavetimer_;
  // Set once resume or a leave has begun: the other closing controls no longer act.
  bool closing_ = false;
};

}  // namespace game
