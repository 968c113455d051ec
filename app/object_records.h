// The records the game keeps on display objects that are not of its own types: a control's
// id, kind, action and flags, an idle motion's timer on its holder, and an object's resting
// place, which the drop-in and the panels' slide-outs read.
#pragma once

#include <functional>
#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

// Run when a callee's work ends (a control's `exec` serves as well).
using ActionObject = std::function<void()>;

// What a control of a screen or a panel is and does, kept on the display object that is the
// control. The screens' and panels' touch handlers act by it, and their teardowns and
// `groupClean` read its flags.
struct Control {
  std::string id;           // which control it is ("settings", "restart", "promote"...)
  std::string type;         // the kind of control, where a screen acts on a kind ("menu")
  ActionObject exec;        // what the control does once its press or slide-out has played
  bool hasbutton = false;   // the level's touch handler is on it
  bool isbutton = false;    // an end-panel button, whose handler the level's teardown detaches
  bool isBitmapText = false;  // bitmap-font text, released with its object
};

// The control record of an object: `control` makes one on first use, `findcontrol` only
// looks and gives nullptr when the object is no control.
inline Control& control(pf::DisplayObject& o) { return o.attach<Control>(); }
inline Control* findcontrol(pf::DisplayObject& o) { return o.attached<Control>(); }
inline const Control* findcontrol(const pf::DisplayObject& o) { return o.attached<Control>(); }
// The id of a control; "" for any other object.
const std::string& controlid(const pf::DisplayObject& o);
// A copy of a control's `exec` (empty for any other object), and running it when there is
// one: the action may remove its own control.
ActionObject execof(const pf::DisplayObject& o);
void runexec(const pf::DisplayObject& o);

// Whether the level's touch handler is on an object: a piece's own flag, a control's.
bool hasbutton(const pf::DisplayObject& o);
void sethasbutton(pf::DisplayObject& o, bool on);

// The repeating timer of the idle motion that an object holds (a piece keeps its own): the
// level's teardown and `groupClean` end it with its holder.
struct IdleMotion {
  pf::TaskRef lightuptimer;
};

// The timer of the idle motion that an object holds: a piece's own, any other object's
// `IdleMotion` (`lightuptimer` makes one on first use, `findlightuptimer` only looks and
// gives nullptr when there is none).
pf::TaskRef& lightuptimer(pf::DisplayObject& holder);
pf::TaskRef* findlightuptimer(pf::DisplayObject& holder);

// Where an object comes to rest: `popdown` drops it there, and the level's objective panel
// and board container leave from there.
struct RestingPlace {
  float origy = 0;
};

}  // namespace game
