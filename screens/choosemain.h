// The mode choice: five tilted cards, one per difficulty mode, that lead to the level choice
// of that mode, and a home button back to the main menu.
#pragma once

#include <array>
#include <string>

#include "screens/screen.h"

namespace game {

struct ModeCard {
  const char* mode;  // the id the level choice, the level and the progress key on
  const char* title;
  const char* subtitle;
  const char* icon;
};

class Choosemain : public Screen {
 public:
  static constexpr std::array<ModeCard, 5> kCards{{
      {"1", "RELAXED MODE", "NO TIMER, NO BOMB, MINIMAL GAPS", "movingimg/candyb.png"},
      {"2", "EASY", "NO TIMER, NO BOMB", "movingimg/candya.png"},
      {"3", "MEDIUM", "STANDARD, NORMAL MODE", "movingimg/candyc.png"},
      {"4", "HARD", "PESKIER THAN USUAL", "movingimg/candyf.png"},
      {"5", "EXPERT", "PERCEPTION PATTERN INCARNATE", "movingimg/candye.png"},
  }};
  static constexpr float kCardX = 160, kFirstCardY = 115, kCardPitch = 65;
  static constexpr double kLeaveMs = 400;

  explicit Choosemain(Game& g) : Screen(g) {}
  void show();

  // Card i (1 to 5) once built, and the home button.
  pf::Group* card(int i) const;
  pf::DisplayObject* home() const { return home_.get(); }

 protected:
  bool onkey(const pf::KeyEvent& e) override;
  bool ontouch(const pf::TouchEvent& e) override;

 private:
  void buildcard(pf::Group& root, const ModeCard& c, float y);
  void entrance(pf::DisplayObject& obj);
  void entrancestep(pf::Ref<pf::DisplayObject> obj, float rest, int i);

  pf::Ref<pf::DisplayObject> home_;
  std::array<pf::Ref<pf::Group>, 5> cards_;
};

}  // namespace game
