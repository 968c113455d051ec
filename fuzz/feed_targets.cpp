/*
 * Turns one fuzz input into a network answer, runs it through the game's promotion checks and, for
 * a feed, on through a headless game. promotionFeed works out separately which result the check
 * owes, compares the two, and goes on to the field checks and the game's own readers when the feed
 * was accepted. promotionImage holds the image check against the header and end readers. Both give
 * a description of the first mismatch, or an empty string. One game is built at the first call and
 * serves the later inputs, so the alerts, links and tiles an input leaves in it are cleared before
 * the next.
 */
#include "fuzz/feed_targets.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/promotions.h"
#include "platform/image_check.h"
#include "platform/json.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace fuzzing {

namespace fs = std::filesystem;
using pf::OrderedJson;

namespace {

// One headless game kept for every input, with the game's own resources (the tile's fonts and
// images) and a documents folder of its own.
struct FeedBench {
  std::string docs;
  std::unique_ptr<pf::Runtime> rt;
  // Built on *rt, so it is declared after the runtime and has to be destroyed before it.
  std::unique_ptr<game::Game> game;

  FeedBench() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzz processes that run side by side out of each other's folder.
    docs = (base / ("pirrowen-feedfuzz-" + std::to_string(::getpid()))).string();
    fs::remove_all(docs);
    fs::create_directories(docs);
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs;
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
    pf::prepareImageDecoding();
  }
  ~FeedBench() {
    game.reset();
    rt.reset();
    // With an error code a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(docs, ec);
  }
};

FeedBench& bench() {
  static FeedBench b;
  return b;
}

// The bytes are copied by size, so a zero byte inside the input doesn't end the text.
pf::NetworkEvent answer(const std::uint8_t* data, std::size_t size) {
  pf::NetworkEvent e;
  e.status = 200;
  e.whole = true;
  e.response.assign(reinterpret_cast<const char*>(data), size);
  return e;
}

// A string gives its own text, null an empty one and other values their JSON text, so the number 3
// reads as "3".
std::string textof(const OrderedJson& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return pf::encodeJson(v);
}

// Whether the text is UTF-8 that a layout can take whole (no character cut off at its end).
bool wholeUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the character's length: 0xE2 >> 4 is 14, so three bytes. A
    // byte that can't lead, such as 0x80, gives 0 and fails.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The largest bound of any value: no value the game holds is longer.
constexpr std::size_t kLongestValue = game::Promotion::kMaxLinkBytes;

// Every value of the entry as the game holds it: the start of what the feed said, within bounds.
std::string checkValues(const game::Promotion& p, const OrderedJson& given) {
  // Listed in the order of kKeys, because the loop pairs key and member by index: a key added
  // there needs its member at the same place here.
  const std::string game::Promotion::*members[] = {
      &game::Promotion::appid,           &game::Promotion::image,      &game::Promotion::appversion,
      &game::Promotion::ribbon,          &game::Promotion::store,      &game::Promotion::fromid,
      &game::Promotion::toid,            &game::Promotion::show_endlevel, &game::Promotion::show_endlevel_every,
      &game::Promotion::show_mainscreen, &game::Promotion::title,      &game::Promotion::pitch,
      &game::Promotion::show_image,      &game::Promotion::log_view,   &game::Promotion::nag_version_update,
      &game::Promotion::update_txt};
  for (std::size_t i = 0; i < game::Promotion::kKeys.size(); ++i) {
    const char* k = game::Promotion::kKeys[i];
    const std::string& held = p.*members[i];
    // at() throws on a missing key, so the caller must have found all the keys in the entry first.
    const std::string said = textof(given.at(k));
    const std::string at = std::string("the entry's ") + k;
    if (held != game::Promotion::bounded(k, said)) return at + " is not the feed's value within its bound";
    if (held.size() > kLongestValue) return at + " is longer than any bound";
    if (said.compare(0, held.size(), held) != 0) return at + " is not the start of the feed's value";
    // Only a shortened value is tested, since the question is whether the bound fell between the
    // bytes of one character.
    if (held.size() < said.size() && !wholeUtf8(held)) return at + " was cut inside a character";
  }
  if (p.title.size() > game::Promotion::kMaxTitleBytes || p.pitch.size() > game::Promotion::kMaxPitchBytes ||
      p.update_txt.size() > game::Promotion::kMaxUpdateTextBytes)
    return "a text the tile or the alert shows is longer than its bound";
  return {};
}

// The held entry read by everything in the game that reads it.
std::string readAsTheGameDoes(FeedBench& b, const game::Promotion& p) {
  game::Promotions& promo = b.game->promotions();
  pf::System& sys = b.rt->system();
  game::AppConfig& cfg = b.game->gameconfig().getAppConfig();
  cfg.promotions.gotpromotion = game::flag::T;
  const auto held = promo.held();
  if (!held) return "a taken feed holds no promotion";
  if (*held != p) return "the held entry reads otherwise than the checked one";
  if (promo.showInMainScreen() != (p.show_mainscreen == game::flag::T)) return "the main menu's show test reads otherwise";
  // The results of these calls are not compared: they run so that a crash or a sanitizer report on
  // the entry's values comes out.
  promo.showInEndlevelChoose();
  promo.showInEndlevelEvery();
  promo.versionUpdate();
  promo.logpr();
  game::Promotions::imagenameok(p.image);
  pf::System::linkOpens(p.appid);
  pf::Group& parent = b.rt->stage().add<pf::Group>();
  promo.parseObj(parent, 0, 0, {});
  // The tile's group goes again, or the one kept stage would grow with each accepted input.
  parent.removeSelf();
  b.rt->step();  // the log request's failure (no network here) comes back
  sys.alerts.clear();
  sys.openedURLs.clear();
  return {};
}

}  // namespace

std::string promotionFeed(const std::uint8_t* data, std::size_t size) {
  FeedBench& b = bench();
  const std::string key = b.game->gameconfig().getAppConfig().promotions.key;
  const pf::NetworkEvent e = answer(data, size);
  const game::Promotions::FeedCheck c = game::Promotions::checkfeed(e, key);

  // The same text decoded on its own says which code the check must give.
  const std::optional<OrderedJson> given = pf::decodeJson(e.response);
  // Stays null when success is due. The cases follow the order of decoding: unreadable text, then
  // no entry under the key, then an entry that isn't an object or lacks a key.
  const char* expect = nullptr;
  if (!given) {
    expect = game::promofail::cant_decode;
  } else if (!given->is_object() || !given->contains(key)) {
    expect = game::promofail::no_promo;
  } else {
    const OrderedJson& entry = given->at(key);
    for (const char* k : game::Promotion::kKeys)
      if (!entry.is_object() || !entry.contains(k)) expect = game::promofail::not_tbled;
  }
  // The first half settles that both codes are null or neither is, so the string comparison never
  // meets a null expect.
  if ((c.failure == nullptr) != (expect == nullptr) || (c.failure && std::string(c.failure) != expect))
    return std::string("the check gave ") + (c.failure ? c.failure : "success") + " where " +
           (expect ? expect : "success") + " was due";
  // A refusal that was due ends the run, as there is no promotion to read.
  if (c.failure) return {};

  const OrderedJson& entry = given->at(key);
  if (std::string problem = checkValues(c.promotion, entry); !problem.empty()) return problem;
  if (game::Promotion::from(c.feed.at(key)) != c.promotion) return "the held feed's entry reads otherwise than the checked one";
  b.game->gameconfig().assignPromotion(c.feed);
  return readAsTheGameDoes(b, c.promotion);
}

std::string promotionImage(const std::uint8_t* data, std::size_t size) {
  // Called for its setup alone, which prepares image decoding.
  bench();
  const pf::NetworkEvent e = answer(data, size);
  const std::string_view bytes = e.response;
  const auto header = pf::readImageHeader(bytes);
  const bool ok = game::Promotions::imageok(e);
  if (!header) return ok ? "an image without a header was taken" : "";
  if (header->width <= 0 || header->height <= 0) return "a header gave a size of nothing";
  const bool fits = header->width <= game::Promotions::kMaxImageWidth && header->height <= game::Promotions::kMaxImageHeight;
  // The tests run one way: a taken image must fit and be complete, but a refused one with a
  // readable header is no problem.
  if (ok && !fits) return "an image larger than a tile shows was taken";
  if (ok && !pf::imageReachesEnd(bytes, header->kind)) return "an image that stops short of its end was taken";
  return {};
}

}  // namespace fuzzing
