// The maker's promotions feed: this app's entry is fetched and checked, its image downloaded,
// and the screens show a tile (an image or a text card) that leads to the promoted app. The
// same entry can prompt the player to update the app. Failed fetches and taps on the tile
// can be reported to the maker's two logs.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/json.h"
#include "platform/network.h"
#include "platform/task.h"

namespace game {

class Game;

// This app's entry of the feed, every value as text, each within its bound.
struct Promotion {
  std::string appid, image, appversion, ribbon, store, fromid, toid, show_endlevel, show_endlevel_every,
      show_mainscreen, title, pitch, show_image, log_view, nag_version_update, update_txt;
  // The 16 keys an entry must hold, all of them, for the feed to be taken.
  static constexpr std::array<const char*, 16> kKeys{
      "appid",  "image",         "appversion", "ribbon",          "store", "fromid",     "toid",     "show_endlevel",
      "show_endlevel_every", "show_mainscreen", "title", "pitch", "show_image", "log_view", "nag_version_update",
      "update_txt"};

  // Anyone on the way from the maker's site can write the feed, so every value gets a length
  // that the tile, the alert or the log can use, in bytes. The texts shown are cut there (at
  // the start of a character):
  // - the title fills the bar, 156 units wide at size 15 (about 22 letters), and is squeezed
  //   to fit beyond that: at half its width, some 45 letters, it is still read;
  // - the pitch box, 130 by 59 units, holds three lines of some 22 letters at size 14;
  // - the update prompt's card holds its fixed message and about ten lines more of some 28
  //   letters at size 14 on the 480 units of the screen, capitals included.
  static constexpr std::size_t kMaxTitleBytes = 48;
  static constexpr std::size_t kMaxPitchBytes = 72;
  static constexpr std::size_t kMaxUpdateTextBytes = 300;
  // What only goes to the view log is cut too: a ribbon word is four letters; the store and the
  // two app ids are short names.
  static constexpr std::size_t kMaxRibbonBytes = 16;
  static constexpr std::size_t kMaxLogIdBytes = 128;
  // A value read for what it says is never cut, since a cut one would say something else (a
  // link leading elsewhere, another file's name, another number); a longer one is dropped
  // whole, which the game takes as no link, no image name, no version, no flag.
  static constexpr std::size_t kMaxLinkBytes = 1024;
  static constexpr std::size_t kMaxImageNameBytes = 128;
  static constexpr std::size_t kMaxWordBytes = 32;  // versions, counts and "T"/"F" flags

  // A value of the entry (as text) within the bound of its key.
  static std::string bounded(std::string_view key, std::string text);
  // The entry read from a feed entry holding every key (values that are not text are written
  // out as JSON), each value within its bound.
  static Promotion from(const pf::OrderedJson& entry);
  bool operator==(const Promotion&) const = default;
};

// Why a fetch failed (the error log's `msg`).
namespace promofail {
inline constexpr const char* json_no_get = "json_no_get";
inline constexpr const char* cant_decode = "cant_decode";
inline constexpr const char* no_promo = "no_promo";
inline constexpr const char* not_tbled = "not_tbled";
inline constexpr const char* not_imged = "not_imged";
}  // namespace promofail

// The promotion tile's two controls, as every screen that shows the tile tells them apart.
namespace promotecontrol {
inline const std::string tile = "promote";        // opens the promoted app
inline const std::string close = "closepromote";  // takes the tile away
// True for either control of the tile.
inline bool is(const std::string& id) { return id == tile || id == close; }
}  // namespace promotecontrol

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
  // The feed is a few kilobytes of text; an answer longer than this is refused as it arrives.
  static constexpr std::size_t kMaxFeedBytes = 256u << 10;
  // The tile shows its picture at 164 by 79 units, which even a 4K screen in portrait (about
  // 6.5 pixels a unit) draws in about 1070 by 515 pixels: a larger picture only costs memory
  // and time, so one whose header says it is larger is refused before it is decoded.
  static constexpr int kMaxImageWidth = 1024, kMaxImageHeight = 512;
  // More than a picture of that size takes even stored without compression.
  static constexpr std::size_t kMaxImageBytes = 4u << 20;

  // The longest feed answer taken (tests raise it to see the values' own bounds hold).
  std::size_t maxFeedBytes = kMaxFeedBytes;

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
  // decoded feed (this app's entry in it with every value within its bound) and this app's
  // entry. It touches nothing but its arguments, so it runs off the loop.
  struct FeedCheck {
    const char* failure = nullptr;
    pf::OrderedJson feed;
    Promotion promotion;
  };
  static FeedCheck checkfeed(const pf::NetworkEvent& e, const std::string& key);
  // The image's answer is one to save: a whole 2xx answer holding a PNG or JPEG whose header
  // gives a size the tile can show, that runs to its end and decodes as that size. Off the
  // loop too.
  static bool imageok(const pf::NetworkEvent& e);

 private:
  void onfeed(FeedCheck c, bool report);
  void onimage(const pf::NetworkEvent& e, bool ok, const std::string& name, pf::OrderedJson feed, bool report);
  void succeed(pf::OrderedJson feed);
  void fail(const char* code, bool report);
  // A request whose answer is dropped once the game is gone.
  void get(const std::string& url, pf::NetworkListener fn) { get(url, {}, std::move(fn)); }
  void get(const std::string& url, pf::RequestOptions options, pf::NetworkListener fn);
  void buildtext(pf::Group& promote, const Promotion& p);

  Game& game_;
  std::string lastfailure_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
