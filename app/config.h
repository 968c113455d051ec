// The engine configuration and the build metadata, fixed when the app starts.
#pragma once

#include <string>

namespace pf {
class Runtime;
}

namespace game::config {

struct EngineConfig {
  int contentWidth = 320;
  int contentHeight = 480;
  std::string scale = "Letterbox";
  int fps = 60;
  bool antialias = true;
  std::string imageSuffix = "@2x";  // used from 2 device pixels per content unit on
  float imageSuffixScale = 2;
  bool legacyColorRange = false;  // colours run from 0 to 1
  bool usageAnalytics = false;
};

// The model whose frame rate and antialiasing are lowered (the same as AppConfig's `limitedanim`).
inline constexpr const char* kLimitedModel = "BNRV200";

// The models the game treats apart (compared exactly, letter case included); every other
// model plays as an ordinary one.
inline constexpr const char* kKnownModels[] = {kLimitedModel};
bool knownmodel(const std::string& model);

// The configuration for a device model (compared exactly, letter case included).
EngineConfig engineConfig(const std::string& model);
// Gives the runtime the configuration's frame rate and antialiasing.
void apply(pf::Runtime& rt, const EngineConfig& cfg);

// Build metadata.
inline constexpr const char* kAppName = "Pirrowen 2";
inline constexpr const char* kAppVersion = "5.0.0";
inline constexpr const char* kBuildMode = "release";
inline constexpr const char* kBuildNumber = "2024.3708";
inline constexpr const char* kEngineBuild = kBuildNumber;
// The maker's reverse domain followed by the product word.
std::string packageId();

}  // namespace game::config
