#include "app/promotions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace game {

namespace {

// A feed value as text: text as it is, nothing as "", anything else written out as JSON.
std::string textof(const pf::OrderedJson& v) {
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
  if (s[b] == '+') ++b;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + b, s.data() + e, v);
  if (ec != std::errc() || end != s.data() + e || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool endswith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A feed's failed fetch: no answer, or one of the statuses that mean the file is not there.
bool noanswer(const pf::NetworkEvent& e) { return e.isError || e.status == 404 || e.status == 503 || e.status == -1; }

bool isribbon(const std::string& r) { return r == "new" || r == "hot" || r == "sale" || r == "free"; }

void replaceall(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

Promotion Promotion::from(const pf::OrderedJson& entry) {
  auto f = [&](const char* key) { return entry.contains(key) ? textof(entry.at(key)) : std::string(); };
  Promotion p;
  p.appid = f("appid");
  p.image = f("image");
  p.appversion = f("appversion");
  p.ribbon = f("ribbon");
  p.store = f("store");
  p.fromid = f("fromid");
  p.toid = f("toid");
  p.show_endlevel = f("show_endlevel");
  p.show_endlevel_every = f("show_endlevel_every");
  p.show_mainscreen = f("show_mainscreen");
  p.title = f("title");
  p.pitch = f("pitch");
  p.show_image = f("show_image");
  p.log_view = f("log_view");
  p.nag_version_update = f("nag_version_update");
  p.update_txt = f("update_txt");
  return p;
}

Promotions::Promotions(Game& g) : game_(g) {}
Promotions::~Promotions() = default;

bool Promotions::imagenameok(const std::string& name) {
  if (!pf::isPlainName(name)) return false;
  if (name == Gameconfig::kSettingsFile || name == Gameconfig::kLevelsFile) return false;
  return endswith(name, ".png") || endswith(name, ".jpg") || endswith(name, ".jpeg");
}

bool Promotions::newerversion(const std::string& app, const std::string& feed) {
  auto a = number(app), f = number(feed);
  return a && f && *a < *f;
}

// ---------------------------------------------------------------- the fetch

void Promotions::get(const std::string& url, pf::NetworkListener fn) {
  std::weak_ptr<int> alive = alive_;
  game_.runtime().network().request(url, [alive, fn = std::move(fn)](const pf::NetworkEvent& e) {
    if (alive.lock() && fn) fn(e);
  });
}

void Promotions::initiate() {
  PromotionSettings& ps = game_.gameconfig().getAppConfig().promotions;
  ps.gotpromotion = flag::F;
  ps.initiating = flag::T;
  const bool report = ps.promotionerror == flag::F;
  get(ps.url + ps.promotefile + ".txt", [this, report](const pf::NetworkEvent& e) { onfeed(e, report); });
}

Promotions::FeedCheck Promotions::checkfeed(const pf::NetworkEvent& e, const std::string& key) {
  FeedCheck c;
  if (noanswer(e)) {
    c.failure = promofail::json_no_get;
    return c;
  }
  auto feed = pf::decodeJson(e.response);
  if (!feed) {
    c.failure = promofail::cant_decode;
    return c;
  }
  if (!feed->is_object() || !feed->contains(key)) {
    c.failure = promofail::no_promo;
    return c;
  }
  const pf::OrderedJson& entry = feed->at(key);
  const bool complete = entry.is_object() && std::all_of(Promotion::kKeys.begin(), Promotion::kKeys.end(),
                                                         [&](const char* k) { return entry.contains(k); });
  if (!complete) {
    c.failure = promofail::not_tbled;
    return c;
  }
  c.promotion = Promotion::from(entry);
  c.feed = std::move(*feed);
  return c;
}

void Promotions::onfeed(const pf::NetworkEvent& e, bool report) {
  FeedCheck c = checkfeed(e, game_.gameconfig().getAppConfig().promotions.key);
  if (c.failure) return fail(c.failure, report);
  const Promotion& p = c.promotion;
  if (p.show_image != flag::T) return succeed(std::move(c.feed));
  // The name comes from outside: it is only ever a plain image file of the documents folder.
  if (!imagenameok(p.image)) return fail(promofail::not_imged, report);
  const std::string url = game_.gameconfig().getAppConfig().promotions.url + pf::percentEncode(p.image);
  get(url, [this, name = p.image, feed = std::move(c.feed), report](const pf::NetworkEvent& img) mutable {
    onimage(img, name, std::move(feed), report);
  });
}

void Promotions::onimage(const pf::NetworkEvent& e, const std::string& name, pf::OrderedJson feed, bool report) {
  // Only a whole 2xx answer that decodes as an image replaces the file, and atomically, so an
  // earlier image of that name stays as it was otherwise.
  if (noanswer(e) || e.status / 100 != 2 || !pf::isImageData(e.response))
    return fail(promofail::not_imged, report);
  pf::Files& files = game_.runtime().files();
  if (!files.write(name, e.response) || !files.exists(name, pf::BaseDir::Documents))
    return fail(promofail::not_imged, report);
  succeed(std::move(feed));
}

void Promotions::succeed(pf::OrderedJson feed) {
  Gameconfig& gc = game_.gameconfig();
  gc.assignPromotion(std::move(feed));
  PromotionSettings& ps = gc.getAppConfig().promotions;
  ps.gotpromotion = flag::T;
  ps.initiating = flag::F;
  ps.promotionerror = flag::F;
  lastfailure_.clear();
}

void Promotions::fail(const char* code, bool report) {
  PromotionSettings& ps = game_.gameconfig().getAppConfig().promotions;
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
  if (!feed.is_object() || !feed.contains(key) || !feed.at(key).is_object()) return std::nullopt;
  return Promotion::from(feed.at(key));
}

bool Promotions::showInMainScreen() const {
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
  auto every = number(held()->show_endlevel_every);
  // Only a whole number above 0 can divide.
  if (!every || *every < 1 || *every != std::floor(*every) || *every > 1e9) return false;
  return game_.gameconfig().getAppConfig().levelstarts % static_cast<long long>(*every) == 0;
}

// ---------------------------------------------------------------- the tile

pf::Group* Promotions::parseObj(pf::Group& parent, float x, float y, pf::TouchListener listener) {
  auto p = held();
  if (!p) return nullptr;
  pf::Runtime& rt = game_.runtime();
  const bool withimage = p->show_image == flag::T;
  if (withimage && (!imagenameok(p->image) || !rt.files().exists(p->image, pf::BaseDir::Documents))) return nullptr;

  pf::Group& tile = parent.add<pf::Group>();
  tile.x = x;
  tile.y = y;
  tile.xScale = tile.yScale = 0.01f;

  pf::Group& promote = tile.add<pf::Group>();
  control(promote).id = "promote";
  if (withimage)
    promote.add<pf::Image>(p->image, kTileWidth, kTileHeight, pf::BaseDir::Documents);
  else
    buildtext(promote, *p);
  promote.add<pf::Image>("promoteframe.png", kFrameWidth, kFrameHeight);
  if (isribbon(p->ribbon)) {
    auto& ribbon = promote.add<pf::Image>("promote_" + p->ribbon + ".png", kRibbonSize, kRibbonSize);
    ribbon.x = -kTileWidth / 2 + 22;
    ribbon.y = -kTileHeight / 2 + 14;
  }
  promote.touch = listener;
  control(promote).exec = [this] {
    Gameconfig& gc = game_.gameconfig();
    pf::System& sys = game_.runtime().system();
    if (!gc.testNetworkConnection()) {
      sys.showAlert("Notification", kNoLinkStore, {"OK"});
      return;
    }
    logpr();
    auto now = held();
    if (!now) return;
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
  control(close).id = "closepromote";
  close.touch = std::move(listener);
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
  const float r = static_cast<float>(150 + random.random(100)) / 255;
  const float g = static_cast<float>(150 + random.random(100)) / 255;
  const float b = static_cast<float>(150 + random.random(100)) / 255;
  card.setFillColor(r, g, b);
  card.alpha = 0.8f;

  constexpr float kBarHeight = 20;
  const float bartop = -kTileHeight / 2;
  auto& bar = promote.add<pf::Rect>(kTileWidth, kBarHeight);
  bar.y = bartop + kBarHeight / 2;
  bar.setFillGradient({0.55f, 0.55f, 0.55f, 1}, {0, 0, 0, 1});
  bar.alpha = 0.8f;
  auto& title = promote.add<pf::Text>(p.title, font, 15);
  title.y = bar.y;
  title.embossed = true;
  // A long title keeps to the bar.
  const float w = game_.runtime().measureText(title).x;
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
  if (!p || p->nag_version_update != flag::T || !newerversion(c.appversion, p->appversion)) return;
  game_.runtime().system().showAlert(c.title + " - New Version Available", kUpdateMessage + p->update_txt,
                                     {"Update now", "Update later"},
                                     [this, alive = std::weak_ptr<int>(alive_)](int button) {
                                       if (button != 1 || !alive.lock()) return;
                                       Gameconfig& gc = game_.gameconfig();
                                       const AppConfig& cfg = gc.getAppConfig();
                                       pf::System& sys = game_.runtime().system();
                                       if (!gc.testNetworkConnection()) {
                                         sys.showAlert("Notification", kNoLinkUpdate, {"OK"});
                                       } else if (cfg.runningasNook == flag::T) {
                                         sys.showStorePopup("appStore", cfg.options.ids(),
                                                            cfg.options.supportedAndroidStores);
                                       } else {
                                         std::string link = cfg.rateurl;
                                         replaceall(link, "zune:reviewapp", "zune:navigate");
                                         sys.openURL(link);
                                       }
                                     });
}

}  // namespace game
