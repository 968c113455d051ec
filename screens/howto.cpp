/*
 * Builds a modal frame once and swaps only the page image as the reader moves through the manual.
 * `show` lays out six fixed children, then `turn` adds the page as the seventh and updates the
 * title and buttons by their place in the group. The snow stops while the pager is open, and both
 * ways of closing it start it again.
 */
#include "screens/howto.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/fx/particles.h"

namespace game {

namespace {

constexpr float kMidX = pf::Runtime::kContentWidth / 2;
constexpr float kMidY = pf::Runtime::kContentHeight / 2;
// Places are relative to the root's centre, which `show` puts mid-screen, so the frame's edges lie
// at -230 and 230.
constexpr float kTop = -Howto::kFrameHeight / 2;
constexpr float kBottom = Howto::kFrameHeight / 2;

std::string pagetitle(int n) {
  return "How to Play - Page " + std::to_string(n) + " of " + std::to_string(Howto::kPageCount);
}

}  // namespace

std::string Howto::pagefile(int n) { return "manual/ins_page" + std::to_string(n) + ".jpg"; }

void Howto::free() {
  Screen::free();
  cfg().modaled = false;
}

void Howto::show() {
  // `free` clears `modaled`, so it has to come before the line that sets it.
  free();
  listenkeys();
  cfg().modaled = true;
  page_ = 1;
  game_.particles().stopsnow();

  pf::Group& root = rootgroup();
  root.x = kMidX;
  root.y = kMidY;
  // The dim covers the bars of any window shape, not only the content area.
  auto& dim = root.add<pf::Rect>(1000, 1400);
  dim.setFillColor(0, 0, 0);
  dim.alpha = 0.8f;

  auto& frame = root.add<pf::Rect>(kFrameWidth, kFrameHeight);
  frame.setFillColor(0.10f, 0.07f, 0.14f);
  frame.strokeWidth = 2;
  frame.setStrokeColor(0.85f, 0.80f, 0.92f);

  // From here the order of additions must match `Child`: `turn` casts child 3 to Text and shows or
  // hides 4 and 5 by index.
  text(root, pagetitle(1), 18, 0, kTop + 15);
  auto& next = text(root, "[ Next ]", 20, 85, kBottom - 15);
  control(next).id = "next";
  touchable(next);
  auto& previous = text(root, "[ Previous ]", 20, -80, kBottom - 15);
  control(previous).id = "back";
  touchable(previous);
  auto& close = image(root, "skins/exit.png", 25, 27, kFrameWidth / 2 - 4, kTop + 4);
  control(close).id = "mainmenu";
  touchable(close);

  turn(1);
  gc().popdown(transitions(), root);
}

void Howto::turn(int n) {
  pf::Group* root = this->root();
  // Only the six fixed children are required, since the page itself does not exist yet on the
  // first call from `show`.
  if (!root || root->numChildren() < Child::kClose) return;
  page_ = n;
  static_cast<pf::Text*>(root->child(Child::kTitle))->text = pagetitle(n);
  if (pf::DisplayObject* old = root->child(Child::kPage)) gc().groupClean(*old);
  // The page takes 400 of the frame's 460 in height, which leaves 30 at each end for the title and
  // the buttons.
  root->addAt<pf::Image>(Child::kPage, pagefile(n), kPageWidth, kPageHeight);
  root->child(Child::kNext)->isVisible = n < kPageCount;
  root->child(Child::kPrevious)->isVisible = n >= 2;
}

void Howto::close() {
  pf::Group* root = this->root();
  if (!root) return;
  // Freeing also ends the modal state.
  leavevertically(*root, -400, kCloseMs, [this] { game_.particles().letitsnow(); });
}

bool Howto::ontouch(const pf::TouchEvent& e) {
  if (!pressed(e, kGrow)) return true;
  const std::string id = controlid(*e.target);
  if (id == "next") {
    if (page_ + 1 <= kPageCount) turn(page_ + 1);
  } else if (id == "back") {
    if (page_ > 1) turn(page_ - 1);
  } else if (id == "mainmenu") {
    close();
  }
  return true;
}

bool Howto::onkey(const pf::KeyEvent& e) {
  if (!backormenuup(e)) return false;
  cfg().modaled = false;
  free();
  // The snow that the pager stopped comes back, as it does when the close button is used.
  game_.particles().letitsnow();
  return true;
}

}  // namespace game
