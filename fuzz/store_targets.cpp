#include "fuzz/store_targets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/play/level_table.h"
#include "platform/json.h"
#include "platform/runtime.h"

namespace fuzzing {

namespace fs = std::filesystem;
using pf::OrderedJson;

namespace {

using game::storedshape::kToggleKeys;

// The progress template of the bench: level 1 of each mode open. The game's own template (every
// level of every mode) is rebuilt after each damaged input, and at that size the rebuild, not
// the input, would take most of each run.
constexpr const char* kSmallLevelsTemplate =
    R"({"1": {"1": {"unlocked": "T", "score": 0}}, "2": {"1": {"unlocked": "T", "score": 0}},)"
    R"( "3": {"1": {"unlocked": "T", "score": 0}}, "4": {"1": {"unlocked": "T", "score": 0}},)"
    R"( "5": {"1": {"unlocked": "T", "score": 0}}})";

// One headless game kept for every input, on folders of its own (in memory when the machine
// has /dev/shm): the documents, and resources that hold the game's level table and settings
// template and the small progress template.
struct Bench {
  std::string root, docs;
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<game::Game> game;

  Bench() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = (base / ("pirrowen-fuzz-" + std::to_string(::getpid()))).string();
    docs = root + "/docs";
    const std::string res = root + "/res";
    fs::remove_all(root);
    fs::create_directories(docs);
    fs::create_directories(res);
    pf::RuntimeOptions o = game::defaultOptions(true);
    for (const char* f : {game::Levels::file, game::Gameconfig::kSettingsFile})
      fs::copy_file(o.resourceDir + "/" + f, res + "/" + f);
    std::ofstream(res + "/" + game::Gameconfig::kLevelsFile) << kSmallLevelsTemplate;
    o.resourceDir = res;
    o.documentsDir = docs;
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
  }
  ~Bench() {
    game.reset();
    rt.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  game::Gameconfig& store() { return game->gameconfig(); }

  // The documents folder holds only this file with these bytes; the input decoded, if it
  // decodes, and whether it is a file the store must take as it is.
  std::pair<std::optional<OrderedJson>, bool> put(const std::string& name, const std::uint8_t* data, std::size_t size,
                                                  bool (*shape)(const OrderedJson&)) {
    for (const auto& e : fs::directory_iterator(docs)) fs::remove_all(e.path());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(docs + "/" + name, std::ios::binary) << text;
    std::optional<OrderedJson> given = pf::decodeJson(text);
    const bool sound = given && shape(*given);
    return {std::move(given), sound};
  }
  bool setAside(const std::string& name) { return fs::exists(docs + "/" + name + ".bad"); }
  std::optional<OrderedJson> onDisk(const std::string& name) {
    std::ifstream in(docs + "/" + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pf::decodeJson(text);
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

using game::storedshape::levelsShapeOk;
using game::storedshape::settingsShapeOk;

// A small number from the input's bytes, so that each input completes its own level.
std::uint32_t hash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

}  // namespace

void quietStore() { std::cout.rdbuf(nullptr); }

std::string settingsFile(const std::uint8_t* data, std::size_t size) {
  Bench& b = bench();
  const char* name = game::Gameconfig::kSettingsFile;
  const auto [given, sound] = b.put(name, data, size, settingsShapeOk);

  const game::UserSettings s = b.store().openSettings();
  if (!settingsShapeOk(s.stored)) return "the settings opened lack a toggle";
  const std::string opened[] = {s.soundstate, s.musicstate, s.bannerstate, s.hintstate};
  for (int i = 0; i < 4; ++i)
    if (s.stored[kToggleKeys[i]].get<std::string>() != opened[i]) return std::string("the record's ") + kToggleKeys[i] + " differs from the file's";
  if (sound) {
    if (b.setAside(name)) return "a sound settings file was set aside";
    if (s.stored != *given) return "a sound settings file was not taken as it is";
  }
  const std::optional<OrderedJson> kept = b.onDisk(name);
  if (!kept || !settingsShapeOk(*kept)) return "no sound settings file is left after the open";

  // A save writes every key back; the next open reads the same.
  b.store().getAppConfig().soundstate = s.soundstate == game::toggle::on ? game::toggle::off : game::toggle::on;
  b.store().saveSettings();
  const game::UserSettings again = b.store().loadSettings();
  if (again.soundstate != b.store().getAppConfig().soundstate) return "a saved toggle did not read back";
  OrderedJson expect = s.stored;
  expect["soundstate"] = again.soundstate;
  if (again.stored != expect) return "the keys kept in the settings did not read back as saved";
  return {};
}

std::string levelsFile(const std::uint8_t* data, std::size_t size) {
  Bench& b = bench();
  const char* name = game::Gameconfig::kLevelsFile;
  const auto [given, sound] = b.put(name, data, size, levelsShapeOk);

  const game::LevelMenuStats before = b.store().getGamelevels();
  if (!levelsShapeOk(before.stored)) return "the progress opened is not of the form the game reads";
  if (sound) {
    if (b.setAside(name)) return "a sound progress file was set aside";
    if (before.stored != *given) return "a sound progress file was not taken as it is";
  }

  const std::uint32_t h = hash(data, size);
  const std::string mode = std::to_string(1 + h % 5);
  const int n = 1 + static_cast<int>((h / 5) % 60);
  const long long score = static_cast<long long>((h / 300) % 100000);
  b.store().UpdateLevelCompletion(mode, n, score);

  const std::optional<OrderedJson> disk = b.onDisk(name);
  if (!disk || !levelsShapeOk(*disk)) return "the progress file is not sound after a completion";
  const game::LevelMenuStats after{*disk};
  // Every level entry there was (a missing one reads as locked with score 0, nothing to lose).
  for (const auto& [m, levels] : before.stored.items()) {
    if (m.size() != 1 || m[0] < '1' || m[0] > '5' || !levels.is_object()) continue;
    for (const auto& [k, entry] : levels.items()) {
      const int level = std::atoi(k.c_str());
      if (level < 1 || level > 60 || std::to_string(level) != k) continue;
      const game::LevelStat was = before.stat(m, level), now = after.stat(m, level);
      const std::string at = "mode " + m + " level " + k;
      if (was.unlocked == game::flag::T && now.unlocked != game::flag::T) return at + " lost its unlock";
      if (now.score < was.score) return at + " lost its best score";
    }
  }
  if (after.stat(mode, n).score < score) return "the completed level's score was not kept";
  // The next level opens when it was locked ("F" or no entry); a flag of any other text is
  // left as the file has it.
  if (n < b.game->levels().count() && before.stat(mode, n + 1).unlocked == game::flag::F &&
      after.stat(mode, n + 1).unlocked != game::flag::T)
    return "the level after the completed one was not unlocked";
  return {};
}

std::string levelTable(const std::uint8_t* data, std::size_t size) {
  const std::optional<nlohmann::json> doc = pf::decodeJson<nlohmann::json>(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return {};
  const game::LevelTable t = game::parseleveltable(*doc);
  const bool shaped = doc->is_object() && doc->contains("levels") && doc->at("levels").is_array();
  if (!shaped) return t.entries.empty() && t.problems.size() == 1 ? "" : "a table of the wrong form gave entries";
  if (t.entries.size() != doc->at("levels").size()) return "the table's positions differ from its entries";
  std::size_t refused = 0;
  for (const auto& e : t.entries) {
    if (!e) {
      ++refused;
      continue;
    }
    const int count = e->boardsize.count();
    if (e->boardsize.columns < 1 || e->boardsize.rows < 1 || count > 400) return "an accepted board size is out of range";
    if (game::hudboxcount(*e) > game::maxhudboxes) return "an accepted entry needs more HUD boxes than fit";
    std::set<int> owned;
    for (const std::vector<int>* cells : {&e->blackhole, &e->ing, &e->twirl, &e->icing, &e->lock, &e->mystery,
                                          &e->worm, &e->bomb, &e->bear, &e->key.keys, &e->orb.orbs})
      for (int c : *cells) {
        if (c < 1 || c > count) return "an accepted cell lies off the board";
        if (!owned.insert(c).second) return "an accepted cell holds two things";
      }
    for (const game::JellyDef& j : e->jelly)
      if (j.cell < 1 || j.cell > count || j.layers < 1 || j.layers > 3) return "an accepted jelly is out of range";
  }
  if (refused != t.problems.size()) return "a refused entry was not reported, or one was reported twice";
  return {};
}

}  // namespace fuzzing
