// The ad layer: the provider switch and the two ad policies the screens call, `Show` at every
// level start and `Prepare` on the menus and at a level's end.
#pragma once

#include <memory>
#include <string>

#include "platform/adnet.h"

namespace game {

class Game;
class Adlib;
struct AdKeys;

// `adprovider` of AppConfig.
namespace adprovider {
inline constexpr const char* off = "off";
inline constexpr const char* admob = "admob";
}  // namespace adprovider

class Xad {
 public:
  explicit Xad(Game& g);
  ~Xad();
  Xad(const Xad&) = delete;
  Xad& operator=(const Xad&) = delete;

  // Reads `adprovider`: "off" leaves every operation doing nothing; "admob" makes the network
  // and initialises the provider module.
  void init();
  // The level-start ad.
  void Show();
  // Readies the ads for the next level start.
  void Prepare();
  // Forwarded to the provider module.
  void LoadAndShow(const std::string& type);
  void LoadAd(const std::string& type);
  void ShowAd(const std::string& type);
  void HideBanner();
  // The network, or nullptr when none was made.
  pf::AdNetwork* ReturnAdProviderClient();

  const std::string& provider() const { return provider_; }
  // The house network when one was made (for scripts and tests).
  pf::HouseAdNetwork* network() { return plugin_.get(); }
  // The network's settings: its own once it is made, else the ones it will be made with.
  pf::HouseAdSettings& networkSettings() { return plugin_ ? plugin_->settings : settings_; }

 private:
  pf::HouseAdContent houseContent();

  Game& game_;
  std::string provider_;
  Adlib* module_ = nullptr;  // the provider module; nullptr: every operation does nothing
  AdKeys* keys_ = nullptr;   // the provider's key record
  std::unique_ptr<pf::HouseAdNetwork> plugin_;
  pf::HouseAdSettings settings_;
};

}  // namespace game
