/*
 * Builds the screen where a mode is picked: a home button, one card per entry of kCards and
 * perhaps a promotion tile. show() creates them all, then starts a chain of tweens on each child,
 * in which the end of one step starts the next. Home and the cards store their action in exec; a
 * touch hands that action to leave() along with the slide out, and the back key leaves the same
 * way for the main screen.
 */
#include "screens/choosemain.h"

#include <tuple>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "app/xad.h"
#include "platform/random.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"
#include "screens/scanim.h"

namespace game {

namespace {

// The entrance: from three times the size, a few swings of size and tilt, then at rest.
enum class Turn { none, random, rest };
struct EntranceStep {
  float scale;
  double ms;
  Turn turn;
};
// The steps take 625 ms in all. The last has to end at scale 1 with Turn::rest, or the objects
// would stay resized or askew.
constexpr EntranceStep kEntrance[] = {
    {0.8f, 200, Turn::none}, {1.2f, 200, Turn::random}, {0.9f, 75, Turn::random},
    {1.1f, 100, Turn::random}, {1.0f, 50, Turn::rest},
};
constexpr int kEntranceSteps = static_cast<int>(std::size(kEntrance));

}  // namespace

// Cards count from 1, like the children of a group; any other index gives null.
pf::Group* Choosemain::card(int i) const {
  return i >= 1 && i <= static_cast<int>(cards_.size()) ? cards_[static_cast<std::size_t>(i - 1)].get() : nullptr;
}

void Choosemain::show() {
  game_.xad().Prepare();
  free();
  game_.scanim().pause();
  listenkeys();

  pf::Group& root = rootgroup();
  auto& home = image(root, "skins/homebtn2.png", 50, 50, 32, 32);
  control(home).id = "home";
  control(home).exec = [this] { game_.mainscreen().show(); };
  touchable(home);
  home_ = pf::Ref<pf::DisplayObject>(home);

  float y = kFirstCardY;
  for (std::size_t i = 0; i < kCards.size(); ++i, y += kCardPitch) {
    buildcard(root, kCards[i], y);
    // buildcard() adds the card to root as its last child, which is picked up here. The cast is
    // unchecked, so buildcard() must add nothing else to root after the card.
    cards_[i] = pf::Ref<pf::Group>(static_cast<pf::Group*>(root.child(root.numChildren())));
  }

  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose()) {
    // After the loop y is one pitch below the last card, so the tile sits half a pitch plus 40
    // below that card.
    if (pf::Group* tile = promotions.parseObj(root, kCardX, y - kCardPitch / 2 + 40, touchhandler()))
      tile->xScale = tile->yScale = 1;
  }

  // The entrances run over a copy of the child list, taken once home, cards and tile are all in,
  // so each of them gets one.
  std::vector<pf::DisplayObject*> children;
  for (auto& c : root.children()) children.push_back(c.get());
  for (pf::DisplayObject* c : children) entrance(*c);
  raisemodals();
}

void Choosemain::buildcard(pf::Group& root, const ModeCard& c, float y) {
  pf::Random& random = rt().random();
  pf::Group& card = root.add<pf::Group>();
  card.x = kCardX;
  card.y = y;
  // The difference of two draws lets a card lean to either side; entrance() takes this tilt as the
  // one to come back to.
  card.rotation = static_cast<float>(random.random(5) - random.random(5));
  control(card).id = "levelchoose";
  // The action keeps its own copy of the mode name, as it runs long after this call.
  const std::string mode = c.mode;
  control(card).exec = [this, mode] { game_.levelchoose().show(mode, 1, "right"); };
  image(card, "skins/bigwhitebox.png", 200, 60, 0, 0);
  image(card, c.icon, 40, 40, -70, 0);
  // The texts share the room right of the icon, clear of it and of the card's rim.
  constexpr float kTextX = 21, kTextRoom = 124;
  // This y is measured from the card's centre and hides the parameter y. A text 124 wide centred
  // on 21 spans -41 to 83, while the icon ends at -50 and the box at 100.
  for (auto [s, size, y] : {std::tuple{c.title, 14.0f, -9.0f}, std::tuple{c.subtitle, 9.0f, 11.0f}}) {
    pf::Text& t = text(card, s, size, kTextX, y, true);
    inktext(t);
    fitnarrow(t, kTextRoom);
  }
  touchable(card);
}

void Choosemain::entrance(pf::DisplayObject& obj) {
  obj.xScale = obj.yScale = 3;
  entrancestep(pf::Ref<pf::DisplayObject>(obj), obj.rotation, 0);
}

// Each step turns from the tilt the object has when the step starts.
void Choosemain::entrancestep(pf::Ref<pf::DisplayObject> obj, float rest, int i) {
  // An empty reference ends the chain, as does running out of steps.
  if (!obj || i >= kEntranceSteps) return;
  const EntranceStep& s = kEntrance[i];
  pf::Tween tw;
  tw.xScale = tw.yScale = s.scale;
  tw.time = s.ms;
  pf::Random& random = rt().random();
  // Random swings build on one another, so the tilt can drift; the rest step then goes back to the
  // exact starting tilt. With Turn::none the rotation stays unset and the tween leaves it alone.
  if (s.turn == Turn::random) tw.rotation = obj->rotation + static_cast<float>(random.random(10) - random.random(10));
  if (s.turn == Turn::rest) tw.rotation = rest;
  // onComplete doesn't run for a cancelled tween, so cancelling one step also stops the steps
  // after it.
  tw.onComplete = [this, obj, rest, i] { entrancestep(obj, rest, i + 1); };
  tween(*obj, std::move(tw));
}

bool Choosemain::ontouch(const pf::TouchEvent& e) {
  if (!pressed(e, kSmallGrow, true)) return true;
  pf::DisplayObject& o = *e.target;
  const std::string id = controlid(o);
  if (id == "levelchoose" || id == "home") {
    // The action is passed on to leave() instead of being run here, unlike the promotion controls
    // below, which act at once.
    if (root()) leave(*root(), -480, kLeaveMs, execof(o));
  } else if (promotecontrol::is(id)) {
    if (id == promotecontrol::tile) o.toBack();
    runexec(o);
  }
  return true;
}

bool Choosemain::onkey(const pf::KeyEvent& e) {
  if (!backormenuup(e)) return false;
  if (root()) leave(*root(), -480, kLeaveMs, [this] { game_.mainscreen().show(); });
  return true;
}

}  // namespace game
