// The warning beat of the level's countdowns.
#include "level/fx/heartbeat.h"

#include "platform/tween.h"

namespace game {

void heartbeatpulse(pf::Runtime& rt, pf::TaskGroup& tasks, pf::DisplayObject& obj, pf::TaskRef& running) {
  // The old beat is cancelled before the scale is reset, so it can no longer write a swollen size
  // over the 1.
  running.cancel();
  obj.xScale = obj.yScale = 1;
  pf::Ref<pf::DisplayObject> ref(obj);
  pf::Tween grow;
  grow.time = 200;
  grow.xScale = grow.yScale = 1.5f;
  // The object may go during the 200 ms.
  grow.onComplete = [ref] {
    if (pf::DisplayObject* o = ref.get()) o->xScale = o->yScale = 1;
  };
  running = tasks.add(rt.transitionTo(obj, grow));
}

}  // namespace game
