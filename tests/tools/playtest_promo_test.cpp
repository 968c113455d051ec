// The playtest's promotions and alert commands, against a loopback feed server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/loopback_http.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

// Builds the served feed: a JSON object with one entry, keyed by the app's id and turned into
// text. The entry's values are strings, flags included, with "T" for a set flag.
std::string feed() {
  json e;
  // Every field is present but blank first, so the assignments below must follow this loop; run
  // earlier, the title and ribbon would be wiped.
  for (const char* k : {"appid", "image", "ribbon", "store", "fromid", "toid", "show_endlevel", "show_endlevel_every",
                        "title", "pitch", "show_image", "log_view", "update_txt"})
    e[k] = "";
  e["appversion"] = "5.1";
  e["show_mainscreen"] = "T";
  e["nag_version_update"] = "T";
  e["title"] = "Other";
  e["ribbon"] = "new";
  return json{{"com.quorvane.pirrowen2_google", e}}.dump();
}

TEST(PlaytestPromotions, FeedPromoAlertAndAnswer) {
  testsupport::LoopbackHttpServer server;
  server.route("/promote/prpirrowen2_google.txt", {200, feed()});
  playtest::Driver d({});
  EXPECT_TRUE(d.run("feed nowhere").contains("error"));
  // The address goes in without its closing slash and comes back with one, so "/promote" and
  // "/promote/" name the same feed.
  json set = d.run("feed " + server.url("/promote"));
  EXPECT_EQ(set["url"], server.url("/promote/"));
  EXPECT_EQ(d.run("start")["ok"], true);
  d.run("advance 5100");
  EXPECT_EQ(d.run("netwait 3000")["ok"], true);
  json promo = d.run("promo");
  EXPECT_EQ(promo["promotions"]["gotpromotion"], "T");
  EXPECT_EQ(promo["promotions"]["initiating"], "F");
  // The log address hangs on the server's root, not on the feed's "/promote/" folder.
  EXPECT_EQ(promo["promotions"]["log_error"], server.url("/asp/logerr.asp?"));
  EXPECT_EQ(promo["entry"]["title"], "Other");
  EXPECT_EQ(promo["failure"], "");

  // The alert is not up as soon as the feed has arrived; it takes the further 5600 ms advanced
  // below.
  EXPECT_TRUE(d.run("alert")["alert"].is_null());
  d.run("advance 5600");
  json alert = d.run("alert");
  ASSERT_TRUE(alert["alert"].is_object());
  EXPECT_EQ(alert["alert"]["title"], "PIRROWEN 2 - New Version Available");
  EXPECT_EQ(alert["alert"]["buttons"], (json{"Update now", "Update later"}));
  // Two buttons are shown, so 3 is refused and the alert stays up for the valid answer 2. That
  // answer closes it, which leaves nothing for the last answer to act on.
  EXPECT_TRUE(d.run("answer 3").contains("error"));
  EXPECT_EQ(d.run("answer 2")["ok"], true);
  EXPECT_TRUE(d.run("alert")["alert"].is_null());
  EXPECT_TRUE(d.run("answer 1").contains("error"));
}

// A feed that fails shows its code.
TEST(PlaytestPromotions, AFailedFetchShowsItsCode) {
  testsupport::LoopbackHttpServer server;
  // The reply has both an error status and a body that is not JSON; the code expected below is the
  // one for decoding, and no entry is kept.
  server.route("/promote/prpirrowen2_google.txt", {500, "<html></html>"});
  playtest::Driver d({});
  d.run("feed " + server.url("/promote/"));
  d.run("start");
  d.run("advance 5100");
  d.run("netwait");
  json promo = d.run("promo");
  EXPECT_EQ(promo["failure"], "cant_decode");
  EXPECT_EQ(promo["promotions"]["promotionerror"], "T");
  EXPECT_TRUE(promo["entry"].is_null());
}

}  // namespace
