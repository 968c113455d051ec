// The warning beat of the level's countdowns: the Time left box at the clock's last seconds
// and a dynamite at its fuse's last ones swell and snap back at every tick.
#pragma once

#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/task_group.h"

namespace game {

// One beat: obj swells to 1.5 in 200 ms and snaps back. The beat still in `running` is cut
// short, and the new one starts from the object's own size; it goes into `tasks` and `running`.
void heartbeatpulse(pf::Runtime& rt, pf::TaskGroup& tasks, pf::DisplayObject& obj, pf::TaskRef& running);

}  // namespace game
