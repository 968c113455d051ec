// The maker's promotions feed: this app's entry is fetched and checked, its image downloaded,
// and the screens show a tile (an image or a text card) that leads to the promoted app. The
// same entry can prompt the player to update the app. Failed fetches and taps on the tile
// can be reported to the maker's two logs.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/json.h"
#include "platform/network.h"
#include "platform/task.h"

namespace game {

class Game;

// This app's entry of the feed, every value as text.
struct Promotion {
  std::string appid, image, appversion, ribbon, store, fromid, toid, show_endlevel, show_endlevel_every,
      show_mainscreen, title, pitch, show_image, log_view, nag_version_update, update_txt;
  // The 16 keys an entry must hold, all of them, for the feed to be taken.
  static constexpr std::array<const char*, 16> kKeys{
      "appid",  "image",         "appversion", "ribbon",          "store", "fromid",     "toid",     "show_endlevel",
      "show_endlevel_every", "show_mainscreen", "title", "pitch", "show_image", "log_view", "nag_version_update",
      "update_txt"};
  // The entry read from a feed entry holding every key (values that are not text are written
  // out as JSON).
  static Promotion from(const pf::OrderedJson& entry);
};

// Why a fetch failed (the error log's `msg`).
namespace promofail {
inline constexpr const char* json_no_get = "json_no_get";
inline constexpr const char* cant_decode = "cant_decode";
inline constexpr const char* no_promo = "no_promo";
inline constexpr const char* not_tbled = "not_tbled";
inline constexpr const char* not_imged = "not_imged";
}  // namespace promofail

class Promotions {
 public:
  static constexpr float kTileWidth = 164, kTileHeight = 79;
  static constexpr float kFrameWidth = 176, kFrameHeight = 91;
  static constexpr float kRibbonSize = 58, kCloseSize = 25;
  static constexpr const char* kNoLinkStore = "Internet connectivity is required to open App Store";
  static constexpr const char* kNoLinkUpdate = "Internet connectivity is required to view App Store.";
  static constexpr const char* kUpdateMessage =
      "There is a new version available in the app store, to maximize gameplay experience, it's advisable to "
      "update your version.";

  explicit Promotions(Game& g);
  ~Promotions();
  Promotions(const Promotions&) = delete;
  Promotions& operator=(const Promotions&) = delete;

  // Starts a fetch of the feed (its callers start one only while none runs).
  void initiate();
  bool showInMainScreen() const;
  bool showInEndlevelChoose() const;
  // The show test that also asks for `levelstarts` to be a multiple of `show_endlevel_every`
  // (no screen uses it).
  bool showInEndlevelEvery() const;
  // The update prompt, when the feed knows a newer version of the app.
  void versionUpdate();
  // Builds the promotion tile into a parent at (x, y) at scale 0.01, its two controls handing
  // their touches to the caller's listener; nothing when no promotion is held or its image is
  // missing.
  pf::Group* parseObj(pf::Group& parent, float x, float y, pf::TouchListener listener);
  // A tap on the tile, to the view log.
  void logpr();
  // A failed fetch, to the error log.
  void logerror(const std::string& code);

  // The held entry, while a checked feed is held.
  std::optional<Promotion> held() const;
  // The failure code of the last fetch that failed ("" after a success), for the playtest.
  const std::string& lastfailure() const { return lastfailure_; }

  // The rule for the image's file name: a plain name in the documents folder ending in
  // ".png", ".jpg" or ".jpeg" that is none of the game's own files.
  static bool imagenameok(const std::string& name);
  // Both read as numbers and the app's is the smaller.
  static bool newerversion(const std::string& app, const std::string& feed);

  // The feed's answer checked for this app's key: the failure code, or nothing with the
  // decoded feed and this app's entry.
  struct FeedCheck {
    const char* failure = nullptr;
    pf::OrderedJson feed;
    Promotion promotion;
  };
  static FeedCheck checkfeed(const pf::NetworkEvent& e, const std::string& key);

 private:
  void onfeed(const pf::NetworkEvent& e, bool report);
  void onimage(const pf::NetworkEvent& e, const std::string& name, pf::OrderedJson feed, bool report);
  void succeed(pf::OrderedJson feed);
  void fail(const char* code, bool report);
  // A request whose answer is dropped once the game is gone.
  void get(const std::string& url, pf::NetworkListener fn);
  void buildtext(pf::Group& promote, const Promotion& p);

  Game& game_;
  std::string lastfailure_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
