#include "platform/system.h"

#include "platform/runtime.h"

namespace pf {

System::System(Runtime& rt) : rt_(rt) {}

std::string System::model() const { return rt_.options().model.empty() ? "Desktop" : rt_.options().model; }
std::string System::platformName() const { return rt_.options().platformName; }
double System::millis() const { return rt_.now(); }
long long System::wallSeconds() const { return rt_.wallSeconds(); }

bool System::openURL(const std::string& url) {
  openedURLs.push_back(url);
  return openURLResult;
}

void System::showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                       std::function<void(int)> listener) {
  alerts.push_back({title, message, std::move(buttons), std::move(listener), false});
}

void System::showStorePopup(const std::string& kind, std::map<std::string, std::string> options,
                            std::vector<std::string> supportedAndroidStores) {
  storePopups.push_back({kind, std::move(options), std::move(supportedAndroidStores)});
}

void System::exitApp() { rt_.exitApp(); }

bool System::answerAlert(int index) {
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    if (it->answered) continue;
    it->answered = true;
    if (it->listener) it->listener(index);
    return true;
  }
  return false;
}

}  // namespace pf
