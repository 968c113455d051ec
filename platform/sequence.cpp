/*
 * Plays steps on one object in turn: the wrapped completion of each transition starts the next and
 * keeps the shared chain alive, so a step that never completes ends it.
 */
#include "platform/sequence.h"

#include <memory>

#include "platform/runtime.h"

namespace pf {

namespace {

struct Chain {
  // Both are plain references, so the runtime and the group must outlive the chain's running
  // steps.
  Runtime& rt;
  TaskGroup& into;
  Ref<DisplayObject> obj;
  std::vector<SequenceStep> steps;
  std::function<void()> done;
};

void runstep(const std::shared_ptr<Chain>& c, std::size_t i) {
  DisplayObject* o = c->obj.get();
  if (!o) return;
  // True only for an empty list, where done runs before sequence returns; with two steps, the
  // completion of step 1 calls done itself and index 2 is never reached.
  if (i == c->steps.size()) {
    if (c->done) c->done();
    return;
  }
  Tween t = c->steps[i](*o);
  t.onComplete = [c, i, own = std::move(t.onComplete)] {
    if (own) own();
    // The last step has ended even when its own completion took the object away.
    if (i + 1 == c->steps.size()) {
      if (c->done) c->done();
      return;
    }
    runstep(c, i + 1);
  };
  c->into += c->rt.transitionTo(*o, std::move(t));
}

}  // namespace

void sequence(Runtime& rt, TaskGroup& into, DisplayObject& obj, std::vector<SequenceStep> steps,
              std::function<void()> done) {
  runstep(std::make_shared<Chain>(Chain{rt, into, Ref<DisplayObject>(obj), std::move(steps), std::move(done)}), 0);
}

void sequence(Runtime& rt, TaskGroup& into, DisplayObject& obj, std::vector<Tween> steps, std::function<void()> done) {
  std::vector<SequenceStep> made;
  made.reserve(steps.size());
  for (Tween& t : steps) made.push_back([t = std::move(t)](DisplayObject&) { return t; });
  sequence(rt, into, obj, std::move(made), std::move(done));
}

}  // namespace pf
