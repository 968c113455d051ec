// The ad network: what the game asks of one, and our own small house network behind it.
//
// The desktop has no ad network to call, so the house network serves ads of its own: an
// interstitial that is a full-screen card above everything, and a banner strip 320 by 50 at
// the bottom of the content area. What they show is handed in by the caller.
//
// Events ("init", "loaded", "failed", "closed", "clicked", each with the ad type) always
// arrive on the event loop, in a frame after the call or the touch that caused them, never
// inside a call to the network.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/task_group.h"

namespace pf {

class Runtime;

struct AdEvent {
  std::string phase;  // "init", "loaded", "failed", "closed", "clicked"
  std::string type;   // "banner", "interstitial"...; "" for "init"
};
using AdListener = std::function<void(const AdEvent&)>;

// The operations an ad network offers.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual void init(AdListener listener, const std::string& appId, bool testMode) = 0;
  virtual void load(const std::string& type, const std::string& adUnitId) = 0;
  virtual bool isLoaded(const std::string& type) const = 0;
  virtual void show(const std::string& type) = 0;
  virtual void hide() = 0;  // hides the banner
};

// How the house network behaves; tests and scripts change it at any time.
struct HouseAdSettings {
  double initDelayMs = 300;  // from `init` to the "init" event
  double loadDelayMs = 500;  // from `load` to "loaded" (or "failed")
  bool fill = true;          // false: every load ends "failed" (no ad to serve)
  std::set<std::string> failing;  // types whose loads end "failed"
};

// What the house ads show: the caller's own art and words.
struct HouseAdContent {
  std::string backdrop;   // full-screen picture of the card
  std::string logo;       // the card's title picture
  std::string art;        // the card's main picture
  std::string close;      // the card's close control (30 by 30)
  std::string strip;      // the banner's background
  std::vector<std::string> icons;  // small pictures along the banner
  std::string font;
  std::string headline;   // the card's text
  std::string tagline;    // the banner's text
};

// One call made to the house network, as it keeps them.
struct AdCall {
  std::string op;    // "init", "load", "isLoaded", "show", "hide"
  std::string type;  // ad type; the app id for "init"
  std::string id;    // ad unit id for "load"; "test" for a test-mode "init"
};

class HouseAdNetwork : public AdNetwork {
 public:
  static constexpr float kBannerWidth = 320;
  static constexpr float kBannerHeight = 50;
  static constexpr float kCloseSize = 30;

  HouseAdNetwork(Runtime& rt, HouseAdContent content, HouseAdSettings settings = {});
  ~HouseAdNetwork() override;
  HouseAdNetwork(const HouseAdNetwork&) = delete;
  HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

  void init(AdListener listener, const std::string& appId, bool testMode) override;
  // A load before the "init" event ends "failed", as does a type the network does not serve.
  void load(const std::string& type, const std::string& adUnitId) override;
  bool isLoaded(const std::string& type) const override;
  // Shows a loaded "interstitial" or "banner"; anything else, or a type not loaded, does nothing.
  void show(const std::string& type) override;
  void hide() override;

  HouseAdSettings settings;

  // What the network holds now.
  bool initialised() const { return initialised_; }
  bool testMode() const { return testMode_; }
  const std::set<std::string>& loaded() const { return loaded_; }
  int pendingLoads() const { return pendingLoads_; }
  // The card while it shows, its close control, the banner strip while it shows.
  Group* card() const { return card_.get(); }
  DisplayObject* closeControl() const { return close_.get(); }
  Group* banner() const { return banner_.get(); }
  const std::vector<AdCall>& calls() const { return calls_; }

 private:
  void deliver(AdEvent e, double delayMs);
  Group& layer();
  void raiseLayer();
  void dropLayerIfEmpty();
  void buildCard();
  void buildBanner();
  void closeCard();
  bool onCardTouch(const TouchEvent& e);
  bool onCloseTouch(const TouchEvent& e);
  bool onBannerTouch(const TouchEvent& e);

  Runtime& rt_;
  HouseAdContent content_;
  AdListener listener_;
  bool initialised_ = false;
  bool initialising_ = false;
  bool testMode_ = false;
  std::set<std::string> loaded_;
  int pendingLoads_ = 0;
  mutable std::vector<AdCall> calls_;  // asking whether a type is loaded is a call too
  TimerList timers_;
  Ref<Group> layer_, card_, banner_;
  Ref<DisplayObject> close_;
  int frameListener_ = 0;
  int keyGrab_ = 0;  // the runtime's key grab while the card shows
  // Timers and touch listeners outlive nothing: they check this before touching the network.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace pf
