// A fixed scene that exercises every kind of display object; shown until the start-up exists.
#pragma once

#include "platform/display.h"

namespace pf {

// Builds the scene into a group: a rotated, scaled, tinted image in a nested group, a gradient
// rectangle, a rounded rectangle, a circle, a thick line, text and a sprite frame.
void buildTestScene(Group& into);

}  // namespace pf
