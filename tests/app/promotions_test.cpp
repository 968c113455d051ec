// The promotions feed against a loopback feed server that each test starts: every failure
// code, hostile feeds and image names, the error and view logs, the tile and the update prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <thread>

#include "app/promotions.h"
#include "platform/network.h"
#include "platform/random.h"
#include "platform/system.h"
#include "screens/mainscreen.h"
#include "support/image_files.h"
#include "support/loopback_http.h"
#include "world.h"

namespace {

using nlohmann::ordered_json;
using testsupport::Framing;
using testsupport::ImageKind;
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

  // Frames until no request is under way (real time, as the loopback server answers); the
  // slowest of them is kept.
  double slowestFrameMs = 0;
  void settle(int maxMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (rt->network().pending() > 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      timedStep();
    }
    timedStep();
  }
  void timedStep() {
    const auto start = std::chrono::steady_clock::now();
    rt->step();
    slowestFrameMs = std::max(slowestFrameMs, msSince(start));
  }
  static double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  void fetch(int maxMs = 5000) {
    promo().initiate();
    EXPECT_EQ(ps().initiating, "T");
    settle(maxMs);
    EXPECT_EQ(ps().initiating, "F");
  }
  std::string png() { return rt->files().read("promoteframe.png", pf::BaseDir::Resource).value(); }
  // The requests for a path, in the order they came (the connectivity probe's bare connections,
  // which the server also records, are no request for any path).
  std::vector<std::string> requestsFor(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.rfind(path, 0) == 0) out.push_back(r);
    return out;
  }
  int requestsTo(const std::string& path) { return static_cast<int>(requestsFor(path).size()); }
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
  const std::string jpegBytes = testsupport::imageFile(164, 79, ImageKind::jpeg);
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
      // Only a 2xx answer is the feed or the image, whatever its body.
      {"feed 999", {999, feedtext(entry())}, {}, {}, "cant_decode", false},
      {"feed 302", {302, feedtext(entry())}, {}, {}, "cant_decode", false},
      {"image 999", {200, feedtext(withimage("promo.png"))}, "promo.png", Reply{999, pngBytes}, "not_imged", true},
      // An image is saved only when it is known to be whole.
      {"image cut, no length", {200, feedtext(withimage("promo.jpg"))}, "promo.jpg",
       Reply{200, jpegBytes, 0, false, static_cast<int>(jpegBytes.size() * 2 / 3), Framing::close}, "not_imged", true},
      {"image whole, no length", {200, feedtext(withimage("promo.jpg"))}, "promo.jpg",
       Reply{200, jpegBytes, 0, false, -1, Framing::close}, "not_imged", true},
      {"image chunked, no last chunk", {200, feedtext(withimage("promo.jpg"))}, "promo.jpg",
       Reply{200, jpegBytes, 0, false, static_cast<int>(jpegBytes.size()), Framing::chunked}, "not_imged", true},
      {"image larger than a tile shows", {200, feedtext(withimage("promo.png"))}, "promo.png",
       Reply{200, testsupport::imageFile(1025, 79, ImageKind::png)}, "not_imged", true},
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

pf::Group* child(pf::Group* g, int n) { return static_cast<pf::Group*>(g->child(n)); }

// The process's peak of resident memory, in bytes, since the last reset.
long long peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What makes an image one to save: a whole 2xx answer with a PNG or JPEG no larger than a tile
// shows, that runs to its end and decodes.
TEST(Promotions, OnlyAWholeSoundPictureOfATilesSizeIsOneToSave) {
  const std::string png = testsupport::imageFile(164, 79, ImageKind::png);
  const std::string jpeg = testsupport::imageFile(164, 79, ImageKind::jpeg);
  auto answer = [](std::string body, long status = 200, bool whole = true) {
    pf::NetworkEvent e;
    e.status = status;
    e.response = std::move(body);
    e.whole = whole;
    return e;
  };
  pf::NetworkEvent noAnswer = answer(png);
  noAnswer.isError = true;
  struct Case {
    const char* what;
    pf::NetworkEvent e;
    bool ok;
  };
  const Case cases[] = {
      {"png", answer(png), true},
      {"jpeg", answer(jpeg), true},
      {"the largest", answer(testsupport::imageFile(1024, 512, ImageKind::png)), true},
      {"too wide", answer(testsupport::imageFile(1025, 79, ImageKind::png)), false},
      {"too tall", answer(testsupport::imageFile(164, 513, ImageKind::jpeg)), false},
      {"bmp", answer(testsupport::imageFile(164, 79, ImageKind::bmp)), false},
      {"not known whole", answer(png, 200, false), false},
      {"status 999", answer(png, 999), false},
      {"status 204", answer(png, 204), true},
      {"no answer", noAnswer, false},
      {"png cut", answer(png.substr(0, png.size() - 12)), false},
      {"jpeg cut", answer(jpeg.substr(0, jpeg.size() * 2 / 3)), false},
      {"jpeg without its last byte", answer(jpeg.substr(0, jpeg.size() - 1)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(game::Promotions::imageok(c.e), c.ok) << c.what;
}

// A whole JPEG is saved and shown whether its length is told or it comes in chunks.
TEST(Promotions, AWholeJpegIsSavedAndShown) {
  const std::string jpeg = testsupport::imageFile(164, 79, ImageKind::jpeg);
  for (Framing framing : {Framing::length, Framing::chunked}) {
    Feed w;
    w.server.route(kFeedPath, {200, feedtext(entry({{"show_image", "T"}, {"image", "promo.jpg"}}))});
    w.server.route("/promote/promo.jpg", {200, jpeg, 0, false, -1, framing});
    w.fetch();
    EXPECT_EQ(w.promo().lastfailure(), "");
    EXPECT_EQ(w.docsText("promo.jpg"), jpeg);
    pf::Group& parent = w.rt->stage().add<pf::Group>();
    EXPECT_NE(w.promo().parseObj(parent, 0, 0, {}), nullptr);
  }
}

// A PNG of 16000 by 16000 pixels in 750 KB is refused from its header: nothing decodes it, so the
// process's memory stays near where it was, and no frame stalls.
TEST(Promotions, APixelBombIsRefusedWithoutDecoding) {
  Feed w;
  const std::string bomb = testsupport::blackPng(16000, 16000);
  ASSERT_LT(bomb.size(), game::Promotions::kMaxImageBytes);
  w.server.route(kFeedPath, {200, feedtext(entry({{"show_image", "T"}}))});
  w.server.route("/promote/promo.png", {200, bomb});
  resetPeakResident();
  const long long before = peakResidentBytes();
  ASSERT_GT(before, 0);
  w.fetch();
  EXPECT_EQ(w.promo().lastfailure(), "not_imged");
  EXPECT_FALSE(w.docsHas("promo.png"));
  EXPECT_LT(peakResidentBytes() - before, 100ll << 20);
  EXPECT_LT(w.slowestFrameMs, 50);
}

// A feed far larger than any feed is refused as it arrives, however the server frames it; no
// frame waits for it.
TEST(Promotions, AnOversizedFeedIsRefusedAsItArrives) {
  ordered_json e = entry();
  const std::string feed = ordered_json{{kKey, e}, {"padding", std::string(15u << 20, 'p')}}.dump();
  const std::string longUpdate = feedtext(entry({{"update_txt", std::string(8u << 20, 'u')}}));
  struct Case {
    const char* what;
    Reply reply;
  };
  const Case cases[] = {{"15 MB, length told", {200, feed}},
                        {"15 MB, no length", {200, feed, 0, false, -1, Framing::close}},
                        {"15 MB, chunked", {200, feed, 0, false, -1, Framing::chunked}},
                        {"8 MB update text", {200, longUpdate}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed w;
    w.server.route(kFeedPath, c.reply);
    w.fetch(10000);
    EXPECT_EQ(w.promo().lastfailure(), "json_no_get");
    EXPECT_FALSE(w.promo().held().has_value());
    EXPECT_LT(w.slowestFrameMs, 50);
  }
}

// With the feed's own limit lifted to the network's, a feed of megabytes is taken, decoded off
// the loop: no frame waits for the decoding.
TEST(Promotions, ALargeFeedIsDecodedOffTheLoop) {
  Feed w;
  w.promo().maxFeedBytes = w.rt->network().settings.maxBodyBytes;
  // Many small values, which take the decoder far longer than one long text.
  ordered_json padding = ordered_json::array();
  for (int i = 0; i < 120000; ++i) padding.push_back(ordered_json{{"k", i}});
  w.server.route(kFeedPath, {200, ordered_json{{kKey, entry()}, {"padding", padding}}.dump()});
  w.fetch(20000);
  EXPECT_EQ(w.promo().lastfailure(), "");
  EXPECT_TRUE(w.promo().showInMainScreen());
  EXPECT_LT(w.slowestFrameMs, 50);
}

// A feed value as the entry reads it: text as it is, anything else as JSON.
std::string textOf(const ordered_json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Texts of megabytes in the feed (with its own limit lifted to the network's, so that only the
// values' bounds stand in the way): each is cut to what the tile or the alert shows, on a
// character's start, before anything lays it out, so the frames that show them stay short. A
// value read for what it says is dropped whole instead.
TEST(Promotions, HugeTextsAreCutToWhatTheTileAndTheAlertShow) {
  using game::Promotion;
  // "é" is two bytes: after the leading "x" each even bound falls inside one, so the cut backs
  // off by a byte.
  std::string accents = "x";
  for (int i = 0; i < 32 * 1024; ++i) accents += "\xc3\xa9";
  struct Case {
    const char* what;
    ordered_json entry;
    std::map<std::string, std::size_t> heldSizes;
  };
  const Case cases[] = {
      {"8 MB update text",
       entry({{"update_txt", std::string(8u << 20, 'u')}, {"nag_version_update", "T"}, {"appversion", "5.1"}}),
       {{"update_txt", Promotion::kMaxUpdateTextBytes}}},
      {"9 MB pitch, long title",
       entry({{"pitch", std::string(9u << 20, 'p')}, {"title", accents}}),
       {{"pitch", Promotion::kMaxPitchBytes}, {"title", Promotion::kMaxTitleBytes - 1}}},
      {"accented texts",
       entry({{"pitch", accents}, {"update_txt", accents}, {"ribbon", accents}, {"store", accents},
              {"toid", ordered_json::array({accents})}, {"nag_version_update", "T"}, {"appversion", 5.1}}),
       {{"pitch", Promotion::kMaxPitchBytes - 1}, {"update_txt", Promotion::kMaxUpdateTextBytes - 1},
        {"ribbon", Promotion::kMaxRibbonBytes - 1}, {"store", Promotion::kMaxLogIdBytes - 1},
        {"toid", Promotion::kMaxLogIdBytes - 1}, {"appversion", 3}}},
      {"overlong words are dropped",
       entry({{"appid", "https://x.org/" + std::string(2000, 'a')}, {"show_mainscreen", "T" + std::string(40, ' ')},
              {"appversion", "5.1" + std::string(40, '0')}}),
       {{"appid", 0}, {"show_mainscreen", 0}, {"appversion", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed w;
    w.promo().maxFeedBytes = w.rt->network().settings.maxBodyBytes;
    w.rt->system().drawAlerts = true;
    w.server.route(kFeedPath, {200, feedtext(c.entry)});
    w.fetch(20000);
    ASSERT_EQ(w.promo().lastfailure(), "");
    const auto p = w.promo().held();
    ASSERT_TRUE(p);
    // The held feed keeps the bounded values; each is the start of what the feed said.
    const ordered_json& held = w.gc().returnPromotion().at(kKey);
    for (const char* k : Promotion::kKeys) {
      const std::string given = textOf(c.entry.at(k)), kept = textOf(held.at(k));
      EXPECT_EQ(kept, Promotion::bounded(k, given)) << k;
      EXPECT_EQ(given.compare(0, kept.size(), kept), 0) << k;
      auto size = c.heldSizes.find(k);
      if (size != c.heldSizes.end()) {
        EXPECT_EQ(kept.size(), size->second) << k;
      } else {
        EXPECT_EQ(kept, given) << k;
      }
    }
    EXPECT_EQ(p->pitch, textOf(held.at("pitch")));
    EXPECT_EQ(p->update_txt, textOf(held.at("update_txt")));

    // The update prompt's frame, its card laid out as the window lays it out.
    auto start = std::chrono::steady_clock::now();
    w.promo().versionUpdate();
    w.timedStep();
    EXPECT_LT(Feed::msSince(start), 50);
    if (const pf::AlertRecord* alert = w.rt->system().openAlert()) {
      EXPECT_EQ(alert->message, std::string(game::Promotions::kUpdateMessage) + p->update_txt);
      w.rt->system().answerAlert(2);
    }
    // The tile's frame: built, and its texts laid out as drawing lays them out.
    start = std::chrono::steady_clock::now();
    pf::Group& parent = w.rt->stage().add<pf::Group>();
    pf::Group* tile = w.promo().parseObj(parent, 160, 240, {});
    ASSERT_NE(tile, nullptr);
    tile->xScale = tile->yScale = 1;
    w.timedStep();
    int texts = 0;
    for (auto& c : child(tile, 1)->children())
      if (auto* text = dynamic_cast<pf::Text*>(c.get())) {
        w.rt->measureText(*text);
        ++texts;
      }
    EXPECT_EQ(texts, 2);
    EXPECT_LT(Feed::msSince(start), 50);
    // And drawn whole; the picture is written out too, so the bound is a generous one.
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(w.rt->screenshot(w.docs.file("shot.png")));
    EXPECT_LT(Feed::msSince(start), 500);
  }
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
  EXPECT_EQ(v.requestsFor("/asp/logerr.asp").front(),
            "/asp/logerr.asp?key1=prpirrowen2_google&key2=com.quorvane.pirrowen2_google%26x%3D1&msg=json_no_get");
  // A success ends the run; the next failure is reported again.
  v.ps().key = kKey;
  v.server.route(kFeedPath, {200, feedtext(entry())});
  v.fetch();
  v.server.route(kFeedPath, {500, "<html></html>"});
  v.fetch();
  v.settle();
  EXPECT_EQ(v.requestsTo("/asp/logerr.asp"), 2);
  EXPECT_EQ(v.requestsFor("/asp/logerr.asp").back(),
            "/asp/logerr.asp?key1=prpirrowen2_google&key2=com.quorvane.pirrowen2_google&msg=cant_decode");
}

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
  EXPECT_EQ(w.requestsFor("/asp/logpr.asp").back(),
            "/asp/logpr.asp?storeid=play%20store&fromid=pirrowen2&toid=other&ribbon=NEW");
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

// The promoted app's link comes from the feed: a tap hands only a web or store link to the
// desktop's opener; a "file:" path or another program's scheme is refused with one line on the
// console.
TEST(Promotions, ATapOpensOnlyAWebOrStoreLink) {
  struct Case {
    const char* appid;
    bool opens;
  };
  for (const Case& c : {Case{"https://example.org/other", true}, Case{"market://details?id=com.quorvane.other", true},
                        Case{"file:///etc/passwd", false}, Case{"file:/home/player/run.desktop", false},
                        Case{"steam://run/10", false}, Case{"x-scheme-handler:evil", false}}) {
    SCOPED_TRACE(c.appid);
    Feed w;
    w.server.route(kFeedPath, {200, feedtext(entry({{"appid", c.appid}}))});
    w.fetch();
    pf::Group& parent = w.rt->stage().add<pf::Group>();
    pf::Group* tile = w.promo().parseObj(parent, 100, 315, [](const pf::TouchEvent&) { return true; });
    ASSERT_NE(tile, nullptr);
    testing::internal::CaptureStderr();
    game::runexec(*child(tile, 1));
    const std::string log = testing::internal::GetCapturedStderr();
    pf::System& sys = w.rt->system();
    EXPECT_EQ(sys.openedURLs, c.opens ? std::vector<std::string>{c.appid} : std::vector<std::string>{});
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.opens ? 0 : 1) << log;
  }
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
  const pf::Color ca = child(a, 1)->child(1)->fill->color, cb = child(b, 1)->child(1)->fill->color;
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
