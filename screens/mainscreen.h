// The main menu: Play, the social and more-apps links, the sound toggle, About, How to Play,
// exit and the promotion slot, over the animated title. The quit confirmation, About and How
// to Play open over it; while one of them is open the menu takes no touch.
#pragma once

#include <string>
#include <vector>

#include "screens/screen.h"

namespace game {

class Mainscreen : public Screen {
 public:
  static constexpr float kPlayX = 160, kPlayY = 320;
  static constexpr float kPromoteX = 100, kPromoteY = 315;
  static constexpr double kPromotionDelayMs = 5000;
  static constexpr double kLeaveMs = 400;
  static constexpr double kFadeMs = 1000;
  static constexpr const char* kNoLinkOtherApps = "Internet connectivity is required to see other Games";
  static constexpr const char* kNoLinkFacebook = "Internet connectivity is required to go to App's FaceBook Page";

  explicit Mainscreen(Game& g);
  ~Mainscreen() override;

  // Builds the menu afresh and brings it in.
  void show();
  void free() override;
  pf::Group& getLogoGroup() { return *logo_; }

  // The controls, for the tests and the playtest driver.
  pf::DisplayObject* play() const { return play_.get(); }
  pf::DisplayObject* speakeron() const { return speakeron_.get(); }
  pf::DisplayObject* speakeroff() const { return speakeroff_.get(); }
  pf::TaskRef promotiontimer() const { return promotiontimer_; }

 protected:
  bool onkey(const pf::KeyEvent& e) override;
  bool ontouch(const pf::TouchEvent& e) override;

 private:
  void build();
  void entrance();
  void promotionslot();
  void leaveforplay();
  void showspeaker(const std::string& state);

  pf::Ref<pf::Group> logo_;
  pf::Ref<pf::Group> sociallink_;
  pf::TaskRef promotiontimer_;
  pf::Ref<pf::DisplayObject> play_, speakeron_, speakeroff_;
  // What fades in as the menu enters.
  std::vector<pf::Ref<pf::DisplayObject>> fading_;
};

}  // namespace game
