// The how-to-play pager: a modal dialog over the main menu showing the manual's 24 pages one at
// a time, with Next, Previous and a close button.
#pragma once

#include <string>

#include "screens/screen.h"

namespace game {

class Howto : public Screen {
 public:
  static constexpr int kPageCount = 24;
  static constexpr float kFrameWidth = 300, kFrameHeight = 460;
  static constexpr float kPageWidth = 300, kPageHeight = 400;
  static constexpr double kCloseMs = 200;
  // Children of the root group, in their order.
  enum Child { kBackdrop = 1, kFrame, kTitle, kNext, kPrevious, kClose, kPage };

  explicit Howto(Game& g) : Screen(g, true) {}
  // Opens the pager at page 1.
  void show();
  // Slides the pager away and closes it.
  void close();
  void free() override;

  int currentpage() const { return page_; }
  bool isopen() const { return root() && root()->numChildren() > 0; }
  // The image name of a page (1 to 24).
  static std::string pagefile(int n);

 protected:
  bool onkey(const pf::KeyEvent& e) override;
  bool ontouch(const pf::TouchEvent& e) override;

 private:
  void turn(int n);
  int page_ = 1;
};

}  // namespace game
