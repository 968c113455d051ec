// The About dialog: a modal dialog over the main menu with the title and version, the maker's
// lines, links to the maker's site, other apps, rating and social pages, and the promotion tile.
#pragma once

#include <string>

#include "screens/screen.h"

namespace game {

class About : public Screen {
 public:
  static constexpr float kTileX = 160, kTileY = 320;
  static constexpr double kFadeMs = 500;
  static constexpr double kCloseMs = 200;
  static constexpr int kChildren = 18;  // without the promotion tile
  static constexpr const char* kMotto = "Exercise your brain!";
  static constexpr const char* kNoLinkWebsite = "Internet connectivity is required to go to App's Website";
  static constexpr const char* kNoLinkOtherApps = "Internet connectivity is required to see Quorvane' Apps";
  static constexpr const char* kNoLinkRate = "Internet connectivity is required to Rate and Review App";
  static constexpr const char* kNoLinkFacebook = "Internet connectivity is required to go to App's FaceBook Page";
  static constexpr const char* kNoLinkTwitter = "Internet connectivity is required to go to App's Twitter Page";

  explicit About(Game& g) : Screen(g, true) {}
  // Opens the dialog.
  void display();
  // Closes it by the close button: the backdrop goes, the dialog slides up and then is freed.
  void close();
  bool isopen() const { return root() && root()->numChildren() > 0; }

 protected:
  bool onkey(const pf::KeyEvent& e) override;
  bool ontouch(const pf::TouchEvent& e) override;
};

}  // namespace game
