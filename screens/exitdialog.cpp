/*
 * Draws the quit question over the screen below and acts on the answer. While the box is up,
 * `modaled` and `modaledwindow` in the shared config say so, and the main menu reads both to send
 * its back key to `out`. `show` and `out` each update that state and clear the old box.
 */
#include "screens/exitdialog.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "platform/random.h"
#include "platform/system.h"

namespace game {

void Exitdialog::show() {
  AppConfig& c = cfg();
  c.modaled = true;
  c.modaledwindow = modalwindow::exitbox;
  free();
  pf::Group& root = rootgroup();

  // The dim covers the bars of any window shape, not only the content area.
  auto& dim = root.add<pf::Rect>(1000, 1400);
  dim.x = pf::Runtime::kContentWidth / 2;
  dim.y = pf::Runtime::kContentHeight / 2;
  dim.setFillColor(0, 0, 0);
  dim.alpha = 0.8f;

  image(root, "skins/bigwhitebox.png", 290, 180, kBoxX, kBoxY);
  // The draw is used as 1 or 2, hence the minus one: a 2 picks index 1, "ARE YOU SURE ?".
  const int pick = rt().random().random(2);
  inktext(text(root, kHeadlines[pick - 1], 15, kBoxX, kBoxY - 60));
  inktext(text(root, "Quit " + c.title + " ?", 15, kBoxX, kBoxY - 28));
  auto& divider = root.add<pf::Line>(kBoxX - 125, kBoxY - 8, kBoxX + 125, kBoxY - 8);
  divider.strokeWidth = 1;
  divider.setStrokeColor(0.75f, 0.45f, 0.65f);

  const float barY = kBoxY + 45;
  struct Button {
    const char* caption;
    const char* id;
    float x, barWidth;
  };
  // Only the caption takes touches and carries the id that `ontouch` tests; the bar behind it is
  // decoration.
  for (const Button& b : {Button{"Quit Please", "OK", kBoxX - 65, 120}, Button{"NO", "CANCEL", kBoxX + 85, 60}}) {
    auto& bar = image(root, "skins/indent.png", b.barWidth, 30, b.x, barY);
    bar.alpha = 0.7f;
    bar.rotation = 180;
    auto& t = text(root, b.caption, 16, b.x, barY);
    inktext(t);
    control(t).id = b.id;
    touchable(t);
  }
}

void Exitdialog::out() {
  AppConfig& c = cfg();
  c.modaled = false;
  // The how-to pager sets `modaled` but no window name, so a name left here would make the main
  // menu's key handler take the pager for this box.
  c.modaledwindow.clear();
  free();
}

bool Exitdialog::ontouch(const pf::TouchEvent& e) {
  if (e.phase != pf::TouchPhase::Ended || !e.target) return true;
  game_.keysound().select();
  const std::string id = controlid(*e.target);
  if (id == "OK") {
    rt().system().exitApp();
  } else if (id == "CANCEL") {
    cfg().modaled = false;
    out();
  }
  return true;
}

}  // namespace game
