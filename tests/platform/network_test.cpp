#include "platform/network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/curl_library.h"
#include "platform/files.h"
#include "support/headless.h"
#include "support/loopback_http.h"

namespace {

using pf::NetworkEvent;
using testing_support::Headless;
using testsupport::LoopbackHttpServer;
using testsupport::Reply;

using Clock = std::chrono::steady_clock;

struct NetworkTest : ::testing::Test {
  Headless h;
  LoopbackHttpServer server;
  bool inFrame = false;

  NetworkTest() {
    h->network().settings.connectTimeoutMs = 2000;
    h->network().settings.totalTimeoutMs = 2000;
  }
  pf::Network& net() { return h->network(); }

  // A listener that keeps its event and checks that it runs inside a frame of the loop.
  pf::NetworkListener keep(std::optional<NetworkEvent>& out) {
    return [this, &out](const NetworkEvent& e) {
      EXPECT_TRUE(inFrame) << "a completion ran outside the loop";
      EXPECT_FALSE(out) << "a completion ran twice";
      out = e;
    };
  }
  // Runs frames until nothing is pending (the network works in real time, so frames are
  // spaced a little); false when that takes more than a few seconds.
  bool settle() {
    const auto giveUp = Clock::now() + std::chrono::seconds(8);
    while (net().pending() > 0) {
      if (Clock::now() > giveUp) return false;
      inFrame = true;
      h->step();
      inFrame = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  NetworkEvent get(const std::string& url) {
    std::optional<NetworkEvent> got;
    net().request(url, keep(got));
    EXPECT_FALSE(got) << "no completion inside request()";
    EXPECT_TRUE(settle());
    return got.value_or(NetworkEvent{true, -999, "no completion"});
  }
};

TEST_F(NetworkTest, GetReportsStatusAndBody) {
  server.route("/ok", {200, "feed text"});
  server.route("/broken", {500, "<html>oops</html>"});
  server.route("/hangup", {200, "", 0, true});
  server.route("/slow", {200, "late", 5000});
  testsupport::StalledListener stalled;
  net().settings.connectTimeoutMs = 200;
  net().settings.totalTimeoutMs = 300;
  struct Case {
    std::string url;
    bool isError;
    long status;
    std::string body;
  };
  const int closed = testsupport::closedLoopbackPort();
  for (const Case& c : {Case{server.url("/ok?x=1"), false, 200, "feed text"},
                        Case{server.url("/absent"), false, 404, "not found"},
                        Case{server.url("/broken"), false, 500, "<html>oops</html>"},
                        Case{server.url("/hangup"), true, -1, ""},
                        Case{server.url("/slow"), true, -1, ""},
                        Case{"http://127.0.0.1:" + std::to_string(closed) + "/", true, -1, ""},
                        Case{"http://127.0.0.1:" + std::to_string(stalled.port()) + "/", true, -1, ""},
                        Case{"ftp://127.0.0.1/file", true, -1, ""}}) {
    SCOPED_TRACE(c.url);
    NetworkEvent e = get(c.url);
    EXPECT_EQ(e.isError, c.isError);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.response, c.body);
  }
  EXPECT_EQ(server.requests().front(), "/ok?x=1");
}

// Every listener here is made by keep(), which also checks that it runs inside a frame.
// A game that has not gone online carries no HTTP library: the first transfer loads it.
// (Each test runs in a process of its own.)
TEST_F(NetworkTest, TheHttpLibraryComesWithTheFirstTransfer) {
  server.route("/ok", {200, "feed text"});
  h->advance(100);
  EXPECT_FALSE(net().tcpConnect("127.0.0.1", server.port(), 500) && pf::curlLibraryLoaded());
  EXPECT_FALSE(pf::curlLibraryLoaded()) << "not for the probe, nor for frames";
  const NetworkEvent e = get(server.url("/ok"));
  EXPECT_TRUE(pf::curlLibraryLoaded());
  EXPECT_FALSE(e.isError);
  EXPECT_EQ(e.response, "feed text");
}

TEST_F(NetworkTest, CompletionsArriveOnlyInAFrame) {
  server.route("/a", {200, "a"});
  std::optional<NetworkEvent> a, b;
  net().request(server.url("/a"), keep(a));
  net().download(server.url("/a"), "../escape.png", keep(b));  // fails at once, reports later
  EXPECT_EQ(net().pending(), 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(a || b);
  EXPECT_TRUE(settle());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->response, "a");
  EXPECT_TRUE(b->isError);
  EXPECT_EQ(net().pending(), 0);
}

TEST_F(NetworkTest, DownloadSavesOnlyACompleteAnswer) {
  const std::string png("\x89PNG\r\n\x1a\n\0\x01", 10);
  server.route("/promote/tile.png", {200, png});
  pf::Files& files = h->files();
  ASSERT_TRUE(files.write("old.png", "old image"));

  std::optional<NetworkEvent> ok, missing, failed;
  net().download(server.url("/promote/tile.png"), "tile.png", keep(ok));
  net().download(server.url("/promote/gone.png"), "old.png", keep(missing));
  net().download("http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/x.png", "x.png",
                 keep(failed));
  ASSERT_TRUE(settle());

  ASSERT_TRUE(ok && missing && failed);
  EXPECT_FALSE(ok->isError);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->response, "tile.png");
  EXPECT_EQ(files.read("tile.png", pf::BaseDir::Documents), png);

  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(files.read("old.png", pf::BaseDir::Documents), "old image");

  EXPECT_TRUE(failed->isError);
  EXPECT_EQ(failed->status, -1);
  EXPECT_FALSE(files.exists("x.png", pf::BaseDir::Documents));
}

TEST_F(NetworkTest, DownloadRefusesNamesThatLeaveTheDocumentsFolder) {
  server.route("/img.png", {200, "data"});
  for (const char* name : {"../img.png", "sub/img.png", "/tmp/img.png", "..", ""}) {
    SCOPED_TRACE(name);
    std::optional<NetworkEvent> got;
    net().download(server.url("/img.png"), name, keep(got));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->isError);
    EXPECT_EQ(got->status, -1);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetworkTest, ListenerMayStartTheNextRequest) {
  server.route("/feed", {200, "{}"});
  server.route("/image", {200, "png"});
  std::optional<NetworkEvent> second;
  net().request(server.url("/feed"), [&](const NetworkEvent&) { net().download(server.url("/image"), "i.png", keep(second)); });
  ASSERT_TRUE(settle());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
}

TEST_F(NetworkTest, DroppingTheServiceDropsItsListeners) {
  server.route("/slow", {200, "late", 5000});
  bool ran = false;
  auto own = pf::makeNetwork(*h);
  own->request(server.url("/slow"), [&](const NetworkEvent&) { ran = true; });
  own->poll();
  own.reset();
  h->step();
  EXPECT_FALSE(ran);
}

// Whether a body is known to be all there is, by how the server framed it: an announced length
// or a chunked transfer's last chunk tell; an answer that ends when the server closes does not.
// A download saves only a whole answer.
TEST_F(NetworkTest, AnAnswerIsWholeOnlyWhenItsEndIsKnown) {
  using testsupport::Framing;
  const std::string body(5000, 'b');
  struct Case {
    const char* what;
    Reply reply;
    bool isError, whole;
  };
  const Case cases[] = {
      {"length", {200, body}, false, true},
      {"length cut", {200, body, 0, false, 3000}, true, false},
      {"closed, all sent", {200, body, 0, false, -1, Framing::close}, false, false},
      {"closed early", {200, body, 0, false, 3000, Framing::close}, false, false},
      {"chunked", {200, body, 0, false, -1, Framing::chunked}, false, true},
      {"chunked, no last chunk", {200, body, 0, false, 5000, Framing::chunked}, true, false},
      {"chunked cut", {200, body, 0, false, 3000, Framing::chunked}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.route("/b", c.reply);
    const NetworkEvent e = get(server.url("/b"));
    EXPECT_EQ(e.isError, c.isError);
    EXPECT_EQ(e.whole, c.whole);
    if (c.whole) {
      EXPECT_EQ(e.response, body);
    }

    h->files().remove("b.png");
    std::optional<NetworkEvent> saved;
    net().download(server.url("/b"), "b.png", keep(saved));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->isError, !c.whole);
    EXPECT_EQ(h->files().read("b.png", pf::BaseDir::Documents).value_or("none"), c.whole ? body : "none");
  }
}

// A request's own limit, below the network's: a body over it fails whether its length is
// announced (refused before the body) or not (ended where it passes the limit).
TEST_F(NetworkTest, ARequestsLimitRefusesALargerBody) {
  using testsupport::Framing;
  const std::string big(3u << 20, 'x');
  server.route("/told", {200, big});
  server.route("/untold", {200, big, 0, false, -1, Framing::close});
  server.route("/small", {200, "small", 0, false, -1, Framing::close});
  pf::RequestOptions limited;
  limited.maxBodyBytes = 64u << 10;
  for (const char* path : {"/told", "/untold", "/small"}) {
    SCOPED_TRACE(path);
    std::optional<NetworkEvent> got;
    net().request(server.url(path), limited, keep(got));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(got);
    const bool small = std::string(path) == "/small";
    EXPECT_EQ(got->isError, !small);
    EXPECT_TRUE(got->response == (small ? "small" : "")) << got->response.size() << " bytes kept";
  }
  // A limit above the network's own is held to the network's.
  net().settings.maxBodyBytes = 1000;
  limited.maxBodyBytes = 10u << 20;
  std::optional<NetworkEvent> got;
  net().request(server.url("/told"), limited, keep(got));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(got && got->isError);
}

// Work on an answer runs on another thread while the loop's frames go on at their pace; the
// listener then gets the event as that work left it, in a frame, and the request counts as
// pending until then.
TEST_F(NetworkTest, WorkOffTheLoopLeavesTheFramesFree) {
  server.route("/feed", {200, "raw"});
  const auto loop = std::this_thread::get_id();
  std::thread::id worker;
  pf::RequestOptions o;
  o.offLoop = [&worker](NetworkEvent& e) {
    worker = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    e.response = "decoded " + e.response;
  };
  std::optional<NetworkEvent> got;
  net().request(server.url("/feed"), o, keep(got));
  const auto start = Clock::now();
  double slowest = 0;
  while (net().pending() > 0 && Clock::now() - start < std::chrono::seconds(8)) {
    const auto before = Clock::now();
    inFrame = true;
    h->step();
    inFrame = false;
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->response, "decoded raw");
  EXPECT_NE(worker, loop);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_LT(slowest, 100);
}

// Dropping the network while work runs off the loop waits for that work and runs no listener.
TEST_F(NetworkTest, DroppingTheServiceDuringWorkOffTheLoopRunsNoListener) {
  server.route("/feed", {200, "raw"});
  bool ran = false;
  std::atomic<bool> started{false};
  auto own = pf::makeNetwork(*h);
  pf::RequestOptions o;
  o.offLoop = [&started](NetworkEvent&) {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  own->request(server.url("/feed"), o, [&](const NetworkEvent&) { ran = true; });
  const auto giveUp = Clock::now() + std::chrono::seconds(5);
  while (!started && Clock::now() < giveUp) {
    own->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(started);
  own.reset();
  h->step();
  EXPECT_FALSE(ran);
}

TEST(TcpProbe, OpenClosedAndStalledPorts) {
  Headless h;
  LoopbackHttpServer open;
  testsupport::StalledListener stalled;
  pf::Network& net = h->network();
  EXPECT_TRUE(net.tcpConnect("127.0.0.1", open.port(), 1000));
  EXPECT_TRUE(net.tcpConnect("localhost", open.port(), 1000));
  EXPECT_FALSE(net.tcpConnect("127.0.0.1", testsupport::closedLoopbackPort(), 1000));

  const auto start = Clock::now();
  EXPECT_FALSE(net.tcpConnect("127.0.0.1", stalled.port(), 300));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GE(waited, 250);  // it gave up at the time-out, not at once for another reason
  EXPECT_LT(waited, 3000);

  // The probe reads its target from the settings.
  net.settings.probeHost = "127.0.0.1";
  net.settings.probePort = open.port();
  EXPECT_TRUE(net.probe());
  net.settings.probePort = stalled.port();
  net.settings.probeTimeoutMs = 100;
  EXPECT_FALSE(net.probe());
}

TEST(LoopbackOnly, HeadlessNetworkStaysOnTheMachine) {
  Headless h;
  EXPECT_TRUE(h->network().settings.loopbackOnly);
  struct Case {
    const char* host;
    bool loopback;
  };
  for (Case c : {Case{"localhost", true}, Case{"127.0.0.1", true}, Case{"127.9.8.7", true}, Case{"::1", true},
                 Case{"[::1]", true}, Case{"example.com", false}, Case{"10.0.0.1", false}, Case{"128.0.0.1", false},
                 Case{"localhost.example.com", false}, Case{"::2", false}, Case{"", false}}) {
    EXPECT_EQ(pf::isLoopbackHost(c.host), c.loopback) << c.host;
  }
}

TEST(PercentEncode, QueryValues) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"", ""}, Case{"AZaz09-._~", "AZaz09-._~"}, Case{"a b&c=d", "a%20b%26c%3Dd"},
                        Case{"new/hot?", "new%2Fhot%3F"}, Case{"100%", "100%25"}, Case{"é", "%C3%A9"},
                        Case{"+#", "%2B%23"}}) {
    EXPECT_EQ(pf::percentEncode(c.in), c.out) << c.in;
  }
}

}  // namespace
