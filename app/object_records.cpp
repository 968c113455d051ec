/*
 * Reads and changes the records held on display objects by two routes: a `CandyPiece` carries the
 * button flag and the timer in its own fields, while other objects use an attached record. Pure
 * lookups never attach one.
 */
#include "app/object_records.h"

#include "level/play/pieces.h"

namespace game {

const std::string& controlid(const pf::DisplayObject& o) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  const Control* c = findcontrol(o);
  return c ? c->id : none;
}

ActionObject execof(const pf::DisplayObject& o) {
  const Control* c = findcontrol(o);
  return c ? c->exec : ActionObject{};
}

void runexec(const pf::DisplayObject& o) {
  if (ActionObject run = execof(o)) run();
}

bool hasbutton(const pf::DisplayObject& o) {
  if (const auto* piece = pf::objectas<CandyPiece>(&o)) return piece->hasbutton;
  const Control* c = findcontrol(o);
  return c && c->hasbutton;
}

// Turning the flag off makes no new record: an object without one already reads as false.
void sethasbutton(pf::DisplayObject& o, bool on) {
  if (auto* piece = pf::objectas<CandyPiece>(&o)) {
    piece->hasbutton = on;
  } else if (Control* c = on ? &control(o) : findcontrol(o)) {
    c->hasbutton = on;
  }
}

pf::TaskRef& lightuptimer(pf::DisplayObject& holder) {
  if (auto* piece = pf::objectas<CandyPiece>(&holder)) return piece->lightuptimer;
  return holder.attach<IdleMotion>().lightuptimer;
}

pf::TaskRef* findlightuptimer(pf::DisplayObject& holder) {
  if (auto* piece = pf::objectas<CandyPiece>(&holder)) return &piece->lightuptimer;
  IdleMotion* motion = holder.attached<IdleMotion>();
  return motion ? &motion->lightuptimer : nullptr;
}

}  // namespace game
