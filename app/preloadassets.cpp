/*
 * Builds a list of image paths, partly from name patterns, and adds each as an image to one group
 * on the stage. The kept reference to that group also marks the work as done.
 */
#include "app/preloadassets.h"

#include <string>
#include <vector>

#include "app/game.h"
#include "platform/runtime.h"

namespace game {

namespace {

std::vector<std::string> warmupImages() {
  std::vector<std::string> out{"movingimg/boneframe.png"};
  // Six letters with three suffixes give 18 paths; for 'a' they are candya.png, candya1.png and
  // candya2.png. The loop relies on the letters a to f having consecutive codes.
  for (char c = 'a'; c <= 'f'; ++c)
    for (const char* suffix : {"", "1", "2"}) out.push_back(std::string("movingimg/candy") + c + suffix + ".png");
  for (char c = 'a'; c <= 'f'; ++c) out.push_back(std::string("movingimg/candy") + c + "m.png");
  for (const char* p : {"movingimg/jelly2.png", "movingimg/jelly.png", "movingimg/twirl2.png", "movingimg/ing.png",
                        "effects/colored_stars.png", "effects/snow.png", "movingimg/icing.png", "movingimg/net2.png",
                        "effects/smoke.png", "effects/berry.png", "movingimg/parrotshadow.png",
                        "movingimg/parrotface4.png", "movingimg/worm4.png", "movingimg/worm3.png",
                        "movingimg/worm2.png", "movingimg/worm1.png", "movingimg/pestbubbles.png",
                        "movingimg/pestwing.png", "movingimg/pestframe2.png", "movingimg/dynamite2.png",
                        "movingimg/key.png", "movingimg/key2.png", "movingimg/keyhole.png", "movingimg/orb.png",
                        "movingimg/orbbubble.png", "movingimg/orb2.png", "movingimg/jelly.png", "effects/ball.png",
                        "effects/rays.png"})
    out.push_back(p);
  return out;
}

}  // namespace

void Preloadassets::spawnall() {
  if (group_) return;
  pf::Group& g = game_.runtime().stage().add<pf::Group>();
  g.alpha = 0.01f;
  for (const std::string& path : warmupImages()) g.add<pf::Image>(path, 1, 1);
  // Stored only after the images are in; from then on `spawnall` returns at its first line.
  group_ = pf::Ref<pf::Group>(g);
}

}  // namespace game
