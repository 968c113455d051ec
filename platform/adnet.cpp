#include "platform/adnet.h"

#include "platform/runtime.h"

namespace pf {

namespace {

constexpr float kCentreX = Runtime::kContentWidth / 2;
constexpr float kCentreY = Runtime::kContentHeight / 2;
// The card's shade reaches well past the content area, so that it covers the window's bars
// and every touch on them lands on the card too.
constexpr float kShadeSize = 4000;
// The card's words: a box of this width centred at this height, on a backing this much larger.
constexpr float kHeadlineWidth = 260, kHeadlineY = 385, kBackingMargin = 10;

bool isShown(const std::string& type) { return type == "interstitial" || type == "banner"; }

Image& picture(Group& g, const std::string& path, float w, float h, float x, float y) {
  auto& img = g.add<Image>(path, w, h);
  img.x = x;
  img.y = y;
  return img;
}

Text& words(Group& g, const std::string& text, const std::string& font, float size, float x, float y, float box = 0) {
  auto& t = g.add<Text>(text, font, size, box, 0, box > 0 ? Text::Align::Center : Text::Align::Left);
  t.x = x;
  t.y = y;
  return t;
}

}  // namespace

HouseAdNetwork::HouseAdNetwork(Runtime& rt, HouseAdContent content, HouseAdSettings s)
    : settings(std::move(s)), rt_(rt), content_(std::move(content)) {}

HouseAdNetwork::~HouseAdNetwork() {
  alive_.reset();
  timers_.cancelAll();
  if (keyGrab_) rt_.releaseKeys(keyGrab_);
  if (frameListener_ != 0) rt_.removeFrameListener(frameListener_);
  if (layer_) layer_->removeSelf();
}

void HouseAdNetwork::deliver(AdEvent e, double delayMs) {
  std::weak_ptr<char> alive = alive_;
  timers_.add(rt_.performWithDelay(delayMs, [this, alive, e = std::move(e)](const TimerEvent&) {
    if (alive.expired()) return;
    if (e.phase == "loaded") loaded_.insert(e.type);
    if (e.phase == "loaded" || e.phase == "failed") --pendingLoads_;
    if (e.phase == "init") {
      initialising_ = false;
      initialised_ = true;
    }
    if (listener_) {
      auto fn = listener_;  // the listener may call the network again
      fn(e);
    }
  }));
}

void HouseAdNetwork::init(AdListener listener, const std::string& appId, bool testMode) {
  calls_.push_back({"init", appId, testMode ? "test" : ""});
  listener_ = std::move(listener);
  testMode_ = testMode;
  if (initialised_ || initialising_) return;
  initialising_ = true;
  deliver({"init", ""}, settings.initDelayMs);
}

void HouseAdNetwork::load(const std::string& type, const std::string& adUnitId) {
  calls_.push_back({"load", type, adUnitId});
  ++pendingLoads_;
  const bool fills = initialised_ && settings.fill && !settings.failing.count(type) && isShown(type);
  deliver({fills ? "loaded" : "failed", type}, initialised_ ? settings.loadDelayMs : 0);
}

bool HouseAdNetwork::isLoaded(const std::string& type) const {
  calls_.push_back({"isLoaded", type, ""});
  return loaded_.count(type) > 0;
}

void HouseAdNetwork::show(const std::string& type) {
  calls_.push_back({"show", type, ""});
  if (!loaded_.count(type)) return;
  if (type == "interstitial" && !card_) {
    loaded_.erase(type);  // an interstitial is seen once
    buildCard();
  } else if (type == "banner" && !banner_) {
    buildBanner();
  }
}

void HouseAdNetwork::hide() {
  calls_.push_back({"hide", "banner", ""});
  if (!banner_) return;
  banner_->removeSelf();
  banner_.reset();
  dropLayerIfEmpty();
}

// ---------------------------------------------------------------- the layer on top

Group& HouseAdNetwork::layer() {
  if (!layer_) {
    layer_ = Ref<Group>(rt_.stage().add<Group>());
    // Whatever the game draws later, the ads stay above it: raised before each drawing, so
    // also before the next frame's touches are dispatched (only a frame that runs anyway can
    // have drawn over it).
    frameListener_ = rt_.addFrameListener([this] { raiseLayer(); }, FramePace::OnDemand);
  }
  raiseLayer();
  return *layer_;
}

// Only when something has been drawn over it, so that a still frame stays unchanged.
void HouseAdNetwork::raiseLayer() {
  Group* layer = layer_.get();
  Group* parent = layer ? layer->parent() : nullptr;
  if (parent && parent->child(parent->numChildren()) != layer) layer->toFront();
}

void HouseAdNetwork::dropLayerIfEmpty() {
  if (!layer_ || layer_->numChildren() > 0) return;
  layer_->removeSelf();
  layer_.reset();
  if (frameListener_ != 0) rt_.removeFrameListener(frameListener_);
  frameListener_ = 0;
}

void HouseAdNetwork::buildCard() {
  Group& card = layer().add<Group>();
  card.name = "adcard";
  card_ = Ref<Group>(card);
  auto& shade = card.add<Rect>(kShadeSize, kShadeSize);
  shade.x = kCentreX;
  shade.y = kCentreY;
  shade.setFillColor(0, 0, 0, 0.92f);
  picture(card, content_.backdrop, 300, 440, kCentreX, kCentreY);
  picture(card, content_.logo, 250, 60, kCentreX, 92);
  picture(card, content_.art, 200, 200, kCentreX, 235);
  // The words stand on a dark backing of their own, so that they read over any picture.
  auto& backing = card.add<RoundedRect>(kHeadlineWidth + 2 * kBackingMargin, 0, 12);
  backing.x = kCentreX;
  backing.y = kHeadlineY;
  backing.setFillColor(0.16f, 0.05f, 0.22f, 0.85f);
  backing.setStrokeColor(1, 0.8f, 0.9f, 0.8f);
  backing.strokeWidth = 1.5f;
  auto& headline = words(card, content_.headline, content_.font, 19, kCentreX, kHeadlineY, kHeadlineWidth);
  headline.setFillColor(1, 0.95f, 0.7f);
  backing.setSize(backing.width(), headline.height() + 2 * kBackingMargin);
  auto& mark = words(card, testMode_ ? "TEST AD" : "AD", content_.font, 11, 0, 0);
  mark.anchorX = 0;
  mark.x = 18;
  mark.y = 28;
  mark.setFillColor(0.85f, 0.85f, 0.85f);
  auto& close = picture(card, content_.close, kCloseSize, kCloseSize, 292, 28);
  close.name = "adclose";
  close_ = Ref<DisplayObject>(close);

  std::weak_ptr<char> alive = alive_;
  card.touch = [this, alive](const TouchEvent& e) { return !alive.expired() && onCardTouch(e); };
  close.touch = [this, alive](const TouchEvent& e) { return !alive.expired() && onCloseTouch(e); };
  // Every key is the card's while it shows; the back key closes it.
  if (keyGrab_) rt_.releaseKeys(keyGrab_);
  keyGrab_ = rt_.grabKeys([this, alive](const KeyEvent& e) {
    if (!alive.expired() && e.keyName == "back" && e.phase == "up") closeCard();
    return true;
  });
}

void HouseAdNetwork::closeCard() {
  if (!card_) return;
  if (keyGrab_) rt_.releaseKeys(keyGrab_);
  keyGrab_ = 0;
  rt_.setFocus(nullptr);
  card_->removeSelf();
  card_.reset();
  close_.reset();
  dropLayerIfEmpty();
  deliver({"closed", "interstitial"}, 0);
}

// A touch that begins on the card stays the card's to its end: a tap on the close control
// closes it, any other tap on it is a click, which opens nothing.
bool HouseAdNetwork::onCardTouch(const TouchEvent& e) {
  if (e.phase == TouchPhase::Began) rt_.setFocus(card_.get(), e.id);
  if (e.phase == TouchPhase::Ended) deliver({"clicked", "interstitial"}, 0);
  return true;
}

bool HouseAdNetwork::onCloseTouch(const TouchEvent& e) {
  if (e.phase == TouchPhase::Began) rt_.setFocus(close_.get(), e.id);
  if (e.phase == TouchPhase::Ended && close_ && close_->hits(e.x, e.y)) closeCard();
  return true;
}

void HouseAdNetwork::buildBanner() {
  Group& strip = layer().add<Group>();
  strip.name = "adbanner";
  banner_ = Ref<Group>(strip);
  // The layer keeps the card above the banner.
  if (card_) card_->toFront();
  const float y = Runtime::kContentHeight - kBannerHeight / 2;
  auto& back = strip.add<Rect>(kBannerWidth, kBannerHeight);
  back.x = kCentreX;
  back.y = y;
  back.setFillGradient({0.18f, 0.1f, 0.3f, 1}, {0.05f, 0.02f, 0.1f, 1});
  if (!content_.strip.empty()) picture(strip, content_.strip, kBannerWidth, kBannerHeight, kCentreX, y).alpha = 0.6f;
  float x = 22;
  for (const std::string& p : content_.icons) {
    picture(strip, p, 30, 30, x, y);
    x += 30;
  }
  auto& tag = words(strip, content_.tagline, content_.font, 14, 0, y);
  tag.anchorX = 0;
  tag.x = x + 4;
  auto& mark = words(strip, "AD", content_.font, 9, 0, 0);
  mark.x = kBannerWidth - 12;
  mark.y = y - kBannerHeight / 2 + 8;
  std::weak_ptr<char> alive = alive_;
  strip.touch = [this, alive](const TouchEvent& e) { return !alive.expired() && onBannerTouch(e); };
}

bool HouseAdNetwork::onBannerTouch(const TouchEvent& e) {
  if (e.phase == TouchPhase::Began) rt_.setFocus(banner_.get(), e.id);
  if (e.phase == TouchPhase::Ended) deliver({"clicked", "banner"}, 0);
  return true;
}

}  // namespace pf
