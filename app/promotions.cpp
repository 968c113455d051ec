/*
 * Fetches a feed of promotions, checks one entry of it and, where asked, its picture, then shows
 * that entry as a tile or an update prompt. `initiate` starts the chain: the feed is decoded off
 * the loop, `onfeed` may request the picture, and the run ends in `succeed` or `fail`, which set
 * the shared promotion settings. The feed is handed to `Gameconfig`, and the show tests, the tile
 * and the view log read the entry back from there each time. Off-loop work passes its result on
 * through shared pointers, and a weak pointer keeps late answers from reaching a destroyed object.
 */
#include "app/promotions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>

#include "app/game.h"
#include "app/gameconfig.h"
#include "platform/files.h"
#include "platform/image_check.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace game {

namespace {

// A feed value as text: text as it is, nothing as "", anything else written out as JSON.
std::string textof(const pf::OrderedJson& v) {
  // Strings are taken raw: written out as JSON they would gain quotes, and comparisons with the
  // flag values would fail.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return pf::encodeJson(v);
}

// The whole text read as a finite number (blanks around it allowed).
std::optional<double> number(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b == e) return std::nullopt;
  // `from_chars` takes no leading plus sign, so it is stepped over here.
  if (s[b] == '+') ++b;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + b, s.data() + e, v);
  // Stopping short of the end means other text follows, so "12px" and "1.2.1" are no numbers.
  if (ec != std::errc() || end != s.data() + e || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool endswith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  // Compares from the last character backwards. Only the text is lowercased, so the tail must be
  // given in lower case: "A.PNG" ends with ".png". The size test above keeps the walk inside the
  // text.
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A feed's failed fetch: no answer, or one of the statuses that mean the file is not there.
bool noanswer(const pf::NetworkEvent& e) { return e.isError || e.status == 404 || e.status == 503 || e.status == -1; }

bool isribbon(const std::string& r) { return r == "new" || r == "hot" || r == "sale" || r == "free"; }

void replaceall(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // can't loop for ever.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// What becomes of a value longer than its bound.
enum class Longer { cut, dropped };

struct Field {
  const char* key;
  // A pointer to the member that receives the value, which lets one loop over the table fill and
  // bound a whole `Promotion`.
  std::string Promotion::*member;
  std::size_t bound;
  Longer longer;
};

// Every key of the entry with its bound (see Promotion).
constexpr Field kFields[] = {
    {"appid", &Promotion::appid, Promotion::kMaxLinkBytes, Longer::dropped},
    {"image", &Promotion::image, Promotion::kMaxImageNameBytes, Longer::dropped},
    {"appversion", &Promotion::appversion, Promotion::kMaxWordBytes, Longer::dropped},
    {"ribbon", &Promotion::ribbon, Promotion::kMaxRibbonBytes, Longer::cut},
    {"store", &Promotion::store, Promotion::kMaxLogIdBytes, Longer::cut},
    {"fromid", &Promotion::fromid, Promotion::kMaxLogIdBytes, Longer::cut},
    {"toid", &Promotion::toid, Promotion::kMaxLogIdBytes, Longer::cut},
    {"show_endlevel", &Promotion::show_endlevel, Promotion::kMaxWordBytes, Longer::dropped},
    {"show_endlevel_every", &Promotion::show_endlevel_every, Promotion::kMaxWordBytes, Longer::dropped},
    {"show_mainscreen", &Promotion::show_mainscreen, Promotion::kMaxWordBytes, Longer::dropped},
    {"title", &Promotion::title, Promotion::kMaxTitleBytes, Longer::cut},
    {"pitch", &Promotion::pitch, Promotion::kMaxPitchBytes, Longer::cut},
    {"show_image", &Promotion::show_image, Promotion::kMaxWordBytes, Longer::dropped},
    {"log_view", &Promotion::log_view, Promotion::kMaxWordBytes, Longer::dropped},
    {"nag_version_update", &Promotion::nag_version_update, Promotion::kMaxWordBytes, Longer::dropped},
    {"update_txt", &Promotion::update_txt, Promotion::kMaxUpdateTextBytes, Longer::cut},
};
// A key added to only one of the two lists stops the build. Just the counts are compared, not the
// names.
static_assert(std::size(kFields) == Promotion::kKeys.size());

const Field* fieldof(std::string_view key) {
  for (const Field& f : kFields)
    if (key == f.key) return &f;
  return nullptr;
}

// The longest start of a text within `bytes` that ends where a character ends (the decoder
// takes only valid UTF-8, so backing off over continuation bytes is enough).
void cututf8(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  // `text[n]` is the first byte to be cut off; if it continues a character, that character
  // straddles the limit and goes as a whole. For "aé" (bytes 61 C3 A9) and a limit of 2, the byte
  // at 2 is A9, so n drops to 1, where C3 starts a character, and "a" remains.
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
}

std::string bound(const Field& f, std::string text) {
  if (text.size() <= f.bound) return text;
  // A shortened link, file name or number would mean something else, so such a value becomes
  // empty; a title or pitch still reads when cut.
  if (f.longer == Longer::dropped) return {};
  cututf8(text, f.bound);
  return text;
}

}  // namespace

// A key that is not in the table gives an empty string, whatever the text.
std::string Promotion::bounded(std::string_view key, std::string text) {
  const Field* f = fieldof(key);
  return f ? bound(*f, std::move(text)) : std::string();
}

Promotion Promotion::from(const pf::OrderedJson& entry) {
  Promotion p;
  for (const Field& f : kFields) {
    auto v = entry.find(f.key);
    // A key missing from the entry leaves its member as constructed. Bounding a value that already
    // fits returns it unchanged, so reading a checked entry again gives the same result.
    if (v != entry.end()) p.*f.member = bound(f, textof(*v));
  }
  return p;
}

Promotions::Promotions(Game& g) : game_(g) {}
Promotions::~Promotions() = default;

bool Promotions::imagenameok(const std::string& name) {
  if (!pf::isPlainName(name)) return false;
  // The downloaded picture is written under this name, so the names of the game's own settings and
  // levels files are refused.
  if (name == Gameconfig::kSettingsFile || name == Gameconfig::kLevelsFile) return false;
  return endswith(name, ".png") || endswith(name, ".jpg") || endswith(name, ".jpeg");
}

bool Promotions::newerversion(const std::string& app, const std::string& feed) {
  auto a = number(app), f = number(feed);
  // Versions compare as plain numbers: "1.2" against "1.3" is newer, equal ones are not. When
  // either text isn't one number, as with "1.2.1", the answer is false and no update is offered.
  return a && f && *a < *f;
}

// ---------------------------------------------------------------- the fetch

void Promotions::get(const std::string& url, pf::RequestOptions options, pf::NetworkListener fn) {
  // The listener runs only while this object lives: the weak pointer can no longer be locked once
  // `alive_` has gone. The log requests pass no listener, hence the test of `fn` as well.
  std::weak_ptr<int> alive = alive_;
  game_.runtime().network().request(url, std::move(options), [alive, fn = std::move(fn)](const pf::NetworkEvent& e) {
    if (alive.lock() && fn) fn(e);
  });
}

void Promotions::initiate() {
  PromotionSettings& ps = game_.gameconfig().getAppConfig().promotions;
  ps.gotpromotion = flag::F;
  ps.initiating = flag::T;
  // Read before the fetch changes anything. After a failure the error flag stays set, so further
  // failures in a row are not logged again; a success clears it and the next failure is reported.
  const bool report = ps.promotionerror == flag::F;
  // The answer is decoded and checked off the loop; the loop only takes the result.
  auto check = std::make_shared<FeedCheck>();
  pf::RequestOptions o;
  o.maxBodyBytes = maxFeedBytes;
  // The closure copies the key and holds no `this`, so the work off the loop touches neither the
  // settings nor this object. The body is cleared once it has been decoded, as the listener reads
  // only `check`.
  o.offLoop = [check, key = ps.key](pf::NetworkEvent& e) {
    *check = checkfeed(e, key);
    e.response.clear();
  };
  get(ps.url + ps.promotefile + ".txt", std::move(o),
      [this, check, report](const pf::NetworkEvent&) { onfeed(std::move(*check), report); });
}

// The tests run from the outside in, and the first that fails decides the code: no answer, not
// decodable, no entry under the key, an entry that is no object or lacks one of the keys.
// `failure` stays unset only when all of them pass.
Promotions::FeedCheck Promotions::checkfeed(const pf::NetworkEvent& e, const std::string& key) {
  FeedCheck c;
  if (noanswer(e)) {
    c.failure = promofail::json_no_get;
    return c;
  }
  // Only a 2xx answer can be the feed; any other (a server's error page, a status that no
  // server sends) is not read as one.
  std::optional<pf::OrderedJson> feed;
  // Integer division keeps the hundreds: 204 gives 2 and is decoded, while 500 gives 5, leaves
  // `feed` empty and ends as `cant_decode`.
  if (e.status / 100 == 2) feed = pf::decodeJson(e.response);
  if (!feed) {
    c.failure = promofail::cant_decode;
    return c;
  }
  if (!feed->is_object() || !feed->contains(key)) {
    c.failure = promofail::no_promo;
    return c;
  }
  pf::OrderedJson& entry = feed->at(key);
  const bool complete = entry.is_object() && std::all_of(Promotion::kKeys.begin(), Promotion::kKeys.end(),
                                                         [&](const char* k) { return entry.contains(k); });
  if (!complete) {
    c.failure = promofail::not_tbled;
    return c;
  }
  // The held entry keeps each value within its bound, so nothing that reads it later (each show
  // test, each tile) works on more.
  for (const Field& f : kFields) {
    pf::OrderedJson& v = entry.at(f.key);
    std::string text = textof(v);
    // Only a value over its bound is replaced by text; one that fits keeps its JSON type.
    if (text.size() > f.bound) v = bound(f, std::move(text));
  }
  // Read before the move below, because `entry` refers into `*feed`.
  c.promotion = Promotion::from(entry);
  c.feed = std::move(*feed);
  return c;
}

bool Promotions::imageok(const pf::NetworkEvent& e) {
  if (noanswer(e) || e.status / 100 != 2 || !e.whole) return false;
  const auto header = pf::readImageHeader(e.response);
  // The size is judged from the header alone, so a picture with too large a width or height is
  // refused before the costly decoding.
  if (!header || header->width > kMaxImageWidth || header->height > kMaxImageHeight) return false;
  return pf::imageReachesEnd(e.response, header->kind) && pf::decodesAs(e.response, *header);
}

void Promotions::onfeed(FeedCheck c, bool report) {
  if (c.failure) return fail(c.failure, report);
  const Promotion& p = c.promotion;
  // Without a picture to show, the feed is complete at this point and no second request is made.
  if (p.show_image != flag::T) return succeed(std::move(c.feed));
  // The name comes from outside: it is only ever a plain image file of the documents folder.
  if (!imagenameok(p.image)) return fail(promofail::not_imged, report);
  const std::string url = game_.gameconfig().getAppConfig().promotions.url + pf::percentEncode(p.image);
  // The picture is checked and decoded off the loop, and saved only when it is one to show.
  pf::prepareImageDecoding();
  // Starts as false, so an answer whose check never ran counts as a bad picture.
  auto ok = std::make_shared<bool>(false);
  pf::RequestOptions o;
  o.maxBodyBytes = kMaxImageBytes;
  o.offLoop = [ok](pf::NetworkEvent& e) { *ok = imageok(e); };
  get(url, std::move(o),
      [this, ok, name = p.image, feed = std::move(c.feed), report](const pf::NetworkEvent& img) mutable {
        // The feed travels with the picture request and is stored only after the file is in place,
        // so a failed picture also discards the feed that named it.
        onimage(img, *ok, name, std::move(feed), report);
      });
}

void Promotions::onimage(const pf::NetworkEvent& e, bool ok, const std::string& name, pf::OrderedJson feed,
                         bool report) {
  // Only an answer found whole and sound replaces the file, and atomically, so an earlier image
  // of that name stays as it was otherwise.
  if (!ok) return fail(promofail::not_imged, report);
  pf::Files& files = game_.runtime().files();
  // Looked up again in the documents folder because `parseObj` loads the picture from there.
  if (!files.write(name, e.response) || !files.exists(name, pf::BaseDir::Documents))
    return fail(promofail::not_imged, report);
  succeed(std::move(feed));
}

void Promotions::succeed(pf::OrderedJson feed) {
  Gameconfig& gc = game_.gameconfig();
  // The feed goes in before `gotpromotion` is set, since the show tests take that flag as a sign
  // that an entry can be read.
  gc.assignPromotion(std::move(feed));
  PromotionSettings& ps = gc.getAppConfig().promotions;
  ps.gotpromotion = flag::T;
  ps.initiating = flag::F;
  ps.promotionerror = flag::F;
  lastfailure_.clear();
}

void Promotions::fail(const char* code, bool report) {
  PromotionSettings& ps = game_.gameconfig().getAppConfig().promotions;
  // `gotpromotion` keeps the F that `initiate` gave it, and the feed held from an earlier fetch is
  // not touched.
  ps.promotionerror = flag::T;
  ps.initiating = flag::F;
  lastfailure_ = code;
  if (report) logerror(code);
}

// ---------------------------------------------------------------- the logs

void Promotions::logerror(const std::string& code) {
  const PromotionSettings& ps = game_.gameconfig().getAppConfig().promotions;
  if (ps.logerror != flag::T) return;
  get(ps.log_error + "key1=" + pf::percentEncode(ps.promotefile) + "&key2=" + pf::percentEncode(ps.key) +
          "&msg=" + pf::percentEncode(code),
      {});
}

void Promotions::logpr() {
  auto& feed = game_.gameconfig().returnPromotion();
  const PromotionSettings& ps = game_.gameconfig().getAppConfig().promotions;
  if (!feed.is_object() || !feed.contains(ps.key) || !feed.at(ps.key).is_object()) return;
  const pf::OrderedJson& entry = feed.at(ps.key);
  // Tested on the raw entry because `Promotion::from` gives no sign of a missing field, and null
  // turns into empty text. With one of the four absent or null nothing is logged.
  for (const char* k : {"ribbon", "store", "fromid", "toid"})
    if (!entry.contains(k) || entry.at(k).is_null()) return;
  const Promotion p = Promotion::from(entry);
  if (p.log_view != flag::T) return;
  get(ps.log_pr + "storeid=" + pf::percentEncode(p.store) + "&fromid=" + pf::percentEncode(p.fromid) +
          "&toid=" + pf::percentEncode(p.toid) + "&ribbon=" + pf::percentEncode(p.ribbon),
      {});
}

// ---------------------------------------------------------------- the show tests

std::optional<Promotion> Promotions::held() const {
  Gameconfig& gc = game_.gameconfig();
  const std::string& key = gc.getAppConfig().promotions.key;
  const pf::OrderedJson& feed = gc.returnPromotion();
  // Covers the time before a feed has been assigned and a key that the feed doesn't hold; callers
  // get an empty optional.
  if (!feed.is_object() || !feed.contains(key) || !feed.at(key).is_object()) return std::nullopt;
  return Promotion::from(feed.at(key));
}

bool Promotions::showInMainScreen() const {
  // `initiate` clears this flag, so an entry from an earlier feed isn't shown while a new fetch
  // runs or after it has failed.
  if (game_.gameconfig().getAppConfig().promotions.gotpromotion != flag::T) return false;
  auto p = held();
  return p && p->show_mainscreen == flag::T;
}

bool Promotions::showInEndlevelChoose() const {
  if (game_.gameconfig().getAppConfig().promotions.gotpromotion != flag::T) return false;
  auto p = held();
  return p && p->show_endlevel == flag::T;
}

bool Promotions::showInEndlevelEvery() const {
  if (!showInEndlevelChoose()) return false;
  // `held()` can be dereferenced here because `showInEndlevelChoose` is true only when there is an
  // entry.
  auto every = number(held()->show_endlevel_every);
  // Only a whole number above 0 can divide.
  if (!every || *every < 1 || *every != std::floor(*every) || *every > 1e9) return false;
  // With "3" the promotion shows at 6 level starts (remainder 0) but not at 7 (remainder 1). A
  // count of 0 also passes.
  return game_.gameconfig().getAppConfig().levelstarts % static_cast<long long>(*every) == 0;
}

// ---------------------------------------------------------------- the tile

pf::Group* Promotions::parseObj(pf::Group& parent, float x, float y, pf::TouchListener listener) {
  auto p = held();
  if (!p) return nullptr;
  pf::Runtime& rt = game_.runtime();
  const bool withimage = p->show_image == flag::T;
  // Decided before anything is added, so a null result leaves the parent unchanged. The name is
  // tested again because the entry is read afresh from the stored feed.
  if (withimage && (!imagenameok(p->image) || !rt.files().exists(p->image, pf::BaseDir::Documents))) return nullptr;

  pf::Group& tile = parent.add<pf::Group>();
  tile.x = x;
  tile.y = y;
  tile.xScale = tile.yScale = 0.01f;

  // Picture, frame and ribbon share this inner group, which takes the touch as one control. The
  // close button is its sibling in `tile`, with an id and action of its own.
  pf::Group& promote = tile.add<pf::Group>();
  control(promote).id = promotecontrol::tile;
  if (withimage)
    promote.add<pf::Image>(p->image, kTileWidth, kTileHeight, pf::BaseDir::Documents);
  else
    buildtext(promote, *p);
  promote.add<pf::Image>("promoteframe.png", kFrameWidth, kFrameHeight);
  // The word becomes part of a file name, so only the four known ones pass: "hot" loads
  // promote_hot.png, and another value simply gives no ribbon.
  if (isribbon(p->ribbon)) {
    auto& ribbon = promote.add<pf::Image>("promote_" + p->ribbon + ".png", kRibbonSize, kRibbonSize);
    ribbon.x = -kTileWidth / 2 + 22;
    ribbon.y = -kTileHeight / 2 + 14;
  }
  // Copied here, because the close button below still needs the listener and takes it by move.
  promote.touch = listener;
  control(promote).exec = [this] {
    Gameconfig& gc = game_.gameconfig();
    pf::System& sys = game_.runtime().system();
    if (!gc.testNetworkConnection()) {
      sys.showAlert("Notification", kNoLinkStore, {"OK"});
      return;
    }
    logpr();
    // Read at the press, not when the tile was built, as the feed may have been replaced in
    // between. If the entry has gone, nothing opens.
    auto now = held();
    if (!now) return;
    // `appid` serves two purposes: on a Nook it is the product id for the store popup, elsewhere
    // it is opened as a link.
    if (gc.getAppConfig().runningasNook == flag::T) {
      StorePopupOptions o;
      o.iOSAppId = now->appid;
      o.nookAppEAN = now->appid;
      o.supportedAndroidStores = {"nook"};
      sys.showStorePopup("appStore", o.ids(), o.supportedAndroidStores);
    } else {
      sys.openURL(now->appid);
    }
  };

  auto& close = tile.add<pf::Image>("exit.png", kCloseSize, kCloseSize);
  close.x = kFrameWidth / 2 - 6;
  close.y = -kFrameHeight / 2 + 6;
  control(close).id = promotecontrol::close;
  close.touch = std::move(listener);
  // The action holds a reference that it tests first, so running it after the tile has gone does
  // nothing.
  pf::Ref<pf::Group> ref(tile);
  control(close).exec = [this, ref] {
    if (pf::Group* t = ref.get()) game_.gameconfig().groupClean(*t);
  };
  return &tile;
}

void Promotions::buildtext(pf::Group& promote, const Promotion& p) {
  Gameconfig& gc = game_.gameconfig();
  pf::Random& random = game_.runtime().random();
  const std::string font = gc.font(fontlist::promotion);

  auto& card = promote.add<pf::Rect>(kTileWidth, kTileHeight);
  // The fill takes fractions of 1: a draw of 50 gives 200 / 255, about 0.78. Separate statements
  // fix the order of the draws as red, green, blue, which call arguments would not.
  const float r = static_cast<float>(150 + random.random(100)) / 255;
  const float g = static_cast<float>(150 + random.random(100)) / 255;
  const float b = static_cast<float>(150 + random.random(100)) / 255;
  card.setFillColor(r, g, b);
  card.alpha = 0.8f;

  constexpr float kBarHeight = 20;
  const float bartop = -kTileHeight / 2;
  auto& bar = promote.add<pf::Rect>(kTileWidth, kBarHeight);
  // Positions are centres measured from the middle of the tile, so the 20-high bar sits 10 below
  // the top edge. By the same sum the pitch below is centred at 20 + 59 / 2 = 49.5 under that
  // edge.
  bar.y = bartop + kBarHeight / 2;
  bar.setFillGradient({0.55f, 0.55f, 0.55f, 1}, {0, 0, 0, 1});
  bar.alpha = 0.8f;
  auto& title = promote.add<pf::Text>(p.title, font, 15);
  title.y = bar.y;
  title.embossed = true;
  // A long title keeps to the bar.
  const float w = game_.runtime().measureText(title).x;
  // Only the width shrinks, to leave 4 on either side: a title measured at twice the limit gets an
  // `xScale` of 0.5, a shorter one keeps its size.
  if (w > kTileWidth - 8) title.xScale = (kTileWidth - 8) / w;

  constexpr float kPitchWidth = 130, kPitchHeight = 59;
  auto& pitch = promote.add<pf::Text>(p.pitch, font, 14, kPitchWidth, kPitchHeight, pf::Text::Align::Center);
  pitch.x = 10;  // clear of the ribbon over the left part
  pitch.y = bartop + kBarHeight + kPitchHeight / 2;
  pitch.setFillColor(0.12f, 0.08f, 0.18f);
}

// ---------------------------------------------------------------- the update prompt

void Promotions::versionUpdate() {
  AppConfig& c = game_.gameconfig().getAppConfig();
  if (c.promotions.gotpromotion != flag::T) return;
  auto p = held();
  // The prompt needs all three: an entry, its nag flag, and a feed version above the app's own.
  if (!p || p->nag_version_update != flag::T || !newerversion(c.appversion, p->appversion)) return;
  game_.runtime().system().showAlert(c.title + " - New Version Available", kUpdateMessage + p->update_txt,
                                     {"Update now", "Update later"},
                                     [this, alive = std::weak_ptr<int>(alive_)](int button) {
                                       // Buttons count from 1, so only "Update now" goes on. The
                                       // alert can outlast this object, hence the test of `alive`
                                       // before `game_` is used.
                                       if (button != 1 || !alive.lock()) return;
                                       Gameconfig& gc = game_.gameconfig();
                                       const AppConfig& cfg = gc.getAppConfig();
                                       pf::System& sys = game_.runtime().system();
                                       if (!gc.testNetworkConnection()) {
                                         sys.showAlert("Notification", kNoLinkUpdate, {"OK"});
                                       } else if (cfg.runningasNook == flag::T) {
                                         // The popup uses the app's own store ids from the
                                         // settings, not the `appid` of the promoted entry.
                                         sys.showStorePopup("appStore", cfg.options.ids(),
                                                            cfg.options.supportedAndroidStores);
                                       } else {
                                         // Works on a copy, so `rateurl` itself keeps its review
                                         // link. The replacement changes only links with the
                                         // "zune:reviewapp" part; others open as they are.
                                         std::string link = cfg.rateurl;
                                         replaceall(link, "zune:reviewapp", "zune:navigate");
                                         sys.openURL(link);
                                       }
                                     });
}

}  // namespace game
