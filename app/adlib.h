// The ad network wrapper: initialises the network, loads and shows ads by type, and keeps
// every type's state in AdKeys of AppConfig from the network's events.
#pragma once

#include <memory>
#include <string>

#include "platform/adnet.h"
#include "platform/task_group.h"

namespace game {

class Game;
struct AdKeys;

// The ad types as the network names them.
namespace adtype {
inline constexpr const char* banner = "banner";
inline constexpr const char* interstitial = "interstitial";
}  // namespace adtype

// The layer's and the types' states in AdKeys.
namespace adstate {
inline constexpr const char* notactive = "not-active";
inline constexpr const char* active = "active";
inline constexpr const char* closed = "closed";
inline constexpr const char* loading = "loading";
inline constexpr const char* loaded = "loaded";
inline constexpr const char* failed = "failed";
inline constexpr const char* visible = "visible";
}  // namespace adstate

// A type's state field and ad unit id in AdKeys; nullptr for a type that is not one of the five.
std::string* adtypestate(AdKeys& keys, const std::string& type);
const std::string* adunitid(const AdKeys& keys, const std::string& type);

class Adlib {
 public:
  static constexpr double kShowCheckMs = 2500;

  explicit Adlib(Game& g);
  ~Adlib();
  Adlib(const Adlib&) = delete;
  Adlib& operator=(const Adlib&) = delete;

  // Initialises the network unless the app id is empty.
  void init();
  // Asks the network to load a type that has an ad unit id; the state waits for the event.
  void LoadAd(const std::string& type);
  // Shows a "loaded" type: "visible".
  void ShowAd(const std::string& type);
  // Hides a "visible" banner: "closed".
  void HideBanner();
  // "loading", a load, and 2500 ms later the ad shown if it has loaded by then.
  void LoadAndShow(const std::string& type);
  // The network's events.
  void adListener(const pf::AdEvent& e);

  // Off: when on, each step is reported in an alert titled "Important".
  bool debug = false;

 private:
  AdKeys& keys();
  pf::AdNetwork* plugin();
  void report(const std::string& message);

  Game& game_;
  pf::TimerList timers_;
  bool started_ = false;  // the network has been initialised
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace game
