// The host system: device model, clocks, links, native alerts and store popups.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pf {

class Runtime;

struct AlertRecord {
  std::string title, message;
  std::vector<std::string> buttons;
  std::function<void(int index)> listener;  // 1-based button index
  bool answered = false;
};

struct StorePopupRecord {
  std::string kind;  // "rateApp" or "appStore"
  std::map<std::string, std::string> options;
  std::vector<std::string> supportedAndroidStores;
};

class System {
 public:
  explicit System(Runtime& rt);
  // The runtime's model setting, else the host's product name, else "Desktop".
  std::string model() const;
  std::string platformName() const;
  double millis() const;          // ms since start
  long long wallSeconds() const;  // whole seconds since the epoch

  // Opens a link in the host's browser (never through a shell). Every link is recorded;
  // headless nothing opens and the result is `openURLResult`.
  bool openURL(const std::string& url);
  // A native alert; the listener gets the 1-based index of the button pressed. With a window
  // it is an SDL message box and the listener runs on the loop in the next frame; headless
  // it is only recorded, and a test presses a button with answerAlert.
  void showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                 std::function<void(int)> listener = {});
  // The native app-rating or app-store popup (recorded; there is no store on the desktop).
  void showStorePopup(const std::string& kind, std::map<std::string, std::string> options,
                      std::vector<std::string> supportedAndroidStores);
  void exitApp();

  // Headless records.
  bool openURLResult = true;
  std::vector<std::string> openedURLs;
  std::vector<AlertRecord> alerts;
  std::vector<StorePopupRecord> storePopups;
  // Presses a button (1-based) of the latest unanswered alert; false when none is open.
  bool answerAlert(int index);

 private:
  void answer(AlertRecord& alert, int index);
  Runtime& rt_;
  std::string model_;
};

}  // namespace pf
