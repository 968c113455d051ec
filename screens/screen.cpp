/*
 * Carries a screen from its first root group to its teardown. Content hangs under the root, keys
 * and touches come back through the virtual onkey and ontouch, and whatever tween starts is listed
 * so that free can cancel it. Leaving runs as a transition whose completion calls free and then
 * the next action. Because free replaces the root, a reference to the old group must not be kept
 * across it.
 */
#include "screens/screen.h"

#include <vector>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "platform/system.h"

namespace game {

Screen::Screen(Game& g, bool modal) : game_(g), modal_(modal) {}

// The game is going: nothing of the screen may call back into it (its timed work ends with
// its task group).
Screen::~Screen() {
  unlistenkeys();
  if (root_) root_->removeSelf();
}

pf::Runtime& Screen::rt() { return game_.runtime(); }
Gameconfig& Screen::gc() { return game_.gameconfig(); }
AppConfig& Screen::cfg() { return game_.gameconfig().getAppConfig(); }

pf::Group& Screen::rootgroup() {
  if (!root_) freshroot();
  return *root_;
}

void Screen::freshroot() {
  pf::Group& g = rt().stage().add<pf::Group>();
  if (modal_) g.name = kModalRoot;
  root_ = pf::Ref<pf::Group>(g);
}

// Cancelling comes before the cleaning, so no listed transition is still moving an object of the
// old root. The narrowed texts are forgotten with it. Work held by apart is not in listed_ and
// runs on.
void Screen::free() {
  unlistenkeys();
  listed_.cancelAll();
  if (root_) gc().groupClean(*root_);
  narrowed_.clear();
  freshroot();
}

void Screen::listenkeys() {
  unlistenkeys();
  keyhandle_ = rt().addKeyListener([this](const pf::KeyEvent& e) { return onkey(e); });
}

void Screen::unlistenkeys() {
  if (keyhandle_ == 0) return;
  rt().removeKeyListener(keyhandle_);
  keyhandle_ = 0;
}

pf::TouchListener Screen::touchhandler() {
  return [this](const pf::TouchEvent& e) { return ontouch(e); };
}

void Screen::touchable(pf::DisplayObject& obj) { obj.touch = touchhandler(); }

pf::TaskRef Screen::tween(pf::DisplayObject& obj, pf::Tween tw) {
  pf::TaskRef t = rt().transitionTo(obj, std::move(tw));
  transitions_.add(t);
  return t;
}

pf::TaskRef Screen::fadeto(pf::DisplayObject& obj, float alpha, double ms) {
  pf::Tween tw;
  tw.alpha = alpha;
  tw.time = ms;
  return tween(obj, std::move(tw));
}

pf::TaskRef Screen::slideto(pf::DisplayObject& obj, float x, double ms, std::function<void()> done) {
  pf::Tween tw;
  tw.x = x;
  tw.time = ms;
  tw.onComplete = std::move(done);
  return tween(obj, std::move(tw));
}

void Screen::leave(pf::DisplayObject& obj, float x, double ms, std::function<void()> next) {
  // free has to run before next: if next showed this same screen again, a later free would wipe
  // out what it had just built.
  slideto(obj, x, ms, [this, next = std::move(next)] {
    free();
    if (next) next();
  });
}

void Screen::leavevertically(pf::DisplayObject& obj, float y, double ms, std::function<void()> next) {
  pf::Tween tw;
  tw.y = y;
  tw.time = ms;
  tw.onComplete = [this, next = std::move(next)] {
    free();
    if (next) next();
  };
  tween(obj, std::move(tw));
}

bool Screen::pressed(const pf::TouchEvent& e, float grow, bool front, bool click) {
  pf::DisplayObject* o = e.target;
  if (!o) return false;
  switch (e.phase) {
    case pf::TouchPhase::Began:
      if (front) o->toFront();
      // The focus ties this touch id to the control, so the end of the touch comes back here to
      // undo the growth even if the finger has slid off.
      rt().setFocus(o, e.id);
      growto(*o, grow);
      return false;
    case pf::TouchPhase::Ended:
      if (click) game_.keysound().select();
      rt().setFocus(nullptr, e.id);
      torest(*o);
      return true;
    case pf::TouchPhase::Cancelled:
      rt().setFocus(nullptr, e.id);
      torest(*o);
      return false;
    case pf::TouchPhase::Moved:
      return false;
  }
  return false;
}

bool Screen::online(const std::string& message) { return gc().online(message); }

void Screen::openlink(const std::string& url, const std::string& fallback, const std::string& message) {
  if (!online(message)) return;
  pf::System& sys = rt().system();
  if (!sys.openURL(url) && !fallback.empty()) sys.openURL(fallback);
}

void Screen::ratelink(const std::string& message) {
  if (!online(message)) return;
  const AppConfig& c = cfg();
  pf::System& sys = rt().system();
  if (c.runningasNook == flag::T)
    sys.showStorePopup("rateApp", c.options.ids(), c.options.supportedAndroidStores);
  else
    sys.openURL(c.rateurl);
}

void Screen::raisemodals() {
  // The dialogs are gathered first because toFront reorders the very children being walked. They
  // are raised in stage order, so of two open dialogs the upper one stays on top. An empty root is
  // passed over: a closed modal screen keeps one under the same name.
  std::vector<pf::DisplayObject*> open;
  for (auto& c : rt().stage().children())
    if (c->isGroup() && c->name == kModalRoot && static_cast<pf::Group&>(*c).numChildren() > 0) open.push_back(c.get());
  for (pf::DisplayObject* d : open) d->toFront();
}

pf::Image& Screen::image(pf::Group& parent, const std::string& path, float w, float h, float x, float y) {
  auto& img = parent.add<pf::Image>(path, w, h);
  img.x = x;
  img.y = y;
  return img;
}

pf::Text& Screen::text(pf::Group& parent, const std::string& s, float size, float x, float y, bool embossed) {
  auto& t = parent.add<pf::Text>(s, gc().font(fontlist::text), size);
  t.x = x;
  t.y = y;
  t.embossed = embossed;
  return t;
}

// A text 200 wide in a room of 160 rests at a width scale of 0.8; pressed with 1.4 it gets 1.12 in
// width and 1.4 in height, and torest brings back 0.8 and 1.
void Screen::growto(pf::DisplayObject& o, float grow) const {
  float rest = 1;
  for (const Narrowed& n : narrowed_)
    if (n.text == &o) rest = n.xScale;
  o.xScale = grow * rest;
  o.yScale = grow;
}

void Screen::fitwidth(pf::Text& t, float room) {
  const float w = rt().measureText(t).x;
  if (w > room && w > 0) {
    t.xScale = room / w;
    narrowed_.push_back({pf::Ref<pf::DisplayObject>(t), t.xScale});
  }
}

void Screen::fitnarrow(pf::Text& t, float room) {
  // fitwidth measures again, so the narrowing is worked out for the face just set.
  if (rt().measureText(t).x > room) t.font = gc().font(fontlist::promotion);
  fitwidth(t, room);
}

}  // namespace game
