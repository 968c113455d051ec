// The host system: device model, clocks, links, native alerts and store popups.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace pf {

class Runtime;

struct AlertRecord {
  std::string title, message;
  std::vector<std::string> buttons;
  std::function<void(int index)> listener;  // 1-based button index
  bool answered = false;
  Ref<Group> card;  // the alert as it is drawn, while it is open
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

  // Opens a link in the host's browser (never through a shell). Only a link that `linkOpens`
  // allows goes to the desktop's opener; any other is refused with one line on the console and
  // false. Every link opened is recorded; headless nothing opens and the result is
  // `openURLResult`.
  bool openURL(const std::string& url);
  // A web link (http, https, or a web address without its scheme, "quorvane.com") or one of the
  // store and app links the game's links take ("market://details?id=", "market://search?q=",
  // "zune:navigate", "zune:reviewapp", "fb://page/"), with no blank or control character in it. Anything else (a "file:" path, a
  // scheme of some other program) could start whatever the desktop hands that scheme to.
  static bool linkOpens(std::string_view url);
  // A native alert; the listener gets the 1-based index of the button pressed. It is drawn in
  // the game's own window as a modal card over everything (the loop, its timers and
  // animations run on behind it): the title, the message wrapped to the card and the buttons,
  // answered by a tap on a button or by the back key (the last button). While one is open it
  // takes every touch and every key. Headless it is only recorded unless `drawAlerts` is set;
  // either way answerAlert presses a button.
  void showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                 std::function<void(int)> listener = {});
  // The native app-rating or app-store popup (recorded; there is no store on the desktop).
  void showStorePopup(const std::string& kind, std::map<std::string, std::string> options,
                      std::vector<std::string> supportedAndroidStores);
  void exitApp();

  // With a window alerts are drawn; headless only when this is set (the playtest does).
  bool drawAlerts = false;
  // The alert cards' font (empty: the interface font).
  std::string alertFont;
  // The open alert that a press goes to (the latest), or nullptr.
  const AlertRecord* openAlert() const;

  // Headless records.
  bool openURLResult = true;
  std::vector<std::string> openedURLs;
  std::vector<AlertRecord> alerts;
  std::vector<StorePopupRecord> storePopups;
  // Presses a button (1-based) of the latest unanswered alert; false when none is open.
  bool answerAlert(int index);

 private:
  void answer(AlertRecord& alert, int index);
  void drawcard(std::size_t index);
  // Keeps the open cards over everything and the keys with them.
  void guard();
  Runtime& rt_;
  int keeper_ = 0;  // the frame listener that keeps the cards on top
  int keyGrab_ = 0;  // the runtime's key grab while a card is drawn
  std::string model_;
};

}  // namespace pf
