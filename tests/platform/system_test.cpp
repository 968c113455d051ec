#include "platform/system.h"

#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

using testing_support::Headless;

TEST(System, ModelIsTheSettingOrTheHosts) {
  Headless limited("", 60, "BNRV200");
  EXPECT_EQ(limited->system().model(), "BNRV200");
  Headless host;
  EXPECT_FALSE(host->system().model().empty());
  EXPECT_EQ(host->system().platformName(), "Linux");
}

TEST(System, ClocksFollowTheRuntime) {
  Headless h;
  pf::System& sys = h->system();
  const long long start = sys.wallSeconds();
  EXPECT_EQ(start, h->options().wallClockStart);
  h->advance(2500);
  EXPECT_DOUBLE_EQ(sys.millis(), h->now());
  EXPECT_EQ(sys.wallSeconds(), start + 2);
}

TEST(System, LinksAreRecordedHeadlessWithTheChosenResult) {
  Headless h;
  pf::System& sys = h->system();
  EXPECT_TRUE(sys.openURL("https://example.org/a"));
  sys.openURLResult = false;
  EXPECT_FALSE(sys.openURL("fb://page/1"));
  EXPECT_EQ(sys.openedURLs, (std::vector<std::string>{"https://example.org/a", "fb://page/1"}));
}

TEST(System, AlertListenerGetsThePressedButton) {
  Headless h;
  pf::System& sys = h->system();
  std::vector<int> pressed;
  EXPECT_FALSE(sys.answerAlert(1));
  sys.showAlert("Title - New Version Available", "Update?", {"Update now", "Update later"}, [&](int i) {
    pressed.push_back(i);
    // A listener may open the next alert.
    sys.showAlert("Notification", "Internet connectivity is required", {"OK"}, [&](int j) { pressed.push_back(10 + j); });
  });
  ASSERT_EQ(sys.alerts.size(), 1u);
  EXPECT_EQ(sys.alerts[0].buttons, (std::vector<std::string>{"Update now", "Update later"}));
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(sys.answerAlert(1));
  EXPECT_TRUE(sys.answerAlert(1));
  EXPECT_FALSE(sys.answerAlert(1));
  EXPECT_EQ(pressed, (std::vector<int>{1, 11}));
  // An alert without a listener can be answered too.
  sys.showAlert("Notification", "msg", {"OK"});
  EXPECT_TRUE(sys.answerAlert(1));
}

TEST(System, StorePopupsAndExitAreRecorded) {
  Headless h;
  pf::System& sys = h->system();
  sys.showStorePopup("appStore", {{"androidAppPackageName", "x.y"}}, {"nook"});
  ASSERT_EQ(sys.storePopups.size(), 1u);
  EXPECT_EQ(sys.storePopups[0].kind, "appStore");
  EXPECT_EQ(sys.storePopups[0].options.at("androidAppPackageName"), "x.y");
  EXPECT_EQ(sys.storePopups[0].supportedAndroidStores, std::vector<std::string>{"nook"});
  EXPECT_FALSE(h->exitRequested());
  sys.exitApp();
  EXPECT_TRUE(h->exitRequested());
}

}  // namespace
