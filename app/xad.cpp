/*
 * Turns the configured provider name into a module and lets the screens ask for ads without
 * knowing whether one exists. `init` sets `module_` and `keys_` together, so a test of `module_`
 * also covers `keys_`. Until it picks a provider, the ad calls return at once.
 */
#include "app/xad.h"

#include <cstdio>

#include "app/adlib.h"
#include "app/game.h"
#include "app/gameconfig.h"
#include "platform/runtime.h"

namespace game {

namespace {

bool wants(const AdKeys& k, const char* type) { return k.adtoshow == "all" || k.adtoshow == type; }

}  // namespace

Xad::Xad(Game& g) : game_(g) {}

Xad::~Xad() = default;

// The house ads advertise this game with its own art.
pf::HouseAdContent Xad::houseContent() {
  pf::HouseAdContent c;
  c.backdrop = "menuscreen/bg3.jpg";
  c.logo = "menuscreen/logo.png";
  c.art = "menuscreen/adboard.png";
  c.close = "skins/exit.png";
  c.strip = "skins/dropbarbig.png";
  c.icons = {"movingimg/candya.png", "movingimg/candyb.png", "movingimg/candyc.png"};
  c.font = game_.gameconfig().font(fontlist::text);
  c.headline = "Swap, match and blast your way through 60 levels in five modes!";
  c.tagline = "60 levels, five modes";
  return c;
}

void Xad::init() {
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  provider_ = cfg.adprovider;
  // Cleared first so that a repeated `init` with another provider name switches the ad calls off,
  // although a network made earlier stays in `plugin_`.
  module_ = nullptr;
  keys_ = nullptr;
  if (provider_ == adprovider::off) return;
  if (provider_ != adprovider::admob) {
    // "vungle", "chartboost" and "applovin" name networks that the app has no module for.
    std::fprintf(stderr, "xad: no provider module for \"%s\"; ads stay off\n", provider_.c_str());
    return;
  }
  module_ = &game_.adlib();
  keys_ = &cfg.adkeys;
  // Made once and kept across later calls. It exists before the module's `init` runs, so
  // `ReturnAdProviderClient` already returns it there.
  if (!plugin_) plugin_ = std::make_unique<pf::HouseAdNetwork>(game_.runtime(), houseContent(), settings_);
  module_->init();
}

void Xad::Show() {
  if (!module_) return;
  if (wants(*keys_, adtype::interstitial)) {
    if (keys_->interstitial_state == adstate::loaded)
      ShowAd(adtype::interstitial);
    else
      LoadAndShow(adtype::interstitial);
  }
  if (wants(*keys_, adtype::banner) && keys_->banner_state != adstate::visible) LoadAndShow(adtype::banner);
}

void Xad::Prepare() {
  if (!module_) return;
  // Unlike `Show`, this only loads the interstitial and leaves it for the next level start; a
  // banner is still loaded and shown when none is visible.
  if (wants(*keys_, adtype::interstitial) && keys_->interstitial_state != adstate::loaded) LoadAd(adtype::interstitial);
  if (wants(*keys_, adtype::banner) && keys_->banner_state != adstate::visible) LoadAndShow(adtype::banner);
}

void Xad::LoadAndShow(const std::string& type) {
  if (module_) module_->LoadAndShow(type);
}

void Xad::LoadAd(const std::string& type) {
  if (module_) module_->LoadAd(type);
}

void Xad::ShowAd(const std::string& type) {
  if (module_) module_->ShowAd(type);
}

void Xad::HideBanner() {
  if (module_) module_->HideBanner();
}

pf::AdNetwork* Xad::ReturnAdProviderClient() { return module_ ? plugin_.get() : nullptr; }

}  // namespace game
