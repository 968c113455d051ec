// The app's configuration record, the stored settings and level progress, and the display,
// formatting and network services that every screen shares.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/object_records.h"
#include "platform/display.h"
#include "platform/json.h"
#include "platform/task_group.h"

namespace game {

class Game;

// Flags as the configuration and the stored files hold them.
namespace flag {
inline constexpr const char* T = "T";
inline constexpr const char* F = "F";
}  // namespace flag

// The user toggles' two values.
namespace toggle {
inline constexpr const char* on = "on";
inline constexpr const char* off = "off";
}  // namespace toggle

// Everything that names the maker: addresses, the package id and the account identifiers.
namespace maker {
inline constexpr const char* site = "http://www.quorvane.com";  // the feed and the logs live here
inline constexpr const char* webaddress = "QUORVANE.COM";  // as the splash and About show it
inline constexpr const char* email = "SUPPORT@QUORVANE.COM";
inline constexpr const char* publisher = "QUORVANE";
inline constexpr const char* name = "Quorvane";  // as About's lines spell it
inline constexpr const char* packageid = "com.quorvane.pirrowen2";
inline constexpr const char* motto = "Orrinwake in his secret laboratory.";
inline constexpr const char* fbappid = "284610937752196";
inline constexpr const char* fbpageid = "107385920416583";
inline constexpr const char* fbpagebrowser = "https://www.facebook.com/quorvane";
inline constexpr const char* tpage = "https://twitter.com/quorvane";
inline constexpr const char* iosappid = "1672094318";
inline constexpr const char* nookean = "2940046182395";
// The ad network's published sample ids: they serve test ads only.
inline constexpr const char* adappid = "ca-app-pub-3940256099942544~3347511713";
inline constexpr const char* bannerid = "ca-app-pub-3940256099942544/6300978111";
inline constexpr const char* interstitialid = "ca-app-pub-3940256099942544/1033173712";
}  // namespace maker

// `modaledwindow` of AppConfig while the quit confirmation is open.
namespace modalwindow {
inline constexpr const char* exitbox = "exitbox";
}  // namespace modalwindow

// What the native rating and store popups are handed.
struct StorePopupOptions {
  std::string iOSAppId = maker::iosappid;
  std::string nookAppEAN = maker::nookean;
  std::vector<std::string> supportedAndroidStores{"nook"};
  // The ids under the keys the popups read.
  std::map<std::string, std::string> ids() const { return {{"iOSAppId", iOSAppId}, {"nookAppEAN", nookAppEAN}}; }
};

struct PromotionSettings {
  std::string url = std::string(maker::site) + "/promote/";
  std::string key = std::string(maker::packageid) + "_google";
  std::string gotpromotion = flag::F;
  std::string initiating = flag::F;
  std::string promotefile = "prpirrowen2_google";
  std::string promotionerror = flag::F;
  std::string logerror = flag::F;
  std::string log_pr = std::string(maker::site) + "/asp/logpr.asp?";
  std::string log_error = std::string(maker::site) + "/asp/logerr.asp?";
};

struct AdKeys {
  std::string appid = maker::adappid;
  bool testmode = false;
  std::string state = "not-active";
  std::string banner_id = maker::bannerid;
  std::string interstitial_id = maker::interstitialid;
  std::string rewardedVideo_id;
  std::string rewardedInterstitial_id;
  std::string appOpen_id;
  std::string banner_state = "closed";
  std::string interstitial_state = "closed";
  std::string rewardedVideo_state = "closed";
  std::string rewardedInterstitial_state = "closed";
  std::string appOpen_state = "closed";
  std::string adtoshow = "interstitial";
};

// The one configuration record of the app. Every module reads and writes it directly.
struct AppConfig {
  std::string appversion = "5.0";
  std::string title = "PIRROWEN 2";
  std::string company = maker::name;  // About's maker line
  std::string url = maker::webaddress;
  std::string email = maker::email;
  std::string fbid = maker::fbappid;
  std::string fbpagebrowser = maker::fbpagebrowser;
  std::string fbpage = std::string("fb://page/") + maker::fbpageid;
  std::string tpage = maker::tpage;
  std::string gcall = "quote.overall";
  std::string rateurl = std::string("market://details?id=") + maker::packageid;
  std::string otherappurl = std::string("market://search?q=pub:") + maker::publisher;
  std::string showratelink = flag::T;
  std::string showotherapp = flag::T;
  int nagevery = 3;
  std::string soundstate = toggle::on;
  std::string musicstate = toggle::on;
  std::string bannerstate = toggle::on;
  std::string hintstate = toggle::on;
  bool modaled = false;
  std::string modaledwindow;
  int levelstarts = 0;
  bool isGameCenter = false;
  std::string gamecenterdefault;
  std::string runningasNook = flag::F;
  int maxchannels = 20;
  int numchannels = 0;
  std::string limitedanim = config::kLimitedModel;
  std::string device;
  StorePopupOptions options;
  std::vector<std::string> nagrate{
      "Enjoying the word hunt? A rating helps us make more puzzles.",
      "Five letters, five stars? Tell us what you think!",
      "Found a favourite word today? Rate the game and spread it.",
      "Your rating keeps new word packs coming.",
      "Like the puzzles? Leave a few kind words in the store.",
  };
  std::vector<std::string> hints{
      "Start with the longest word you can see.",
      "Vowels in the corners open the hardest boards.",
      "Plurals count: look for a spare S.",
      "Stuck? Read the board backwards.",
      "Short words score less but clear the way.",
      "Every letter can be used once per word.",
      "Rare letters score double on the gold tiles.",
      "Shuffle when no three-letter word is left.",
  };
  int staraddx = 75;
  int hintdelay = 5000;  // ms
  PromotionSettings promotions;
  std::string adprovider = "admob";
  AdKeys adkeys;
};

// Offsets that the main menu adds to some of its controls.
struct LayoutAdj {
  int menu_x = 0;
  int dot_x = 0;
  int menu_y = 0;
};

// The five font names, in this order.
using FontList = std::array<std::string, 5>;
// Which entry of the font list (1 to 5) serves what.
namespace fontlist {
inline constexpr int numbers = 1;    // the numbers on pest and bomb pieces
inline constexpr int promotion = 3;  // the promotion tile and About's support line
inline constexpr int text = 4;       // nearly all text
}  // namespace fontlist

// The decoded promotions feed: one JSON object keyed by app key.
using PromotionFeed = pf::OrderedJson;

// The four user toggles as "settings.json" holds them, and the whole stored object, whose
// other keys are written back unchanged.
struct UserSettings {
  std::string soundstate = toggle::on;
  std::string musicstate = toggle::on;
  std::string bannerstate = toggle::on;
  std::string hintstate = toggle::on;
  pf::OrderedJson stored = pf::OrderedJson::object();
};

// One level's progress.
struct LevelStat {
  std::string unlocked = flag::F;
  long long score = 0;
};

// The progress of every level in every mode ("levels.json"): mode id ("1" to "5") ->
// level number as text ("1" to "60") -> {unlocked, score}.
struct LevelMenuStats {
  pf::OrderedJson stored = pf::OrderedJson::object();
  // One level's entry; a missing one reads as locked with score 0.
  LevelStat stat(const std::string& mode, int n) const;
};

struct CompletionResult {
  std::string hiscore = flag::F;
};

// The forms of the stored files as the store reads them: an entry or file of another form is
// set aside and rebuilt. The fuzz programs check what the store leaves behind by the same forms.
namespace storedshape {
inline constexpr const char* kToggleKeys[] = {"soundstate", "musicstate", "bannerstate", "hintstate"};
inline constexpr int kModes = 5;
inline constexpr int kLevelsPerMode = 60;
bool settingsShapeOk(const pf::OrderedJson& v);
bool levelEntryOk(const pf::OrderedJson& e);
bool levelsShapeOk(const pf::OrderedJson& v);
}  // namespace storedshape

class Gameconfig {
 public:
  explicit Gameconfig(Game& g);
  ~Gameconfig();
  Gameconfig(const Gameconfig&) = delete;
  Gameconfig& operator=(const Gameconfig&) = delete;

  static constexpr const char* kSettingsFile = "settings.json";
  static constexpr const char* kLevelsFile = "levels.json";
  // The alert shown, once a run, when a save fails.
  static constexpr const char* kNotSavedTitle = "Notification";
  static constexpr const char* kNotSavedMessage = "Progress could not be saved";
  static constexpr const char* kNotSavedButton = "OK";

  // --- the configuration record ---
  AppConfig& getAppConfig() { return config_; }
  LayoutAdj& getAdj() { return adj_; }
  // Resets the layout offsets on the platforms that need none (all of them so far).
  void setEnv();
  FontList getfont() const;
  // The n-th font of the list (1 to 5).
  std::string font(int n) const { return getfont().at(static_cast<std::size_t>(n - 1)); }
  // True on the limited device, once start-up has stored the device model.
  bool nosfx() const { return config_.limitedanim == config_.device; }
  bool nosoundpitch() const { return nosfx(); }
  // One console line: epoch seconds, " : " and the message.
  void ShowLog(const std::string& message) const;
  void assignPromotion(PromotionFeed feed) { promotion_ = std::move(feed); }
  PromotionFeed& returnPromotion() { return promotion_; }

  // --- the stored settings and progress ---
  // Copies a resource file into the documents directory; false when it cannot.
  bool CopyToDocuments(const std::string& name);
  UserSettings loadSettings();
  // Loads the settings, copies the toggles into AppConfig and applies them to the sound.
  // Removes the temporary files that saves cut short by a crash left beside the stored files.
  void cleanStoredTemporaries();
  const UserSettings& openSettings();
  void saveSettings();
  LevelMenuStats openLevelMenuStats();
  const LevelMenuStats& getGamelevels();
  // One mode's entry of the last `getGamelevels` (null when there is none).
  pf::OrderedJson getLevel(const std::string& mode) const;
  // n + 1 when the level table has an entry there.
  std::optional<int> HasNextLevel(int n) const;
  std::optional<int> HasNextLevel(const std::string& n) const;
  // Keeps the best score of a completed level and unlocks the next one.
  CompletionResult UpdateLevelCompletion(const std::string& mode, int n, long long score);
  CompletionResult UpdateLevelCompletion(const std::string& mode, const std::string& n, long long score);

  // --- display services ---
  // Tears a group (or a single object) down: children first, hooks on every object down to
  // four levels below it.
  void groupClean(pf::DisplayObject& g);
  // Pops an object in from nothing: to 1.5 and back to 1, 400 ms in all.
  void popdot(pf::TransitionList& list, pf::DisplayObject& obj, bool toFront = false, ActionObject action = {});
  // Drops an object in from above with a small bounce; its resting y goes to its
  // `RestingPlace`.
  void popdown(pf::TransitionList& list, pf::DisplayObject& obj);
  // Eleven short moves about the object's place, ending where it started.
  void shakeit(pf::TransitionList& list, pf::DisplayObject& obj, bool nofloat, int range, double ms,
               ActionObject action = {});
  // An endless bob of 5 units after a delay (`float` is a C++ keyword).
  void float_(pf::TransitionList& list, pf::TimerList& timers, pf::DisplayObject& obj,
              std::optional<double> delayMs = std::nullopt);

  // --- formatting ---
  static std::string comma_value(const std::string& text);
  static std::string comma_value(double n);
  static std::string FormatTime(long long seconds);

  // --- network ---
  // True when a connection to the probe host opens within 3 s. Blocks meanwhile.
  bool testNetworkConnection();
  // The probe before an outward link: true when online; without connectivity the alert
  // "Notification" shows the link's message with the one button "OK".
  bool online(const std::string& message);

 private:
  // Reads a stored documents file, creating or rebuilding it from its template when needed
  // (`rebuilt` then says so).
  pf::OrderedJson openStored(const std::string& name, bool (*shapeOk)(const pf::OrderedJson&),
                             pf::OrderedJson (*fallback)(), bool* rebuilt = nullptr);
  // Writes a stored file whole; false when it fails (said in one line, when `say`) or when the
  // file is one left alone.
  bool writeStored(const std::string& name, const pf::OrderedJson& value, bool say = true);
  // Reads "levels.json" and adds it to what the run knows; a file that lacks some of that (made
  // again from the template, or behind a save that failed) gets it back at once.
  pf::OrderedJson readProgress();
  // Adds what the run knows to a progress record; true when that changed it.
  bool mergeKnown(pf::OrderedJson& stored) const;
  // Adds a progress record's unlocks and best scores to what the run knows.
  void learn(const pf::OrderedJson& stored);
  // Writes a progress record read and merged under the file's lock, when it changed.
  void saveProgress(const pf::OrderedJson& stored, bool changed);
  void saveHeldSettings();
  // A save that failed is tried again by the next store operation.
  void retryProgressSave();
  void retrySettingsSave();
  // Keeps a failed save for a retry and tells the player (once a run).
  void noteSave(bool ok, bool& pending);

  // Stored files that are there but could not be read, or damaged and could not be set aside:
  // never written over this run.
  std::set<std::string> leftAlone_;
  // What the run knows of each level's progress: the best of every read of "levels.json" and
  // every win. Each save writes it merged with what is on disk, so that a folder removed or a
  // save that failed takes none of it away.
  struct KnownLevel {
    bool unlocked = false;
    long long score = 0;
  };
  std::map<std::pair<std::string, int>, KnownLevel> known_;
  bool progressPending_ = false;  // "levels.json" lacks what a failed save held
  bool settingsPending_ = false;  // "settings.json" lacks the held settings
  bool notSavedShown_ = false;

  Game& game_;
  AppConfig config_;
  LayoutAdj adj_;
  PromotionFeed promotion_ = PromotionFeed::object();
  std::optional<UserSettings> settings_;
  LevelMenuStats levelsCache_;
  // The bob that a floating shake starts.
  pf::TransitionList floatTransitions_;
  pf::TimerList floatTimers_;
};

// The ink of the texts on the light panels of the menus and the end panels.
void inktext(pf::Text& t);

}  // namespace game
