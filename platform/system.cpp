#include "platform/system.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>

#include "platform/runtime.h"

namespace pf {

namespace {

// The machine's product name as the firmware gives it, else "Desktop".
std::string hostModel() {
  std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
  std::string name;
  std::getline(in, name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t')) name.pop_back();
  return name.empty() ? "Desktop" : name;
}

}  // namespace

System::System(Runtime& rt) : rt_(rt), model_(rt.options().model.empty() ? hostModel() : rt.options().model) {}

std::string System::model() const { return model_; }
std::string System::platformName() const { return rt_.options().platformName; }
double System::millis() const { return rt_.now(); }
long long System::wallSeconds() const { return rt_.wallSeconds(); }

bool System::openURL(const std::string& url) {
  openedURLs.push_back(url);
  if (rt_.headless()) return openURLResult;
  // SDL hands the link to the desktop's opener as an argument vector, never to a shell.
  return SDL_OpenURL(url.c_str()) == 0;
}

void System::showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                       std::function<void(int)> listener) {
  if (buttons.empty()) buttons.push_back("OK");
  alerts.push_back({title, message, std::move(buttons), std::move(listener), false, {}});
  if (drawAlerts || !rt_.headless()) drawcard(alerts.size() - 1);
}

namespace {

constexpr float kCardWidth = 264;
constexpr float kPad = 14;
constexpr float kButtonHeight = 34;

}  // namespace

void System::drawcard(std::size_t index) {
  AlertRecord& alert = alerts[index];
  const float midX = Runtime::kContentWidth / 2, midY = Runtime::kContentHeight / 2;
  Group& card = rt_.stage().add<Group>();
  card.name = "alert";
  card.x = midX;
  card.y = midY;

  // The dim takes every touch that misses the buttons, so nothing under the card hears it.
  auto& dim = card.add<Rect>(1000, 1400);
  dim.setFillColor(0, 0, 0);
  dim.alpha = 0.45f;
  dim.touch = [](const TouchEvent&) { return true; };

  auto& title = card.add<Text>(alert.title, alertFont, 16, kCardWidth - 2 * kPad, 0, Text::Align::Center);
  title.setFillColor(0.10f, 0.10f, 0.14f);
  auto& message = card.add<Text>(alert.message, alertFont, 14, kCardWidth - 2 * kPad, 0, Text::Align::Center);
  message.setFillColor(0.22f, 0.22f, 0.28f);
  const float titleH = rt_.measureText(title).y, messageH = rt_.measureText(message).y;
  const float height = kPad + titleH + 8 + messageH + kPad + kButtonHeight;

  auto& box = card.add<RoundedRect>(kCardWidth, height, 10);
  box.setFillColor(0.97f, 0.96f, 0.98f);
  box.strokeWidth = 1;
  box.setStrokeColor(0.55f, 0.55f, 0.62f);
  box.touch = [](const TouchEvent&) { return true; };
  // The box goes under the texts.
  card.insert(2, box);
  const float top = -height / 2;
  title.y = top + kPad + titleH / 2;
  message.y = title.y + titleH / 2 + 8 + messageH / 2;

  const float rowY = height / 2 - kButtonHeight / 2;
  auto& rule = card.add<Line>(-kCardWidth / 2, rowY - kButtonHeight / 2, kCardWidth / 2, rowY - kButtonHeight / 2);
  rule.strokeWidth = 1;
  rule.setStrokeColor(0.75f, 0.75f, 0.80f);
  const int n = static_cast<int>(alert.buttons.size());
  const float w = kCardWidth / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    const float cx = -kCardWidth / 2 + w * (static_cast<float>(i) + 0.5f);
    auto& hit = card.add<Rect>(w - 4, kButtonHeight - 4);
    hit.x = cx;
    hit.y = rowY;
    hit.setFillColor(0.90f, 0.90f, 0.95f);
    hit.alpha = 0.01f;  // shows while pressed
    auto& caption = card.add<Text>(alert.buttons[static_cast<std::size_t>(i)], alertFont, 15);
    caption.x = cx;
    caption.y = rowY;
    caption.setFillColor(0.10f, 0.35f, 0.80f);
    if (i > 0) {
      auto& sep = card.add<Line>(cx - w / 2, rowY - kButtonHeight / 2, cx - w / 2, rowY + kButtonHeight / 2);
      sep.strokeWidth = 1;
      sep.setStrokeColor(0.75f, 0.75f, 0.80f);
    }
    // A press lights the button and keeps the touch; the release over it answers.
    Ref<Rect> lit(hit);
    hit.touch = [this, index, button = i + 1, lit](const TouchEvent& e) {
      Rect* r = lit.get();
      if (!r) return true;
      if (e.phase == TouchPhase::Began) {
        r->alpha = 1;
        rt_.setFocus(r, e.id);
      } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
        r->alpha = 0.01f;
        rt_.setFocus(nullptr, e.id);
        if (e.phase == TouchPhase::Ended && r->hits(e.x, e.y) && index < alerts.size() && !alerts[index].answered)
          answer(alerts[index], button);
      }
      return true;
    };
  }
  alert.card = Ref<Group>(card);
  guard();
}

const AlertRecord* System::openAlert() const {
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
    if (!it->answered) return &*it;
  return nullptr;
}

void System::guard() {
  bool drawn = false;
  for (const AlertRecord& a : alerts) drawn = drawn || (!a.answered && a.card);
  if (!drawn) {
    if (keyGrab_) rt_.releaseKeys(keyGrab_);
    keyGrab_ = 0;
    if (keeper_) rt_.removeFrameListener(keeper_);
    keeper_ = 0;
    return;
  }
  // The back key answers with the last button; no other key listener hears a key meanwhile.
  if (keyGrab_) rt_.releaseKeys(keyGrab_);
  keyGrab_ = rt_.grabKeys([this](const KeyEvent& e) {
    if (e.keyName == "back" && e.phase == "up") {
      for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        if (it->answered || !it->card) continue;
        answer(*it, static_cast<int>(it->buttons.size()));
        break;
      }
    }
    return true;
  });
  if (!keeper_) {
    // Only what other work made moves the card from the top, so this needs no frames of its own.
    keeper_ = rt_.addFrameListener(
        [this] {
          Group& stage = rt_.stage();
          for (const AlertRecord& a : alerts) {
            Group* c = a.card.get();
            if (!c || a.answered) continue;
            // Whatever was made after the card goes under it again.
            if (stage.indexOf(*c) != stage.numChildren()) c->toFront();
          }
        },
        FramePace::OnDemand);
  }
}

void System::showStorePopup(const std::string& kind, std::map<std::string, std::string> options,
                            std::vector<std::string> supportedAndroidStores) {
  storePopups.push_back({kind, std::move(options), std::move(supportedAndroidStores)});
}

void System::exitApp() { rt_.exitApp(); }

bool System::answerAlert(int index) {
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    if (it->answered) continue;
    answer(*it, index);
    return true;
  }
  return false;
}

void System::answer(AlertRecord& alert, int index) {
  alert.answered = true;
  if (Group* c = alert.card.get()) c->removeSelf();
  alert.card.reset();
  guard();
  // A listener may show a new alert, which can move the records; run a copy.
  auto listener = alert.listener;
  if (listener) listener(index);
}

}  // namespace pf
