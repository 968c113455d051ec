// The quit confirmation: a modal box over the main menu (or the splash) asking whether to
// end the app. The main menu's key handler and the start-up key guard close it with `out`.
#pragma once

#include <string>

#include "screens/screen.h"

namespace game {

class Exitdialog : public Screen {
 public:
  static constexpr const char* kHeadlines[] = {"OH! COME ON QUIT ALREADY ?", "ARE YOU SURE ?"};
  static constexpr float kBoxX = 160, kBoxY = 215;

  explicit Exitdialog(Game& g) : Screen(g, true) {}
  // Opens the dialog: modal, then built afresh.
  void show();
  // Closes it; harmless when it is not open.
  void out();
  bool isopen() const { return root() && root()->numChildren() > 0; }

 protected:
  bool ontouch(const pf::TouchEvent& e) override;
};

}  // namespace game
