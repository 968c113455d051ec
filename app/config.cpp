/*
 * Chooses the frame rate and antialiasing by model name and passes just those two on to the
 * runtime.
 */
#include "app/config.h"

#include "app/gameconfig.h"
#include "platform/runtime.h"

namespace game::config {

bool knownmodel(const std::string& model) {
  for (const char* known : kKnownModels)
    if (model == known) return true;
  return false;
}

EngineConfig engineConfig(const std::string& model) {
  EngineConfig cfg;
  // Any other name, the empty one included, keeps the header's 60 frames and antialiasing.
  if (model == kLimitedModel) {
    cfg.fps = 30;
    cfg.antialias = false;
  }
  return cfg;
}

void apply(pf::Runtime& rt, const EngineConfig& cfg) {
  rt.setFps(cfg.fps);
  rt.setAntialias(cfg.antialias);
}

std::string packageId() { return maker::packageid; }

}  // namespace game::config
