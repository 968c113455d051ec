// The promotions feed against a loopback feed server that each test starts: every failure
// code, hostile feeds and image names, the error and view logs, the tile and the update prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "app/promotions.h"
#include "platform/network.h"
#include "platform/random.h"
#include "platform/system.h"
#include "screens/mainscreen.h"
#include "support/loopback_http.h"
#include "world.h"

namespace {

using nlohmann::ordered_json;
using testsupport::Reply;

constexpr const char* kFeedPath = "/promote/prpirrowen2_google.txt";
constexpr const char* kKey = "com.quorvane.pirrowen2_google";

// A complete entry for this app: a text tile on every screen, no update prompt.
ordered_json entry() {
  return ordered_json{{"appid", "market://details?id=com.quorvane.other"},
                      {"image", "promo.png"},
                      {"appversion", "5.0"},
                      {"ribbon", "hot"},
                      {"store", "google"},
                      {"fromid", "pirrowen2"},
                      {"toid", "other"},
                      {"show_endlevel", "T"},
                      {"show_endlevel_every", "2"},
                      {"show_mainscreen", "T"},
                      {"title", "Try Other"},
                      {"pitch", "Another puzzle from the same lab."},
                      {"show_image", "F"},
                      {"log_view", "T"},
                      {"nag_version_update", "F"},
                      {"update_txt", " Thanks!"}};
}
// The entry with some values changed.
ordered_json entry(std::initializer_list<std::pair<const char*, ordered_json>> changes) {
  ordered_json e = entry();
  for (const auto& [k, v] : changes) e[k] = v;
  return e;
}
std::string feedtext(const ordered_json& e) { return ordered_json{{kKey, e}}.dump(); }

struct Feed : apptest::World {
  testsupport::LoopbackHttpServer server;

  Feed() {
    game::PromotionSettings& ps = cfg().promotions;
    ps.url = server.url("/promote/");
    ps.log_pr = server.url("/asp/logpr.asp?");
    ps.log_error = server.url("/asp/logerr.asp?");
    online();
  }
  void online() {
    rt->network().settings.probeHost = "127.0.0.1";
    rt->network().settings.probePort = server.port();
  }
  void offline() { rt->network().settings.probePort = testsupport::closedLoopbackPort(); }
  game::Promotions& promo() { return game->promotions(); }
  game::PromotionSettings& ps() { return cfg().promotions; }

  // Frames until no request is under way (real time, as the loopback server answers).
  void settle(int maxMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (rt->network().pending() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      rt->step();
    }
    rt->step();
  }
  void fetch() {
    promo().initiate();
    EXPECT_EQ(ps().initiating, "T");
    settle();
    EXPECT_EQ(ps().initiating, "F");
  }
  std::string png() { return rt->files().read("promoteframe.png", pf::BaseDir::Resource).value(); }
  int requestsTo(const std::string& path) {
    int n = 0;
    for (const auto& r : server.requests()) n += r.rfind(path, 0) == 0;
    return n;
  }
  std::set<std::string> docsFiles() {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(docs.path())) names.insert(e.path().filename().string());
    return names;
  }
};

// Every way a fetch fails, hostile feeds and image names included: each ends with its code,
// clears `initiating`, holds no promotion, writes nothing beyond the rule and leaves the
// player's progress and an earlier image as they were.
TEST(Promotions, EveryFailureEndsWithItsCodeAndWritesNothing) {
  struct Case {
    const char* what;
    Reply feed;
    std::optional<std::string> image;  // the entry's image name (show_image "T")
    std::optional<Reply> imageReply;
    const char* code;
    bool imageRequested;
  };
  auto withimage = [](const std::string& name) { return entry({{"show_image", "T"}, {"image", name}}); };
  ordered_json noUpdate = entry();
  noUpdate.erase("update_txt");
  const std::string pngBytes = Feed().png();
  const std::vector<Case> cases = {
      {"feed 404", {404, "gone"}, {}, {}, "json_no_get", false},
      {"feed 503", {503, "busy"}, {}, {}, "json_no_get", false},
      {"server hangs up", {200, "", 0, true}, {}, {}, "json_no_get", false},
      {"500 with HTML", {500, "<html><body>Server Error</body></html>"}, {}, {}, "cant_decode", false},
      {"not JSON", {200, "{\"" + std::string(kKey) + "\": "}, {}, {}, "cant_decode", false},
      {"empty body", {200, ""}, {}, {}, "cant_decode", false},
      {"no entry", {200, "{\"other_app\": {}}"}, {}, {}, "no_promo", false},
      {"a list, not an object", {200, "[1, 2, 3]"}, {}, {}, "no_promo", false},
      {"entry without update_txt", {200, feedtext(noUpdate)}, {}, {}, "not_tbled", false},
      {"entry is text", {200, "{\"" + std::string(kKey) + "\": \"T\"}"}, {}, {}, "not_tbled", false},
      {"image 404", {200, feedtext(withimage("promo.png"))}, "promo.png", Reply{404, "nope"}, "not_imged", true},
      {"image 500 body", {200, feedtext(withimage("promo.png"))}, "promo.png", Reply{500, pngBytes}, "not_imged",
       true},
      {"image not an image", {200, feedtext(withimage("promo.png"))}, "promo.png", Reply{200, "<html>hi</html>"},
       "not_imged", true},
      {"image cut off", {200, feedtext(withimage("promo.png"))}, "promo.png", Reply{200, pngBytes, 0, false, 40},
       "not_imged", true},
      {"parent folder", {200, feedtext(withimage("../x.png"))}, "../x.png", {}, "not_imged", false},
      {"folder part", {200, feedtext(withimage("sub/x.png"))}, "sub/x.png", {}, "not_imged", false},
      {"the progress file", {200, feedtext(withimage("levels.json"))}, "levels.json", Reply{200, "{}"}, "not_imged",
       false},
      {"the settings file", {200, feedtext(withimage("settings.json"))}, "settings.json", Reply{200, "{}"},
       "not_imged", false},
      {"empty name", {200, feedtext(withimage(""))}, "", {}, "not_imged", false},
      {"not an image name", {200, feedtext(withimage("x.txt"))}, "x.txt", Reply{200, pngBytes}, "not_imged", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed w;
    w.writeDocs("levels.json", "{\"1\":{\"1\":{\"unlocked\":\"T\",\"score\":120}}}");
    w.writeDocs("promo.png", pngBytes);  // an earlier download
    const auto before = w.docsFiles();
    w.server.route(kFeedPath, c.feed);
    if (c.image && c.imageReply) w.server.route("/promote/" + *c.image, *c.imageReply);
    w.ps().gotpromotion = "T";
    w.fetch();
    EXPECT_EQ(w.promo().lastfailure(), c.code);
    EXPECT_EQ(w.ps().gotpromotion, "F");
    EXPECT_EQ(w.ps().promotionerror, "T");
    EXPECT_FALSE(w.promo().showInMainScreen());
    EXPECT_FALSE(w.promo().held().has_value());
    EXPECT_EQ(w.requestsTo("/promote/") - 1, c.imageRequested ? 1 : 0);
    EXPECT_EQ(w.docsFiles(), before);
    EXPECT_EQ(w.docsText("levels.json"), "{\"1\":{\"1\":{\"unlocked\":\"T\",\"score\":120}}}");
    EXPECT_EQ(w.docsText("promo.png"), pngBytes);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(w.docs.path()).parent_path() / "x.png"));
  }
}

// Damaged feeds (bytes changed, dropped or cut off, seeded): each is taken whole or fails with
// one of the feed's codes, and a taken one always holds every key.
TEST(Promotions, DamagedFeedsEndInACodeOrAWholeEntry) {
  const std::string good = feedtext(entry());
  pf::Random random(2027);
  const std::string bytes = "{}[]\":,.0123456789TFtrue-nul \\\x00\xff\xc3";
  int taken = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = good;
    const int edits = random.random(4);
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const std::size_t at = static_cast<std::size_t>(random.random(static_cast<int>(text.size()))) - 1;
      switch (random.random(3)) {
        case 1: text[at] = bytes[static_cast<std::size_t>(random.random(static_cast<int>(bytes.size()))) - 1]; break;
        case 2: text.erase(at, 1); break;
        default: text.resize(at); break;
      }
    }
    pf::NetworkEvent e;
    e.status = 200;
    e.response = text;
    auto c = game::Promotions::checkfeed(e, kKey);
    if (!c.failure) {
      ++taken;
      for (const char* k : game::Promotion::kKeys) { ASSERT_TRUE(c.feed.at(kKey).contains(k)) << text; }
      continue;
    }
    const std::string code = c.failure;
    EXPECT_TRUE(code == "cant_decode" || code == "no_promo" || code == "not_tbled") << code << " for " << text;
  }
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 3000);
}

TEST(Promotions, AServerThatNeverAnswersEndsInJsonNoGet) {
  Feed w;
  w.rt->network().settings.connectTimeoutMs = 300;
  w.rt->network().settings.totalTimeoutMs = 400;
  w.server.route(kFeedPath, {200, feedtext(entry()), 20000});
  const auto start = std::chrono::steady_clock::now();
  w.fetch();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(w.promo().lastfailure(), "json_no_get");
}

// An answer larger than the network's limit is cut off as an error: an image past it fails.
TEST(Promotions, AnOversizedImageIsAFailedDownload) {
  Feed w;
  const std::string png = w.png();
  const std::string feed = feedtext(entry({{"show_image", "T"}}));
  ASSERT_GT(png.size(), feed.size() + 100);
  w.rt->network().settings.maxBodyBytes = feed.size() + 50;
  w.server.route(kFeedPath, {200, feed});
  w.server.route("/promote/promo.png", {200, png});
  w.fetch();
  EXPECT_EQ(w.promo().lastfailure(), "not_imged");
  EXPECT_FALSE(w.docsHas("promo.png"));
}

TEST(Promotions, ARefusedConnectionEndsInJsonNoGet) {
  Feed w;
  w.ps().url = "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/promote/";
  w.fetch();
  EXPECT_EQ(w.promo().lastfailure(), "json_no_get");
}

TEST(Promotions, ASuccessHoldsTheFeedAndWritesTheImageWhole) {
  Feed w;
  // The name goes into the address encoded.
  const ordered_json e = entry({{"show_image", "T"}, {"image", "promo one.png"}});
  w.server.route(kFeedPath, {200, feedtext(e)});
  w.server.route("/promote/promo%20one.png", {200, w.png()});
  w.ps().promotionerror = "T";
  w.fetch();
  EXPECT_EQ(w.promo().lastfailure(), "");
  EXPECT_EQ(w.ps().gotpromotion, "T");
  EXPECT_EQ(w.ps().promotionerror, "F");
  EXPECT_EQ(w.docsText("promo one.png"), w.png());
  ASSERT_TRUE(w.promo().held().has_value());
  EXPECT_EQ(w.promo().held()->title, "Try Other");
  EXPECT_TRUE(w.promo().showInMainScreen());
  EXPECT_TRUE(w.promo().showInEndlevelChoose());
  // The unused third test: levelstarts a multiple of show_endlevel_every (2).
  w.cfg().levelstarts = 3;
  EXPECT_FALSE(w.promo().showInEndlevelEvery());
  w.cfg().levelstarts = 4;
  EXPECT_TRUE(w.promo().showInEndlevelEvery());
  // The image tile shows the downloaded file.
  pf::Group& parent = w.rt->stage().add<pf::Group>();
  pf::Group* tile = w.promo().parseObj(parent, 100, 315, [](const pf::TouchEvent&) { return true; });
  ASSERT_NE(tile, nullptr);
  auto* img = dynamic_cast<pf::Image*>(static_cast<pf::Group*>(tile->child(1))->child(1));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->path, "promo one.png");
  EXPECT_EQ(img->baseDir, pf::BaseDir::Documents);

  // A later failed fetch leaves the last feed held, but no promotion shows.
  w.server.route(kFeedPath, {404, ""});
  w.fetch();
  EXPECT_EQ(w.ps().gotpromotion, "F");
  EXPECT_FALSE(w.promo().showInMainScreen());
  EXPECT_FALSE(w.gc().returnPromotion().empty());
}

// An image that the server answers with 404: "not_imged", and the next main menu starts a new
// fetch; the tile needs its image, so none is built meanwhile.
TEST(Promotions, AMissingImageFailsAndTheNextMenuFetchesAgain) {
  Feed w;
  const ordered_json e = entry({{"show_image", "T"}, {"image", "fresh.png"}});
  w.server.route(kFeedPath, {200, feedtext(e)});
  w.fetch();
  EXPECT_EQ(w.promo().lastfailure(), "not_imged");
  EXPECT_FALSE(w.docsHas("fresh.png"));
  w.game->mainscreen().show();
  EXPECT_EQ(w.ps().initiating, "T");
  w.server.route("/promote/fresh.png", {200, w.png()});
  w.settle();
  EXPECT_EQ(w.ps().gotpromotion, "T");
  EXPECT_EQ(w.requestsTo(kFeedPath), 2);
  // Gone from the folder: the tile is not built and nothing is added.
  w.files().remove("fresh.png");
  pf::Group& parent = w.rt->stage().add<pf::Group>();
  EXPECT_EQ(w.promo().parseObj(parent, 0, 0, {}), nullptr);
  EXPECT_EQ(parent.numChildren(), 0);
}

// Only the first failure after a success (or the start) goes to the error log, its values
// percent-encoded; with `logerror` "F" nothing is sent.
TEST(Promotions, TheErrorLogHearsOnlyTheFirstOfAFailureRun) {
  Feed w;
  w.server.route(kFeedPath, {503, ""});
  w.fetch();
  EXPECT_EQ(w.requestsTo("/asp/logerr.asp"), 0);  // "F" by default

  Feed v;
  v.ps().logerror = "T";
  v.ps().key = "com.quorvane.pirrowen2_google&x=1";
  v.server.route(kFeedPath, {503, ""});
  v.fetch();
  v.settle();
  v.fetch();
  v.settle();
  ASSERT_EQ(v.requestsTo("/asp/logerr.asp"), 1);
  EXPECT_EQ(v.server.requests().at(1),
            "/asp/logerr.asp?key1=prpirrowen2_google&key2=com.quorvane.pirrowen2_google%26x%3D1&msg=json_no_get");
  // A success ends the run; the next failure is reported again.
  v.ps().key = kKey;
  v.server.route(kFeedPath, {200, feedtext(entry())});
  v.fetch();
  v.server.route(kFeedPath, {500, "<html></html>"});
  v.fetch();
  v.settle();
  EXPECT_EQ(v.requestsTo("/asp/logerr.asp"), 2);
  EXPECT_EQ(v.server.requests().back(),
            "/asp/logerr.asp?key1=prpirrowen2_google&key2=com.quorvane.pirrowen2_google&msg=cant_decode");
}

pf::Group* child(pf::Group* g, int n) { return static_cast<pf::Group*>(g->child(n)); }

// "NEW" in capitals is no ribbon word: no ribbon shows, but the view log still hears it. A tap
// opens the promoted app; without connectivity only the alert shows.
TEST(Promotions, TheTileLogsItsTapAndOpensThePromotedApp) {
  Feed w;
  const ordered_json e = entry({{"ribbon", "NEW"}, {"store", "play store"}});
  w.server.route(kFeedPath, {200, feedtext(e)});
  w.fetch();
  pf::Group& parent = w.rt->stage().add<pf::Group>();
  pf::Group* tile = w.promo().parseObj(parent, 100, 315, [](const pf::TouchEvent&) { return true; });
  ASSERT_NE(tile, nullptr);
  EXPECT_FLOAT_EQ(tile->xScale, 0.01f);
  EXPECT_FLOAT_EQ(tile->x, 100);
  pf::Group* promote = child(tile, 1);
  EXPECT_EQ(game::controlid(*promote), "promote");
  EXPECT_EQ(game::controlid(*tile->child(2)), "closepromote");
  for (auto& c : promote->children()) {
    if (auto* img = dynamic_cast<pf::Image*>(c.get())) {
      EXPECT_EQ(img->path.rfind("promote_", 0), std::string::npos);
    }
  }

  w.offline();
  game::runexec(*promote);
  pf::System& sys = w.rt->system();
  ASSERT_EQ(sys.alerts.size(), 1u);
  EXPECT_EQ(sys.alerts[0].message, "Internet connectivity is required to open App Store");
  EXPECT_TRUE(sys.openedURLs.empty());
  w.online();
  game::runexec(*promote);
  w.settle();
  EXPECT_EQ(sys.openedURLs, std::vector<std::string>{"market://details?id=com.quorvane.other"});
  ASSERT_EQ(w.requestsTo("/asp/logpr.asp"), 1);
  EXPECT_EQ(w.server.requests().back(), "/asp/logpr.asp?storeid=play%20store&fromid=pirrowen2&toid=other&ribbon=NEW");
  // As a Nook app: the store popup with the promoted app's id in both places.
  w.cfg().runningasNook = "T";
  game::runexec(*promote);
  ASSERT_EQ(sys.storePopups.size(), 1u);
  EXPECT_EQ(sys.storePopups[0].kind, "appStore");
  EXPECT_EQ(sys.storePopups[0].options.at("iOSAppId"), "market://details?id=com.quorvane.other");
  EXPECT_EQ(sys.storePopups[0].options.at("nookAppEAN"), "market://details?id=com.quorvane.other");
  EXPECT_EQ(sys.storePopups[0].supportedAndroidStores, std::vector<std::string>{"nook"});
  // log_view "F": no log.
  w.gc().returnPromotion()[kKey]["log_view"] = "F";
  game::runexec(*promote);
  w.settle();
  EXPECT_EQ(w.requestsTo("/asp/logpr.asp"), 2);
}

TEST(Promotions, TextTilesDifferInColourAndCloseAtOnce) {
  Feed w;
  const ordered_json e = entry({{"ribbon", "sale"}});
  w.server.route(kFeedPath, {200, feedtext(e)});
  w.fetch();
  pf::Group& parent = w.rt->stage().add<pf::Group>();
  auto listener = [](const pf::TouchEvent&) { return true; };
  pf::Group* a = w.promo().parseObj(parent, 0, 0, listener);
  pf::Group* b = w.promo().parseObj(parent, 0, 0, listener);
  ASSERT_TRUE(a && b);
  const pf::Color ca = child(a, 1)->child(1)->fill.color, cb = child(b, 1)->child(1)->fill.color;
  EXPECT_FALSE(ca == cb);
  for (float v : {ca.r, ca.g, ca.b}) {
    EXPECT_GE(v, 151.f / 255 - 1e-6f);
    EXPECT_LE(v, 250.f / 255 + 1e-6f);
  }
  // The title, the pitch, the frame and the ribbon.
  bool ribbon = false, frame = false;
  for (auto& c : child(a, 1)->children())
    if (auto* img = dynamic_cast<pf::Image*>(c.get())) {
      ribbon = ribbon || img->path == "promote_sale.png";
      frame = frame || img->path == "promoteframe.png";
    }
  EXPECT_TRUE(ribbon && frame);
  pf::Ref<pf::Group> gone(a);
  game::runexec(*a->child(2));
  EXPECT_FALSE(gone);
  EXPECT_EQ(parent.numChildren(), 1);
}

TEST(Promotions, VersionsCompareAsNumbers) {
  struct Case {
    const char* app;
    const char* feed;
    bool newer;
  };
  for (const Case& c : {Case{"5.0", "5.1", true}, Case{"5.0", "5.00", false}, Case{"5.9", "5.10", false},
                        Case{"5.0", "4.9", false}, Case{"5.0", "abc", false}, Case{"5.0", "", false},
                        Case{"5.0", "5.1beta", false}, Case{"x", "6", false}, Case{"5", " 6 ", true}}) {
    SCOPED_TRACE(std::string(c.app) + " / " + c.feed);
    EXPECT_EQ(game::Promotions::newerversion(c.app, c.feed), c.newer);
  }
}

// The update prompt through a fetched feed (its version a JSON number), both buttons, and the
// link with "zune:reviewapp" turned into "zune:navigate".
TEST(Promotions, TheUpdatePromptOffersTheStore) {
  Feed w;
  const ordered_json e = entry({{"nag_version_update", "T"}, {"appversion", 5.1}});
  w.server.route(kFeedPath, {200, feedtext(e)});
  w.fetch();
  pf::System& sys = w.rt->system();
  w.cfg().rateurl = "zune:reviewapp?appid=1&b=zune:reviewapp";
  w.promo().versionUpdate();
  ASSERT_EQ(sys.alerts.size(), 1u);
  EXPECT_EQ(sys.alerts[0].title, "PIRROWEN 2 - New Version Available");
  EXPECT_EQ(sys.alerts[0].message, std::string(game::Promotions::kUpdateMessage) + " Thanks!");
  EXPECT_EQ(sys.alerts[0].buttons, (std::vector<std::string>{"Update now", "Update later"}));
  sys.answerAlert(2);
  EXPECT_TRUE(sys.openedURLs.empty());
  w.promo().versionUpdate();
  sys.answerAlert(1);
  EXPECT_EQ(sys.openedURLs, std::vector<std::string>{"zune:navigate?appid=1&b=zune:navigate"});
  w.offline();
  w.promo().versionUpdate();
  sys.answerAlert(1);
  ASSERT_EQ(sys.alerts.size(), 4u);
  EXPECT_EQ(sys.alerts[3].message, "Internet connectivity is required to view App Store.");
  w.online();
  w.cfg().runningasNook = "T";
  w.promo().versionUpdate();
  sys.answerAlert(1);
  ASSERT_EQ(sys.storePopups.size(), 1u);
  EXPECT_EQ(sys.storePopups[0].options, w.cfg().options.ids());
  // Not prompted: the same version, or no promotion held.
  w.cfg().appversion = "5.10";
  w.promo().versionUpdate();
  w.cfg().appversion = "5.0";
  w.ps().gotpromotion = "F";
  w.promo().versionUpdate();
  EXPECT_EQ(sys.alerts.size(), 5u);
}

// On the main menu: a promotion served from loopback shows 5 s after the menu, Play moves out
// of its way, and the update prompt follows.
TEST(Promotions, TheMainMenuPlacesTheTileAndOffersTheUpdate) {
  Feed w;
  const ordered_json e = entry({{"nag_version_update", "T"}, {"appversion", "5.1"}});
  // The answer waits a little, so that the fetch is surely still under way 100 ms after it began.
  w.server.route(kFeedPath, {200, feedtext(e), 400});
  w.game->start();
  w.run(5100);  // the menu shows and starts the fetch
  EXPECT_EQ(w.ps().initiating, "T");
  w.settle();
  EXPECT_EQ(w.ps().gotpromotion, "T");
  w.run(5600);
  game::Mainscreen& menu = w.game->mainscreen();
  pf::DisplayObject* promote = nullptr;
  for (auto& c : menu.root()->children())
    if (c->isGroup() && static_cast<pf::Group&>(*c).numChildren() == 2 &&
        game::controlid(*static_cast<pf::Group&>(*c).child(1)) == "promote")
      promote = c.get();
  ASSERT_NE(promote, nullptr);
  EXPECT_FLOAT_EQ(promote->x, 100);
  EXPECT_FLOAT_EQ(promote->xScale, 1);
  EXPECT_NEAR(menu.play()->x, 260, 1);
  ASSERT_NE(w.rt->system().openAlert(), nullptr);
  EXPECT_EQ(w.rt->system().openAlert()->title, "PIRROWEN 2 - New Version Available");
}

}  // namespace
