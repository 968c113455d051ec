// The About dialog and the How to Play pager over the main menu, and the in-window alert:
// their children, touch rules, links, keys and the modal gating of the menu.
#include <gtest/gtest.h>

#include "app/promotions.h"
#include "platform/system.h"
#include "screens/about.h"
#include "screens/howto.h"
#include "world.h"

using screentest::Menus;
using screentest::Probe;

namespace {

// The tests open About or How to Play by tapping the main menu, then act on the dialog's children.
// An open dialog sets cfg().modaled, which keeps the menu beneath from acting; the close button
// clears it only when the slide ends, the back key at once. Probe decides whether the connectivity
// check succeeds, and so whether a link opens its address or raises a notification. The alert
// tests switch on drawAlerts, which puts the alert on the stage as a card that can be tapped.
struct Dialogs : Menus {
  game::About& about() { return game->about(); }
  game::Howto& howto() { return game->howto(); }
  // The search string may be a control id, such as "mainmenu", or the text shown, such as "Like
  // us.".
  pf::DisplayObject* onAbout(const std::string& what) { return find(about().root(), what); }
  pf::DisplayObject* onHowto(const std::string& what) { return find(howto().root(), what); }
  // Null for an object that is not a text.
  pf::Text* text(pf::DisplayObject* o) { return dynamic_cast<pf::Text*>(o); }
  void openAbout() {
    toMenu();
    tap(onMenu("about"));
    // The dialog drops in from off its place; by 600 ms it rests, so taps aimed at its controls
    // land where they are drawn.
    run(600);
  }
  void openHowto() {
    toMenu();
    tap(onMenu("howto"));
    run(600);
  }
  // A held text-tile promotion for every screen.
  void holdpromotion() {
    nlohmann::ordered_json e;
    // Every key is put in first so that the entry is complete; the four that matter here are then
    // overwritten.
    for (const char* k : game::Promotion::kKeys) e[k] = "";
    e["show_endlevel"] = "T";
    e["show_mainscreen"] = "T";
    e["title"] = "Other";
    e["appid"] = "market://details?id=x";
    // The entry is filed under the key the configuration names, and the flag below marks it as
    // held. Flags of this kind are the strings "T" and "F", not booleans.
    gc().assignPromotion(nlohmann::ordered_json{{cfg().promotions.key, e}});
    cfg().promotions.gotpromotion = "T";
  }
};

TEST(About, BuildsItsChildrenInOrderOverTheMenu) {
  Dialogs w;
  w.toMenu();
  // Both counts are taken after toMenu, so that only the sounds of the tap on About are measured.
  const int plank = w.plays("plank"), clicks = w.clicks();
  w.tap(w.onMenu("about"));
  EXPECT_EQ(w.plays("plank"), plank + 1);
  EXPECT_EQ(w.clicks(), clicks + 1);
  ASSERT_TRUE(w.about().isopen());
  EXPECT_TRUE(w.cfg().modaled);
  pf::Group* root = w.about().root();
  // kChildren is the count without a promotion tile, 18; a held promotion would add a nineteenth.
  ASSERT_EQ(root->numChildren(), game::About::kChildren);
  // No time has passed since the tap, so the fade has barely begun. The full 0.8 is checked after
  // the run below.
  EXPECT_LT(root->child(1)->alpha, 0.1f);  // the backdrop fades in
  EXPECT_EQ(w.text(root->child(3))->text, "PIRROWEN 2 v5.0");
  EXPECT_EQ(w.text(root->child(4))->text, "Quorvane");
  EXPECT_EQ(w.text(root->child(5))->text, "Exercise your brain!");
  EXPECT_EQ(w.text(root->child(7))->text, "Dev Page : QUORVANE.COM");
  EXPECT_EQ(w.text(root->child(9))->text, "Check out other challenging Puzzles Apps by Quorvane");
  EXPECT_EQ(w.text(root->child(11))->text, "Review and rate PIRROWEN 2");
  EXPECT_EQ(w.text(root->child(13))->text, "Support : SUPPORT@QUORVANE.COM");
  EXPECT_EQ(w.text(root->child(13))->font, w.gc().font(game::fontlist::promotion));
  EXPECT_EQ(w.text(root->child(14))->text, "Like us.");
  EXPECT_EQ(static_cast<pf::Image*>(root->child(17))->path, "skins/quorvane2.png");
  EXPECT_EQ(game::controlid(*root->child(18)), "mainmenu");
  EXPECT_FLOAT_EQ(root->child(6)->rotation, 180);
  EXPECT_FLOAT_EQ(root->child(12)->rotation, 0);
  w.run(600);
  EXPECT_FLOAT_EQ(root->child(1)->alpha, 0.8f);
  EXPECT_FLOAT_EQ(root->y, 0);  // dropped in and come to rest
  // The dialog lies over the menu.
  EXPECT_GT(w.stageIndex(root), w.stageIndex(w.menu().root()));
}

TEST(About, TheFlagsHideTwoTextsAndKeepTheFourBars) {
  Dialogs w;
  // The flags have to be set before the dialog opens, because its children are built at that
  // point.
  w.cfg().showotherapp = "F";
  w.cfg().showratelink = "F";
  w.openAbout();
  EXPECT_FALSE(w.onAbout("otherapp")->isVisible);
  EXPECT_FALSE(w.onAbout("rate")->isVisible);
  int bars = 0;
  // Adding isVisible counts only the bars that show. Hiding a caption must leave its bar in place,
  // so the count stays at four with two captions hidden.
  for (auto& c : w.about().root()->children())
    if (auto* img = dynamic_cast<pf::Image*>(c.get()); img && img->path == "skins/indent.png") bars += img->isVisible;
  EXPECT_EQ(bars, 4);
  // A tap where the hidden text was does nothing.
  Probe probe;
  // With the connection reported as up, a live link here would open an address, so the empty list
  // below really shows that nothing was touched.
  probe.online(*w.rt);
  w.tap(160, 164);
  EXPECT_TRUE(w.rt->system().openedURLs.empty());
}

TEST(About, LinksGoThroughTheProbe) {
  struct Case {
    const char* control;
    bool online;
    std::vector<std::string> opened;
    const char* alert;
  };
  // A default configuration supplies the expected addresses, as each world in the loop also starts
  // from the defaults.
  const game::AppConfig d;
  // Each link appears twice, online and offline. Online it opens one address and raises no alert,
  // marked by nullptr; offline it opens nothing and raises one.
  const Case cases[] = {
      {"website", true, {"quorvane.com"}, nullptr},
      {"website", false, {}, "Internet connectivity is required to go to App's Website"},
      {"otherapp", true, {d.otherappurl}, nullptr},
      {"otherapp", false, {}, "Internet connectivity is required to see Quorvane' Apps"},
      {"rate", true, {d.rateurl}, nullptr},
      {"rate", false, {}, "Internet connectivity is required to Rate and Review App"},
      {"fb", true, {d.fbpage}, nullptr},
      {"fb", false, {}, "Internet connectivity is required to go to App's FaceBook Page"},
      {"twit", true, {d.tpage}, nullptr},
      {"twit", false, {}, "Internet connectivity is required to go to App's Twitter Page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.online ? " online" : " offline"));
    // A new world for each case keeps the lists of opened addresses and alerts from carrying over.
    Dialogs w;
    Probe probe;
    w.openAbout();
    probe.set(*w.rt, c.online);
    const int clicks = w.clicks();
    w.tap(w.onAbout(c.control));
    // The click sounds in both cases: it answers the touch and does not depend on the connection.
    EXPECT_EQ(w.clicks(), clicks + 1);
    EXPECT_EQ(w.rt->system().openedURLs, c.opened);
    auto& alerts = w.rt->system().alerts;
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(alerts[0].title, "Notification");
      EXPECT_EQ(alerts[0].message, c.alert);
      EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
    }
    EXPECT_TRUE(w.about().isopen());  // links leave the dialog open
  }
}

TEST(About, RatingAsANookAppUsesThePopupAndTheSocialPageFallsBack) {
  Dialogs w;
  Probe probe;
  w.openAbout();
  probe.online(*w.rt);
  // This is set with the dialog already open, so the link has to read it at the tap and not when
  // the dialog is built.
  w.cfg().runningasNook = "T";
  w.tap(w.onAbout("rate"));
  pf::System& sys = w.rt->system();
  ASSERT_EQ(sys.storePopups.size(), 1u);
  EXPECT_EQ(sys.storePopups[0].kind, "rateApp");
  EXPECT_EQ(sys.storePopups[0].options, w.cfg().options.ids());
  EXPECT_TRUE(sys.openedURLs.empty());
  // "Like us." and the social image do the same.
  sys.openURLResult = false;
  w.tap(w.onAbout("Like us."));
  w.tap(w.about().root()->child(15));
  EXPECT_EQ(sys.openedURLs, (std::vector<std::string>{w.cfg().fbpage, w.cfg().fbpagebrowser, w.cfg().fbpage,
                                                      w.cfg().fbpagebrowser}));
}

TEST(About, TheHeadingTheLogoAndTheSupportLineTakeNoTouch) {
  Dialogs w;
  Probe probe;
  w.openAbout();
  probe.online(*w.rt);
  pf::Group* root = w.about().root();
  const int clicks = w.clicks();
  // These are the three heading texts, the support line and the logo. Being online, a stray link
  // among them would show up in openedURLs.
  for (int i : {3, 4, 5, 13, 17}) {
    SCOPED_TRACE(i);
    w.tap(root->child(i));
    EXPECT_EQ(w.clicks(), clicks);
  }
  EXPECT_TRUE(w.rt->system().openedURLs.empty());
  EXPECT_TRUE(w.about().isopen());
}

// No focus: a release acts on the control under the finger; the one pressed stays enlarged.
TEST(About, AReleaseActsOnTheControlUnderTheFinger) {
  Dialogs w;
  Probe probe;
  w.openAbout();
  probe.online(*w.rt);
  pf::DisplayObject* website = w.onAbout("website");
  pf::DisplayObject* twit = w.onAbout("twit");
  w.press(website);
  EXPECT_FLOAT_EQ(website->xScale, game::Screen::kGrow);
  const pf::Point at = Menus::centre(*twit);
  // The finger comes up on twit, so its page opens although website took the press. Website never
  // gets the release and so is not shrunk back.
  w.release(at.x, at.y);
  EXPECT_EQ(w.rt->system().openedURLs, std::vector<std::string>{w.cfg().tpage});
  EXPECT_FLOAT_EQ(website->xScale, game::Screen::kGrow);
  EXPECT_FLOAT_EQ(twit->xScale, 1);
  // A full tap on the enlarged control brings it back to 1: the growth does not pile up on the
  // size left over from before.
  w.tap(website);
  EXPECT_FLOAT_EQ(website->xScale, 1);
}

// A bar's caption narrowed to its bar (here a long web address) grows by 1.4 from its
// narrowed width and keeps that width once released.
TEST(About, ABarsCaptionKeepsItsWidthFitThroughAPress) {
  Dialogs w;
  Probe probe;
  // The long address goes in before the dialog opens, since the caption is fitted to its bar while
  // being built.
  w.cfg().url = "WWW.THE-MAKER-OF-THIS-GAME-HAS-A-LONG-NAME.COM";
  w.openAbout();
  probe.online(*w.rt);
  int narrowed = 0;
  for (const char* id : {"website", "otherapp", "rate"}) {
    SCOPED_TRACE(id);
    pf::DisplayObject* bar = w.onAbout(id);
    // restX is the fitted scale, below 1 for a narrowed caption. At 0.8, say, a press gives 0.8 *
    // 1.4 = 1.12 across and 1.4 down, and the release must return to 0.8 and 1. Resetting both to
    // 1 would let the caption run over its bar.
    const float width = bar->contentBounds().width(), restX = bar->xScale;
    if (restX < 1) ++narrowed;
    w.press(bar);
    EXPECT_FLOAT_EQ(bar->xScale, game::Screen::kGrow * restX);
    EXPECT_FLOAT_EQ(bar->yScale, game::Screen::kGrow);
    // Without focus the release has to land on the bar itself to reach it, so the point is taken
    // from the bar as it now stands.
    const pf::Point at = Menus::centre(*bar);
    w.release(at.x, at.y);
    EXPECT_FLOAT_EQ(bar->xScale, restX);
    EXPECT_FLOAT_EQ(bar->yScale, 1);
    EXPECT_NEAR(bar->contentBounds().width(), width, 0.01f);
  }
  // Guards the test itself: if no caption had been narrowed, the checks above would pass without
  // trying the fit.
  EXPECT_GT(narrowed, 0) << "no caption is wider than its bar";
  EXPECT_EQ(w.rt->system().openedURLs.size(), 3u);
}

TEST(About, TheCloseButtonSlidesItAwayAndTheMenuWakes) {
  Dialogs w;
  w.openAbout();
  // The menu is dead meanwhile: no click, no action.
  const int clicks = w.clicks();
  w.tap(w.onMenu("exit"));
  EXPECT_FALSE(w.quitBoxOpen());
  w.tap(w.onAbout("mainmenu"));
  EXPECT_EQ(w.clicks(), clicks + 1);
  // The backdrop goes at once while the dialog is still sliding. The modal flag stays up until the
  // slide ends, so the menu cannot be touched halfway.
  EXPECT_FALSE(w.about().root()->child(1)->isVisible);
  EXPECT_TRUE(w.cfg().modaled);
  w.run(250);
  EXPECT_FALSE(w.about().isopen());
  EXPECT_FALSE(w.cfg().modaled);
  w.tap(w.onMenu("exit"));
  EXPECT_TRUE(w.quitBoxOpen());
}

TEST(About, TheBackKeyClosesItAtOnceWithoutAClick) {
  Dialogs w;
  w.openAbout();
  const int clicks = w.clicks();
  w.key("back", "down");
  // The key acts when it comes up, not when it goes down.
  EXPECT_TRUE(w.about().isopen());
  w.key("back");
  EXPECT_FALSE(w.about().isopen());
  EXPECT_FALSE(w.cfg().modaled);
  // The press that closes the dialog must not also reach the menu, where the back key opens the
  // quit box.
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_EQ(w.clicks(), clicks);
  EXPECT_FALSE(w.rt->exitRequested());
  EXPECT_FALSE(w.about().haskeyhandler());
  // The menu is alive again.
  w.tap(w.onMenu("exit"));
  EXPECT_TRUE(w.quitBoxOpen());
}

TEST(About, ThePromotionTileTakesTheNineteenthPlace) {
  Dialogs w;
  w.toMenu();
  // The promotion must be held before About opens, because the tile is added while the dialog is
  // built.
  w.holdpromotion();
  w.tap(w.onMenu("about"));
  w.run(600);
  pf::Group* root = w.about().root();
  ASSERT_EQ(root->numChildren(), 19);
  auto* tile = static_cast<pf::Group*>(root->child(19));
  EXPECT_FLOAT_EQ(tile->x, game::About::kTileX);
  EXPECT_FLOAT_EQ(tile->y, game::About::kTileY);
  EXPECT_FLOAT_EQ(tile->xScale, 1);
  // Its close button clicks and takes the tile away; the dialog stays.
  const int clicks = w.clicks();
  w.tap(tile->child(2));
  EXPECT_EQ(w.clicks(), clicks + 1);
  // The tile was the last child, so taking it away leaves the other eighteen at their places.
  EXPECT_EQ(root->numChildren(), 18);
  EXPECT_TRUE(w.about().isopen());
}

TEST(Howto, PagesTurnWithNextAndPreviousShownOnlyWhereTheyLead) {
  Dialogs w;
  w.openHowto();
  ASSERT_TRUE(w.howto().isopen());
  EXPECT_TRUE(w.cfg().modaled);
  pf::Group* root = w.howto().root();
  ASSERT_EQ(root->numChildren(), 7);
  // The page is looked up afresh on each call, so the checks do not depend on the image object
  // surviving a turn. Next and back are kept as pointers throughout.
  auto page = [&] { return static_cast<pf::Image*>(root->child(game::Howto::kPage)); };
  pf::DisplayObject* next = w.onHowto("next");
  pf::DisplayObject* back = w.onHowto("back");
  EXPECT_EQ(w.text(root->child(game::Howto::kTitle))->text, "How to Play - Page 1 of 24");
  EXPECT_EQ(page()->path, "manual/ins_page1.jpg");
  EXPECT_TRUE(next->isVisible);
  EXPECT_FALSE(back->isVisible);
  int clicks = w.clicks();
  // From page 1, 23 taps lead to page 24. Back shows from page 2 on, and Next goes only when n
  // reaches 24.
  for (int n = 2; n <= 24; ++n) {
    w.tap(next->isVisible ? next : nullptr);
    EXPECT_EQ(w.clicks(), ++clicks);
    EXPECT_EQ(w.howto().currentpage(), n);
    // The count stays at seven, so a turn must not leave the old page behind beneath the new one.
    EXPECT_EQ(root->numChildren(), 7);
    EXPECT_EQ(page()->path, "manual/ins_page" + std::to_string(n) + ".jpg");
    EXPECT_EQ(next->isVisible, n < 24);
    EXPECT_TRUE(back->isVisible);
  }
  EXPECT_EQ(w.text(root->child(game::Howto::kTitle))->text, "How to Play - Page 24 of 24");
  // A tap where the hidden Next was turns nothing.
  const pf::Point at = Menus::centre(*next);
  w.tap(at.x, at.y);
  EXPECT_EQ(w.howto().currentpage(), 24);
  w.tap(back);
  // clicks still holds the total from the last turn, so this also proves that the tap on the
  // hidden Next made no click.
  EXPECT_EQ(w.clicks(), clicks + 1);
  EXPECT_EQ(w.howto().currentpage(), 23);
  EXPECT_EQ(page()->path, "manual/ins_page23.jpg");
}

TEST(Howto, TheBackKeyClosesAtOnceAndReopeningStartsAtPageOne) {
  Dialogs w;
  w.openHowto();
  // Eight turns from page 1 end on page 9, well away from the page that reopening must show.
  for (int i = 0; i < 8; ++i) w.tap(w.onHowto("next"));
  EXPECT_EQ(w.howto().currentpage(), 9);
  // The menu is dead meanwhile.
  w.tap(w.onMenu("exit"));
  EXPECT_FALSE(w.quitBoxOpen());
  const int clicks = w.clicks();
  w.key("back");
  EXPECT_FALSE(w.howto().isopen());
  EXPECT_FALSE(w.cfg().modaled);
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_EQ(w.clicks(), clicks);
  w.tap(w.onMenu("howto"));
  EXPECT_EQ(w.howto().currentpage(), 1);
  EXPECT_EQ(w.text(w.howto().root()->child(game::Howto::kTitle))->text, "How to Play - Page 1 of 24");
}

TEST(Howto, TheCloseButtonSlidesUpAndTheMenuWakes) {
  Dialogs w;
  w.openHowto();
  // 240 is half the screen's height of 480: this dialog rests around its middle, whereas About
  // rests at 0.
  EXPECT_FLOAT_EQ(w.howto().root()->y, 240);
  w.tap(w.onHowto("mainmenu"));
  EXPECT_TRUE(w.howto().isopen());
  w.run(250);
  EXPECT_FALSE(w.howto().isopen());
  EXPECT_FALSE(w.cfg().modaled);
  w.tap(w.onMenu("exit"));
  EXPECT_TRUE(w.quitBoxOpen());
}

// The in-window alert: a tap on "More apps" offline draws the card over everything; the title
// backdrop goes on moving behind it; the menu and the keys reach only the card; OK closes it.
TEST(Alert, DrawnInTheWindowItIsModalAndTheGameRunsOnBehindIt) {
  Dialogs w;
  // Has to be on before the alert is raised, so that a card is drawn for it.
  w.rt->system().drawAlerts = true;
  w.toMenu();
  Probe::offline(*w.rt);
  w.tap(w.onMenu("moregames"));
  pf::System& sys = w.rt->system();
  ASSERT_NE(sys.openAlert(), nullptr);
  EXPECT_EQ(sys.openAlert()->message, "Internet connectivity is required to see other Games");
  // This reference does not keep the card alive: it turns empty once the alert closes, which is
  // checked after OK. The plain pointer below may be used only until then.
  pf::Ref<pf::Group> cardref = sys.openAlert()->card;
  pf::Group* card = cardref.get();
  ASSERT_NE(card, nullptr);
  // Stage places count from 1, so a place equal to the number of children is the front.
  EXPECT_EQ(w.stageIndex(card), w.rt->stage().numChildren());
  EXPECT_NE(Menus::find(card, "Notification"), nullptr);
  EXPECT_NE(Menus::find(card, "Internet connectivity is required to see other Games"), nullptr);

  // The title keeps moving.
  pf::DisplayObject* ring = w.title().titlechild(game::Scanim::kOuterRing);
  ASSERT_NE(ring, nullptr);
  const float before = ring->rotation;
  w.run(500);
  EXPECT_NE(ring->rotation, before);
  // Touches under the card reach nothing; the back key reaches only the card's last button.
  const int clicks = w.clicks();
  w.tap(w.onMenu("exit"));
  EXPECT_EQ(w.clicks(), clicks);
  EXPECT_FALSE(w.quitBoxOpen());
  // A screen made now still lies under the card.
  w.game->exitdialog().show();
  w.game->exitdialog().out();
  // Gives the runtime one frame after the quit box has come and gone; by then the card must be in
  // front again.
  w.rt->step();
  EXPECT_EQ(w.stageIndex(card), w.rt->stage().numChildren());

  pf::DisplayObject* ok = Menus::find(card, "OK");
  ASSERT_NE(ok, nullptr);
  w.tap(ok);
  EXPECT_EQ(sys.openAlert(), nullptr);
  EXPECT_FALSE(cardref);
  // The record in alerts outlives the card and is marked as answered, while openAlert goes back to
  // null.
  EXPECT_TRUE(sys.alerts[0].answered);
  // The menu wakes; the back key again opens the quit box, and closes it.
  w.key("back");
  EXPECT_TRUE(w.quitBoxOpen());
  w.key("back");
  EXPECT_FALSE(w.quitBoxOpen());
}

TEST(Alert, TheBackKeyAnswersWithTheLastButtonAndNothingElseHearsIt) {
  Dialogs w;
  w.rt->system().drawAlerts = true;
  w.toMenu();
  std::vector<int> pressed;
  // The callback gets the button's number counted from 1, so "Update later" arrives as 2.
  w.rt->system().showAlert("T", "M", {"Update now", "Update later"}, [&](int i) { pressed.push_back(i); });
  w.key("back", "down");
  // With an alert open, the menu key neither answers it nor reaches the main menu, where it would
  // open the quit box.
  w.key("menu");
  EXPECT_TRUE(pressed.empty());
  EXPECT_FALSE(w.quitBoxOpen());
  w.key("back");
  EXPECT_EQ(pressed, std::vector<int>{2});
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_FALSE(w.rt->exitRequested());
  // A tap on the first button, and answerAlert, close it too.
  w.rt->system().showAlert("T", "M", {"Update now", "Update later"}, [&](int i) { pressed.push_back(i); });
  w.tap(Menus::find(w.rt->system().openAlert()->card.get(), "Update now"));
  // Adding 10 sets this alert's answer apart from the earlier ones: answering with 1 records 11,
  // so the full list is 2, 1, 11.
  w.rt->system().showAlert("T", "M", {"A", "B"}, [&](int i) { pressed.push_back(10 + i); });
  pf::Ref<pf::Group> card(w.rt->system().openAlert()->card.get());
  EXPECT_TRUE(w.rt->system().answerAlert(1));
  EXPECT_FALSE(card);
  EXPECT_EQ(pressed, (std::vector<int>{2, 1, 11}));
  // With no alert left, the back key reaches the menu again and opens the quit box.
  w.key("back");
  EXPECT_TRUE(w.quitBoxOpen());
}

}  // namespace
