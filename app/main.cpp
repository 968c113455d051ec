#include "app/main.h"

#include "app/game.h"
#include "platform/testscene.h"

namespace game {

// Until the start-up is built: the platform's test scene.
void Main::main() { pf::buildTestScene(game_.runtime().stage()); }

}  // namespace game
