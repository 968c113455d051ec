/*
 * Starts the ad network and moves each ad type through its states. init() has to come first: until
 * it sets started_, plugin() gives null and no load, show or hide reaches the network. Events come
 * back through adListener, which writes their phase into the type's state string in AdKeys, and
 * ShowAd and HideBanner read that string to decide whether to act. LoadAndShow joins the two
 * halves with one delayed check.
 */
#include "app/adlib.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/xad.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace game {

namespace {

// Each ad type's state field and ad unit id in AdKeys.
struct AdTypeFields {
  const char* type;
  std::string AdKeys::*state;
  std::string AdKeys::*unit;
};
const AdTypeFields kAdTypes[] = {
    {adtype::banner, &AdKeys::banner_state, &AdKeys::banner_id},
    {adtype::interstitial, &AdKeys::interstitial_state, &AdKeys::interstitial_id},
    {"rewardedVideo", &AdKeys::rewardedVideo_state, &AdKeys::rewardedVideo_id},
    {"rewardedInterstitial", &AdKeys::rewardedInterstitial_state, &AdKeys::rewardedInterstitial_id},
    {"appOpen", &AdKeys::appOpen_state, &AdKeys::appOpen_id},
};

// The match is exact, letter case included. The result points into the static table, so it stays
// valid; null for an unlisted type is what lets the callers ignore it.
const AdTypeFields* fields(const std::string& type) {
  for (const AdTypeFields& f : kAdTypes)
    if (type == f.type) return &f;
  return nullptr;
}

}  // namespace

// The table holds member pointers, applied here to the caller's own AdKeys: "banner" gives the
// address of k.banner_state, and writing through it changes k.
std::string* adtypestate(AdKeys& k, const std::string& type) {
  const AdTypeFields* f = fields(type);
  return f ? &(k.*(f->state)) : nullptr;
}

const std::string* adunitid(const AdKeys& k, const std::string& type) {
  const AdTypeFields* f = fields(type);
  return f ? &(k.*(f->unit)) : nullptr;
}

Adlib::Adlib(Game& g) : game_(g) {}

Adlib::~Adlib() {
  // Expires the weak copies held by the network's callback and the delayed check, so one that
  // still fires after this returns before it touches the object.
  alive_.reset();
  timers_.cancelAll();
}

AdKeys& Adlib::keys() { return game_.gameconfig().getAppConfig().adkeys; }

// The network once it has been initialised: without an app id it hears nothing at all.
pf::AdNetwork* Adlib::plugin() { return started_ ? game_.xad().ReturnAdProviderClient() : nullptr; }

void Adlib::report(const std::string& message) {
  if (debug) game_.runtime().system().showAlert("Important", message, {"ok"});
}

void Adlib::init() {
  AdKeys& k = keys();
  if (k.appid.empty()) {
    // LoadAndShow returns early on this state, and started_ stays false, which stops the other
    // calls.
    k.state = adstate::notactive;
    report("no app id: ads stay off");
    return;
  }
  pf::AdNetwork* net = game_.xad().ReturnAdProviderClient();
  if (!net) return;
  started_ = true;
  std::weak_ptr<char> alive = alive_;
  net->init([this, alive](const pf::AdEvent& e) {
    if (!alive.expired()) adListener(e);
  }, k.appid, k.testmode);
  report("initialising the ad network");
}

void Adlib::adListener(const pf::AdEvent& e) {
  AdKeys& k = keys();
  report("ad event " + e.phase + " " + e.type);
  // This event concerns the whole layer, so it sets k.state and never reaches the lookup by type.
  if (e.phase == "init") {
    k.state = adstate::active;
    return;
  }
  // These three phases are spelled like the states, so they can be stored as they come. "loading"
  // and "visible" are set by LoadAndShow and ShowAd instead.
  if (e.phase != adstate::loaded && e.phase != adstate::closed && e.phase != adstate::failed) return;
  if (std::string* state = adtypestate(k, e.type)) *state = e.phase;
}

void Adlib::LoadAd(const std::string& type) {
  const std::string* unit = adunitid(keys(), type);
  pf::AdNetwork* net = plugin();
  if (!unit || unit->empty() || !net) return;
  report("loading " + type);
  net->load(type, *unit);
}

void Adlib::ShowAd(const std::string& type) {
  std::string* state = adtypestate(keys(), type);
  pf::AdNetwork* net = plugin();
  // A second call finds "visible" and does nothing; the type has to be loaded again first.
  if (!state || *state != adstate::loaded || !net) return;
  report("showing " + type);
  net->show(type);
  *state = adstate::visible;
}

void Adlib::HideBanner() {
  AdKeys& k = keys();
  pf::AdNetwork* net = plugin();
  if (k.banner_state != adstate::visible || !net) return;
  report("hiding the banner");
  net->hide();
  k.banner_state = adstate::closed;
}

void Adlib::LoadAndShow(const std::string& type) {
  AdKeys& k = keys();
  std::string* state = adtypestate(k, type);
  if (k.state == adstate::notactive || !state) return;
  *state = adstate::loading;
  LoadAd(type);
  std::weak_ptr<char> alive = alive_;
  // Checks once and doesn't poll: an ad loaded after 2000 ms is shown at 2500, while one loaded
  // after 3000 stays "loaded" until something else shows it. The type is captured by value because
  // the caller's string may be gone by then.
  timers_.add(game_.runtime().performWithDelay(kShowCheckMs, [this, alive, type](const pf::TimerEvent&) {
    if (alive.expired()) return;
    const std::string* now = adtypestate(keys(), type);
    pf::AdNetwork* net = plugin();
    if (now && *now == adstate::loaded && net && net->isLoaded(type)) ShowAd(type);
  }));
}

}  // namespace game
