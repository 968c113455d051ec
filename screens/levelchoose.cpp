/*
 * Shows one page of a mode's levels in two groups: the panel and its tiles slide, while the
 * arrows, dots and home button stay in place. `show` rebuilds both groups from the level stats. A
 * tap on a tile, an arrow or home, like the back key, goes through `slideout`, which moves the
 * panel away, frees the screen and then runs the next step, such as another `show` or the start of
 * a level. `gate_` drops touches from the start of a slide-out until that step.
 */
#include "screens/levelchoose.h"

#include <algorithm>
#include <utility>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "level/play/level.h"
#include "screens/choosemain.h"
#include "screens/mainscreen.h"

namespace game {

namespace {

constexpr float kPanelX = 165, kPanelY = 185;  // in the sliding group, which rests 5 to the left
constexpr float kDotsY = 390, kDotPitch = 15, kDotRadius = 5;
constexpr float kLeftArrowX = 45, kRightArrowX = 275;

}  // namespace

std::string Levelchoose::title(const std::string& mode) {
  static constexpr std::pair<const char*, const char*> kTitles[] = {
      {"1", "RELAXED"}, {"2", "EASY"}, {"3", "MEDIUM"}, {"4", "HARD"}, {"5", "EXPERT"}};
  for (const auto& [id, name] : kTitles)
    if (mode == id) return name;
  return "";
}

void Levelchoose::free() {
  Screen::free();
  // A new empty group replaces the old one on every call, so `show` can use `fixed_` right after
  // `free` without a null check.
  if (fixed_) gc().groupClean(*fixed_);
  fixed_ = pf::Ref<pf::Group>(rt().stage().add<pf::Group>());
}

ChoiceButton* Levelchoose::tile(int n) const {
  if (!root()) return nullptr;
  for (auto& c : root()->children()) {
    // The group also holds the panel image and the texts, which the cast skips. Locked tiles are
    // found too; a level on another page gives nullptr.
    auto* b = dynamic_cast<ChoiceButton*>(c.get());
    if (b && b->type == "level" && b->number == n) return b;
  }
  return nullptr;
}

void Levelchoose::show(const std::string& mode, int page, const std::string& direction) {
  page = std::clamp(page, 1, kPages);
  free();
  listenkeys();
  pf::Group& sliding = rootgroup();
  pf::Group& fixed = *fixed_;

  image(sliding, "skins/menubacklevel.png", 310, 340, kPanelX, kPanelY);
  inktext(text(sliding, title(mode), 23, kPanelX, 38, true));
  inktext(text(sliding, "Choose level box.", 17, kPanelX, 62));
  buildgrid(sliding, mode, page);
  buildrow(fixed, mode, page);

  // The group starts one content width off to the side and comes to rest at -5, which puts the
  // panel's centre of 165 at 160.
  sliding.x = direction == "right" ? pf::Runtime::kContentWidth : -pf::Runtime::kContentWidth;
  slideto(sliding, kRestX, kSlideMs);

  auto& home = fixed.add<ChoiceButton>("skins/homebtn.png", 50, 50);
  home.x = pf::Runtime::kContentWidth / 2;
  home.y = kRowY;
  home.type = "home";
  touchable(home);
  gate_ = true;

  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose()) {
    if (pf::Group* promo = promotions.parseObj(sliding, kPanelX, 430, touchhandler()))
      gc().popdot(transitions(), *promo);
  }
  raisemodals();
}

void Levelchoose::buildgrid(pf::Group& sliding, const std::string& mode, int page) {
  const LevelMenuStats& stats = gc().getGamelevels();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Page 2, row 2, column 3 is level 20 + 5 + 3 = 28, drawn at x 54 + 110 = 164 and y 103 + 55
      // = 158.
      const int n = levelat(page, column, row);
      const float x = kGridX + kPitch * static_cast<float>(column - 1);
      const float y = kGridY + kPitch * static_cast<float>(row - 1);
      // A level without a readable entry reads as locked.
      const LevelStat stat = stats.stat(mode, n);
      const bool unlocked = stat.unlocked == flag::T;
      auto& t = sliding.add<ChoiceButton>(unlocked ? "skins/tunlocked2.png" : "skins/tlocked.png", 53, 53);
      t.x = x;
      t.y = y;
      t.type = "level";
      control(t).id = std::to_string(n);
      t.number = n;
      t.levelmode = mode;
      text(sliding, unlocked ? std::to_string(n) : "", 20, x, y - 5);
      if (unlocked && stat.score > 0) text(sliding, gc().comma_value(static_cast<double>(stat.score)), 10, x, y + 14);
      if (unlocked) touchable(t);
    }
  }
}

void Levelchoose::buildrow(pf::Group& fixed, const std::string& mode, int page) {
  struct Arrow {
    bool shown;
    const char* image;
    const char* kind;
    int to;
    float x;
  };
  for (const Arrow& a : {Arrow{page > 1, "skins/homebtn2.png", "left", page - 1, kLeftArrowX},
                         Arrow{page < kPages, "skins/rightarrow.png", "right", page + 1, kRightArrowX}}) {
    if (!a.shown) continue;
    auto& b = fixed.add<ChoiceButton>(a.image, 50, 50);
    b.x = a.x;
    b.y = kRowY;
    b.type = "arrow";
    b.kind = a.kind;
    b.number = a.to;
    control(b).id = std::to_string(a.to);
    b.levelmode = mode;
    touchable(b);
  }
  const float cx = pf::Runtime::kContentWidth / 2;
  for (int i = 1; i <= kPages; ++i) {
    auto& dot = fixed.add<pf::Circle>(kDotRadius);
    // The `i - 2` centres exactly three dots, at -15, 0 and 15 from the middle, so it has to
    // change along with `kPages`.
    dot.x = cx + kDotPitch * static_cast<float>(i - 2);
    dot.y = kDotsY;
    if (i <= page)
      dot.setFillColor(0.9f, 0.1f, 0.15f);
    else
      dot.setFillColor(1, 1, 1);
  }
  text(fixed, std::to_string(page), 18, cx + kDotPitch * static_cast<float>(page - 2), kDotsY - 18);
}

void Levelchoose::slideout(const std::string& direction, std::function<void()> action) {
  gate_ = false;
  if (!root()) return;
  // The old page leaves in the direction the new one travels: "left" sends it off to the right,
  // and `show` with "left" then brings the next page in from the left.
  const float x = direction == "left" ? pf::Runtime::kContentWidth : -pf::Runtime::kContentWidth;
  slideto(*root(), x, kSlideMs, [this, action = std::move(action)] {
    // Freeing comes before the action because an arrow's action is `show` on this same object,
    // whose new page would otherwise be wiped.
    free();
    if (action) action();
    gate_ = true;
  });
}

bool Levelchoose::ontouch(const pf::TouchEvent& e) {
  if (!gate_ || !e.target) return true;
  pf::DisplayObject& o = *e.target;
  // Tested before the cast, which would drop a promotion control that is not a ChoiceButton.
  if (promotecontrol::is(controlid(o))) {
    if (pressed(e, kSmallGrow)) runexec(o);
    return true;
  }
  auto* b = dynamic_cast<ChoiceButton*>(&o);
  if (!b) return true;
  const bool tile = b->type == "level";
  if (!pressed(e, tile ? 1.0f : kSmallGrow)) return true;
  if (tile) {
    // Copied out of the button and captured by value, because `slideout` frees the screen before
    // the action runs.
    const std::string mode = b->levelmode;
    const int n = b->number;
    slideout("left", [this, mode, n] { game_.level().jumpstart(mode, n); });
  } else if (b->type == "arrow") {
    const std::string mode = b->levelmode, kind = b->kind;
    const int to = b->number;
    slideout(kind, [this, mode, to, kind] { show(mode, to, kind); });
  } else if (b->type == "home") {
    slideout("left", [this] { game_.mainscreen().show(); });
  }
  return true;
}

bool Levelchoose::onkey(const pf::KeyEvent& e) {
  if (!backormenuup(e)) return false;
  game_.keysound().select();
  slideout("left", [this] { game_.choosemain().show(); });
  return true;
}

}  // namespace game
