/*
 * Drives the calls a game makes to its host through pf::System on a headless runtime, then reads
 * back what they left behind. Links, alerts and store popups land in the public lists openedURLs,
 * alerts and storePopups, while openURLResult and answerAlert stand in for the host's and the
 * player's replies. Time moves only through advance, so clock values can be compared exactly.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/headless.h"

namespace {

using testing_support::Headless;

TEST(System, ModelIsTheSettingOrTheHosts) {
  Headless limited("", 60, "BNRV200");
  EXPECT_EQ(limited->system().model(), "BNRV200");
  Headless host;
  // The host's model differs between machines, so the check is only that there is one.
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
  // wallSeconds counts whole seconds: 2500 ms on, it has gained 2 and the half second is dropped.
  EXPECT_EQ(sys.wallSeconds(), start + 2);
}

TEST(System, LinksAreRecordedHeadlessWithTheChosenResult) {
  Headless h;
  pf::System& sys = h->system();
  EXPECT_TRUE(sys.openURL("https://example.org/a"));
  // Sets only what openURL returns; the link that gets false is still recorded below.
  sys.openURLResult = false;
  EXPECT_FALSE(sys.openURL("fb://page/1"));
  EXPECT_EQ(sys.openedURLs, (std::vector<std::string>{"https://example.org/a", "fb://page/1"}));
}

// Only web links and the store and app links reach the desktop's opener; anything else is
// refused with one line on the console and never recorded as opened.
TEST(System, OnlyWebAndStoreLinksOpen) {
  struct Case {
    // A std::string, since one row holds a zero byte: its explicit length of 22 keeps the two
    // characters a plain literal would lose.
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/a", true},
      {"HTTP://example.org/", true},
      {"market://details?id=com.quorvane.other", true},
      {"market://search?q=pub:QUORVANE", true},
      {"zune:navigate?appid=1", true},
      {"zune:reviewapp?appid=1", true},
      {"fb://page/107385920416583", true},
      {"quorvane.com", true},
      {"www.quorvane.com/games", true},
      {"quorvane", false},
      {"quorvane.com:8080", false},
      {"./quorvane.com", false},
      {"-x.com", false},
      {"127.0.0.1", false},
      {"file:///etc/passwd", false},
      {"file:/home/player/.bashrc", false},
      {"/usr/bin/xterm", false},
      {"steam://run/1", false},
      {"vscode://file/x", false},
      {"javascript:alert(1)", false},
      {"market://launch?id=x", false},
      {"https://", false},
      {"", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {std::string("https://example.org/\0x", 22), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A new runtime for each row, so openedURLs can hold this row's link only.
    Headless h;
    pf::System& sys = h->system();
    testing::internal::CaptureStderr();
    EXPECT_EQ(sys.openURL(c.url), c.opens);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sys.openedURLs, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    // Counting line ends also proves that a refused link with a line break inside it still takes
    // one line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.opens ? 0 : 1) << log;
    if (!c.opens) {
      EXPECT_EQ(log.rfind("link: not opened", 0), 0u) << log;
    }
  }
  // A long hostile link is shown cut and printable.
  Headless h;
  testing::internal::CaptureStderr();
  // 100,005 bytes go in; fewer than 200 may come out, the message's own words included.
  EXPECT_FALSE(h->system().openURL("evil:" + std::string(100000, '\x1b')));
  EXPECT_LT(testing::internal::GetCapturedStderr().size(), 200u);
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
  // The first answer runs the outer listener, which notes 1 and opens the second alert; the next
  // answer reaches that one and notes 10 + 1 = 11; the third finds none open.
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
  // exitApp returns to its caller and leaves a request on the runtime, which is why the check
  // after it can run.
  sys.exitApp();
  EXPECT_TRUE(h->exitRequested());
}

}  // namespace
