#include "platform/system.h"

#include <SDL.h>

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
  alerts.push_back({title, message, std::move(buttons), std::move(listener), false});
  if (rt_.headless()) return;

  const AlertRecord& alert = alerts.back();
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    // SDL lays the buttons out from the right; hand them over reversed to keep their order.
    const std::size_t at = alert.buttons.size() - 1 - i;
    Uint32 flags = 0;
    if (at == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (at + 1 == alert.buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, static_cast<int>(at) + 1, alert.buttons[at].c_str()});
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, alert.title.c_str(), alert.message.c_str(),
                               static_cast<int>(data.size()), data.data(), nullptr};
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 1) return;
  // The listener runs on the loop, as an alert's answer arrives later than the call.
  rt_.post([this, index = alerts.size() - 1, pressed] {
    if (index < alerts.size()) answer(alerts[index], pressed);
  });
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
  // A listener may show a new alert, which can move the records; run a copy.
  auto listener = alert.listener;
  if (listener) listener(index);
}

}  // namespace pf
