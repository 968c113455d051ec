#include "platform/system.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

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

namespace {

// The link forms that may open: the web's, and the store and app links the game's links take.
constexpr std::string_view kLinkForms[] = {"http://",       "https://",       "market://details?id=",
                                           "market://search?q=", "zune:navigate", "zune:reviewapp",
                                           "fb://page/"};

// A refused link as the console shows it: its start, printable.
std::string shownLink(std::string_view url) {
  constexpr std::size_t kShown = 64;
  std::string out;
  for (char c : url.substr(0, kShown)) out += (c > ' ' && c < 0x7f) ? c : '?';
  if (url.size() > kShown) out += "...";
  return out;
}

// A web address without its scheme ("quorvane.com", "www.quorvane.com/games"): a host name of
// two or more labels of letters, digits and hyphens, the last of letters, then any path.
bool bareWebAddress(std::string_view url) {
  const std::string_view host = url.substr(0, url.find('/'));
  std::size_t labels = 0, at = 0;
  bool lastAlpha = false;
  while (at <= host.size()) {
    const std::size_t end = std::min(host.find('.', at), host.size());
    const std::string_view label = host.substr(at, end - at);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    lastAlpha = true;
    for (char c : label) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (!std::isalnum(u) && c != '-') return false;
      lastAlpha = lastAlpha && std::isalpha(u);
    }
    ++labels;
    at = end + 1;
  }
  return labels >= 2 && lastAlpha;
}

}  // namespace

bool System::linkOpens(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return bareWebAddress(url) || std::any_of(std::begin(kLinkForms), std::end(kLinkForms), [&](std::string_view form) {
           return url.size() > form.size() && strncasecmp(url.data(), form.data(), form.size()) == 0;
         });
}

bool System::openURL(const std::string& url) {
  if (!linkOpens(url)) {
    std::fprintf(stderr, "link: not opened, not a web or store link: %s\n", shownLink(url).c_str());
    return false;
  }
  openedURLs.push_back(url);
  if (rt_.headless()) return openURLResult;
  // SDL hands the link to the desktop's opener as an argument vector, never to a shell; a web
  // address without its scheme gets one, so that the opener never takes it for a file.
  const std::string link = bareWebAddress(url) ? "http://" + url : url;
  return SDL_OpenURL(link.c_str()) == 0;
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
