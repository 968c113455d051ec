// Stored files that are in the way rather than wrong: one that exists but cannot be read is
// the machine's fault, not the file's, so it stays where it is and is not overwritten; a
// damaged file set aside never takes the place of one set aside before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/gameconfig.h"
#include "support/game_world.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens one stored file through the store, as the start-up and the level choice do.
void open(testing_support::GameWorld& w, const std::string& name) {
  game::Gameconfig& store = w.game->gameconfig();
  if (name == game::Gameconfig::kSettingsFile) store.openSettings();
  else store.getGamelevels();
}

const char* const kStored[] = {game::Gameconfig::kSettingsFile, game::Gameconfig::kLevelsFile};

TEST(StoreDamage, AFileThatCannotBeReadIsLeftWhereItIs) {
  for (const char* name : kStored) {
    SCOPED_TRACE(name);
    testing_support::GameWorld w;
    // A folder by the file's name: it exists and no read of it succeeds (the tests may run as
    // root, whom no permission bit keeps from reading).
    const fs::path file = fs::path(w.docs.path()) / name;
    fs::create_directories(file);
    std::ofstream(file / "progress") << "the player's";
    open(w, name);
    w.game->gameconfig().UpdateLevelCompletion("1", 1, 500);
    w.game->gameconfig().saveSettings();
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(slurp(file / "progress"), "the player's");
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
  }
}

TEST(StoreDamage, ADamagedFileSetAsideKeepsTheOneSetAsideBefore) {
  for (const char* name : kStored) {
    SCOPED_TRACE(name);
    testing_support::GameWorld w;
    const fs::path docs = w.docs.path();
    std::ofstream(docs / (std::string(name) + ".bad")) << "damaged the first time";
    std::ofstream(docs / name) << "damaged the second time {";
    open(w, name);
    std::set<std::string> kept;
    for (const auto& e : fs::directory_iterator(docs))
      if (e.path().filename().string().rfind(std::string(name) + ".bad", 0) == 0) kept.insert(slurp(e.path()));
    EXPECT_TRUE(kept.count("damaged the first time"));
    EXPECT_TRUE(kept.count("damaged the second time {"));
  }
}

}  // namespace
