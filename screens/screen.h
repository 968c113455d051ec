// What every menu screen and dialog has in common: a root group made afresh on top of the
// stage, the lists of the transitions and timers it starts (and its work held apart from
// them), one key handler registered at most once, one touch handler for all its controls, and
// leaving by a slide whose end tears the screen down and then shows the next one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/task_group.h"
#include "platform/tween.h"

namespace game {

class Game;
class Gameconfig;
struct AppConfig;

class Screen {
 public:
  // The name a modal dialog gives its root group, so that a screen built over an open
  // dialog can bring the dialog back to the front.
  static constexpr const char* kModalRoot = "modaldialog";
  static constexpr float kGrow = 1.4f;       // a control while it is pressed
  static constexpr float kSmallGrow = 1.2f;  // where a screen names the smaller growth

  explicit Screen(Game& g, bool modal = false);
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Tears the screen down: the key handler goes, every listed transition and timer is
  // cancelled, the root group is cleaned away and a fresh, empty one is made on top of the
  // stage. Harmless when the screen is not showing.
  virtual void free();

  // The root group (nullptr before the first `show`).
  pf::Group* root() const { return root_.get(); }
  pf::TransitionList& transitions() { return transitions_; }
  pf::TimerList& timers() { return timers_; }
  bool haskeyhandler() const { return keyhandle_ != 0; }
  // The screen's one touch handler, as controls and the promotion tile take it.
  pf::TouchListener touchhandler();
  // What the key handler makes of a key: true when it handled it.
  bool key(const pf::KeyEvent& e) { return onkey(e); }

 protected:
  pf::Runtime& rt();
  Gameconfig& gc();
  AppConfig& cfg();
  // The root group, made when there is none yet.
  pf::Group& rootgroup();

  // Registers the key handler, removing an earlier registration first.
  void listenkeys();
  void unlistenkeys();
  virtual bool onkey(const pf::KeyEvent&) { return false; }
  // The back or the menu key coming up: the only key press the screens act on.
  static bool backormenuup(const pf::KeyEvent& e) {
    return (e.keyName == "back" || e.keyName == "menu") && e.phase == "up";
  }
  virtual bool ontouch(const pf::TouchEvent&) { return true; }
  // Gives a control the screen's touch handler.
  void touchable(pf::DisplayObject& obj);

  // Starts a transition and lists it.
  pf::TaskRef tween(pf::DisplayObject& obj, pf::Tween tw);
  // Holds work apart from the lists: the teardown leaves it alone, and it ends only when the
  // screen goes.
  pf::TaskRef apart(const pf::TaskRef& t) { return tasks_.add(t); }
  pf::TaskRef fadeto(pf::DisplayObject& obj, float alpha, double ms);
  pf::TaskRef slideto(pf::DisplayObject& obj, float x, double ms, std::function<void()> done = {});
  // Leaves the screen: obj slides to x; when it arrives the screen is freed and `next` runs.
  // `free` cancels a second slide started meanwhile, so the first one's action wins.
  void leave(pf::DisplayObject& obj, float x, double ms, std::function<void()> next);
  // The same, up or down: obj slides to y.
  void leavevertically(pf::DisplayObject& obj, float y, double ms, std::function<void()> next);

  // The press rule of the controls. "began": the control is brought to the front of its
  // group when asked, takes the touch focus and grows; "ended": the click (unless the
  // control acts silently), the focus released, the size back to 1, and true: the screen
  // acts. Any other phase gives false.
  bool pressed(const pf::TouchEvent& e, float grow, bool front = false, bool click = true);
  // A control's size while pressed (`grow` times its size at rest) and back at rest. At rest
  // a text narrowed to its room keeps that narrowing; every other control is at scale 1.
  void growto(pf::DisplayObject& o, float grow) const;
  void torest(pf::DisplayObject& o) const { growto(o, 1); }

  // The outward links. The connectivity probe runs first; without connectivity the native
  // alert "Notification" shows the link's message with the one button "OK". True when online.
  bool online(const std::string& message);
  // Opens a link once the probe answers, the fallback when the first cannot be opened.
  void openlink(const std::string& url, const std::string& fallback, const std::string& message);
  // The rating link: once the probe answers, the native rating popup when running as a Nook
  // app, else the rating link.
  void ratelink(const std::string& message);

  // A modal dialog left open under what this screen has just built comes to the front.
  void raisemodals();

  // Controls and texts. Texts are in the interface font, centred on (x, y).
  pf::Image& image(pf::Group& parent, const std::string& path, float w, float h, float x, float y);
  pf::Text& text(pf::Group& parent, const std::string& s, float size, float x, float y, bool embossed = false);
  // Narrows a text that is wider than the room it has, keeping its height; presses keep it so.
  void fitwidth(pf::Text& t, float room);
  // A text too wide for its room in its face takes the condensed face at the same size, and
  // then, if it is still too wide, the width fit.
  void fitnarrow(pf::Text& t, float room);

  Game& game_;

 private:
  void freshroot();
  // The texts that `fitwidth` narrowed, with their width scale at rest.
  struct Narrowed {
    pf::Ref<pf::DisplayObject> text;
    float xScale;
  };
  std::vector<Narrowed> narrowed_;
  bool modal_;
  pf::Ref<pf::Group> root_;
  // Everything timed that the screen starts, which ends when it goes; the teardown ends the
  // listed part.
  pf::TaskGroup tasks_;
  pf::TaskGroup listed_{tasks_};
  pf::TransitionList transitions_{listed_};
  pf::TimerList timers_{listed_};
  int keyhandle_ = 0;
};

}  // namespace game
