// The stored settings and level progress: templates, completion, damaged files, atomic saves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/keysound.h"
#include "level/play/level_table.h"
#include "world.h"

using apptest::World;
using pf::OrderedJson;

namespace {

// Text that does not decode turns into a default value rather than an exception, so a missing or
// broken file shows up as a failed check on its contents.
OrderedJson parse(const std::string& text) { return pf::decodeJson(text).value_or(OrderedJson()); }

// Lines of captured console output that mention a file.
int linesAbout(const std::string& out, const std::string& name) {
  // Counts lines, not mentions: after a hit the search jumps to the next newline. A line naming
  // both "levels.json" and "levels.json.bad" therefore counts once, and a last line without a
  // newline still counts.
  int n = 0;
  std::size_t at = 0;
  while ((at = out.find(name, at)) != std::string::npos) {
    ++n;
    at = out.find('\n', at);
    if (at == std::string::npos) break;
  }
  return n;
}

TEST(StoreTemplates, SettingsHoldTheFourTogglesOn) {
  World w;
  OrderedJson s = parse(w.files().read("settings.json", pf::BaseDir::Resource).value_or(""));
  // The fatal check stops the test before the toggles are indexed on something that is not an
  // object.
  ASSERT_TRUE(s.is_object());
  for (const char* k : {"soundstate", "musicstate", "bannerstate", "hintstate"}) { EXPECT_EQ(s[k], "on") << k; }
}

TEST(StoreTemplates, ProgressHoldsFiveModesOfSixtyLevels) {
  World w;
  OrderedJson v = parse(w.files().read("levels.json", pf::BaseDir::Resource).value_or(""));
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v.size(), 5u);
  for (int m = 1; m <= 5; ++m) {
    const OrderedJson& mode = v[std::to_string(m)];
    // The size has to be right before the loop below indexes sixty keys through a const reference,
    // which cannot add a missing one.
    ASSERT_EQ(mode.size(), 60u) << m;
    for (int n = 1; n <= 60; ++n) {
      const OrderedJson& e = mode[std::to_string(n)];
      // Level 1 is the one open level of a mode, so the template opens 5 of its 300 entries.
      EXPECT_EQ(e["unlocked"], n == 1 ? "T" : "F") << m << "/" << n;
      ASSERT_TRUE(e["score"].is_number()) << m << "/" << n;
      EXPECT_EQ(e["score"], 0);
    }
  }
}

TEST(Store, FirstUseCopiesEachTemplate) {
  World w;
  EXPECT_FALSE(w.docsHas("levels.json"));
  const game::LevelMenuStats& stats = w.gc().getGamelevels();
  // Compared as raw text, so a copy that was decoded and encoded again with other spacing would
  // not pass.
  EXPECT_EQ(w.docsText("levels.json"), w.files().read("levels.json", pf::BaseDir::Resource).value());
  EXPECT_EQ(stats.stat("3", 1).unlocked, "T");
  EXPECT_EQ(stats.stat("3", 2).unlocked, "F");
  // The two files are created independently: reading the progress has not made a settings file,
  // and it takes openSettings to do that.
  EXPECT_FALSE(w.docsHas("settings.json"));
  const game::UserSettings& s = w.gc().openSettings();
  EXPECT_EQ(s.musicstate, "on");
  EXPECT_EQ(w.docsText("settings.json"), w.files().read("settings.json", pf::BaseDir::Resource).value());
}

TEST(Store, EveryOpenReadsTheFileAfresh) {
  World w;
  // This call both creates the file and fills the cache that getLevel answers from.
  w.gc().getGamelevels();
  OrderedJson v = parse(w.docsText("levels.json"));
  v["2"]["5"]["score"] = 777;
  w.writeDocs("levels.json", pf::encodeJson(v));
  // openLevelMenuStats goes to the file and sees 777, but leaves the cache alone. getGamelevels,
  // further down, is the call that refreshes it.
  EXPECT_EQ(w.gc().openLevelMenuStats().stat("2", 5).score, 777);
  EXPECT_EQ(w.gc().getLevel("2")["5"]["score"], 0);  // the cache of the last getGamelevels
  w.gc().getGamelevels();
  EXPECT_EQ(w.gc().getLevel("2")["5"]["score"], 777);
  // An unknown mode gives a null value, which callers can test for, instead of an error.
  EXPECT_TRUE(w.gc().getLevel("9").is_null());
}

TEST(Store, HasNextLevelFollowsTheLevelTable) {
  World w;
  const int count = w.game->levels().count();
  // The expectations below are written for a table of 60 levels, where 59 still has a successor
  // and 60 has none.
  ASSERT_EQ(count, 60);
  EXPECT_EQ(w.gc().HasNextLevel(1), 2);
  EXPECT_EQ(w.gc().HasNextLevel(59), 60);
  EXPECT_EQ(w.gc().HasNextLevel(60), std::nullopt);
  EXPECT_EQ(w.gc().HasNextLevel("7"), 8);
  EXPECT_EQ(w.gc().HasNextLevel("seven"), std::nullopt);
  // The text form must be a number from end to end: "7" gives 8, while "7x" is refused rather than
  // read as 7.
  EXPECT_EQ(w.gc().HasNextLevel("7x"), std::nullopt);
}

// A progress file with a few scores set, a mode the game does not know, and extra keys.
struct ProgressWorld : World {
  // The World base is complete before this body runs, so the template can be read and the prepared
  // file stored before a test makes its first call.
  ProgressWorld() {
    OrderedJson v = parse(files().read("levels.json", pf::BaseDir::Resource).value());
    // Built from a new object because keys keep their insertion order: adding "version" to the
    // loaded template would put it last.
    OrderedJson out = OrderedJson::object();
    out["version"] = 3;  // unknown keys first, to see that the order survives
    for (auto& [k, mode] : v.items()) out[k] = mode;
    // Replaces the whole entry. 9500 is the score the completion tests measure against, and
    // "stars" is a key inside a level that a save has to carry along.
    out["3"]["7"] = {{"unlocked", "T"}, {"score", 9500}, {"stars", 2}};
    out["3"]["8"]["unlocked"] = "F";
    // Level 8 is locked in mode "4" as well as in "3", so an unlock that reaches the wrong mode
    // becomes visible.
    out["4"]["8"]["unlocked"] = "F";
    out["6"] = {{"1", {{"unlocked", "T"}, {"score", 5}}}};
    // Compact on purpose: any rewrite changes the bytes.
    writeDocs("levels.json", pf::encodeJson(out));
    original = docsText("levels.json");
  }
  // Reads the file again on each call, so it shows what was saved and not what the game holds in
  // memory.
  OrderedJson stored() { return parse(docsText("levels.json")); }
  std::string original;
};

TEST(LevelCompletion, HigherScoreStoresAndUnlocksTheNextLevelOfThatModeOnly) {
  ProgressWorld w;
  game::CompletionResult r = w.gc().UpdateLevelCompletion("3", 7, 12000);
  EXPECT_EQ(r.hiscore, "T");
  OrderedJson v = w.stored();
  EXPECT_EQ(v["3"]["7"]["score"], 12000);
  EXPECT_EQ(v["3"]["8"]["unlocked"], "T");
  EXPECT_EQ(v["4"]["8"]["unlocked"], "F");
  EXPECT_EQ(v["3"]["9"]["unlocked"], "F");
  // Everything else is as it was, unknown keys and their order included.
  OrderedJson before = parse(w.original);
  // The expected file is the original plus the two changes a win may make. Comparing the encoded
  // texts then checks the key order too, which a comparison of single values would miss.
  before["3"]["7"]["score"] = 12000;
  before["3"]["8"]["unlocked"] = "T";
  EXPECT_EQ(pf::encodeJson(v), pf::encodeJson(before));
  EXPECT_EQ(v.begin().key(), "version");
  EXPECT_EQ(v["3"]["7"]["stars"], 2);
}

TEST(LevelCompletion, Cases) {
  // One row per rule. A null setup keeps ProgressWorld's file as it is, and a null check leaves it
  // at the result and the written flag.
  struct Case {
    const char* what;
    std::function<void(OrderedJson&)> setup;  // on the stored file
    std::string mode;
    int level;
    long long score;
    const char* hiscore;
    bool written;
    std::function<void(const OrderedJson&)> check;
  };
  const Case cases[] = {
      {"lower score, next already open", [](OrderedJson& v) { v["3"]["8"]["unlocked"] = "T"; }, "3", 7, 8000, "F",
       false, [](const OrderedJson& v) { EXPECT_EQ(v["3"]["7"]["score"], 9500); }},
      {"lower score, next still locked", nullptr, "3", 7, 8000, "F", true,
       [](const OrderedJson& v) {
         // 8000 is below the stored 9500, so the score stays and the result is "F". Finishing the
         // level still opens level 8, and that alone is a reason to write.
         EXPECT_EQ(v["3"]["7"]["score"], 9500);
         EXPECT_EQ(v["3"]["8"]["unlocked"], "T");
       }},
      {"equal score keeps it", [](OrderedJson& v) { v["3"]["8"]["unlocked"] = "T"; }, "3", 7, 9500, "F", false,
       nullptr},
      {"a stored 0 takes even 0", [](OrderedJson& v) { v["2"]["2"]["unlocked"] = "T"; }, "2", 1, 0, "T", true,
       [](const OrderedJson& v) { EXPECT_EQ(v["2"]["1"]["score"], 0); }},
      {"the last level unlocks nothing", nullptr, "5", 60, 4000, "T", true,
       [](const OrderedJson& v) {
         // Level 60 has no successor, so the score is stored and no entry "61" may appear.
         EXPECT_EQ(v["5"]["60"]["score"], 4000);
         EXPECT_FALSE(v["5"].contains("61"));
       }},
      {"level given as text", nullptr, "3", 7, 10000, "T", true,
       [](const OrderedJson& v) { EXPECT_EQ(v["3"]["7"]["score"], 10000); }},
      {"missing entries read as locked with 0",
       [](OrderedJson& v) {
         // Removes the level being played and the one after it, so both the score lookup and the
         // unlock meet a missing entry.
         v["1"].erase("4");
         v["1"].erase("5");
       },
       "1", 4, 300, "T", true,
       [](const OrderedJson& v) {
         // The missing level 4 counts as score 0, which 300 beats. Level 5 is created by the
         // unlock, complete with a score of 0.
         EXPECT_EQ(v["1"]["4"]["score"], 300);
         EXPECT_EQ(v["1"]["5"]["unlocked"], "T");
         EXPECT_EQ(v["1"]["5"]["score"], 0);
       }},
      {"a mode the game does not have", nullptr, "9", 1, 300, "F", false, nullptr},
      {"level 0", nullptr, "1", 0, 300, "F", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressWorld w;
    if (c.setup) {
      OrderedJson v = w.stored();
      c.setup(v);
      w.writeDocs("levels.json", pf::encodeJson(v));
      // Taken again after the setup, so that the comparison below measures the write made by the
      // update and not the one made here.
      w.original = w.docsText("levels.json");
    }
    testing::internal::CaptureStdout();
    // The row is picked by its name to go through the overload that takes the level as text. The
    // other rows pass a number.
    game::CompletionResult r = std::string(c.what) == "level given as text"
                                   ? w.gc().UpdateLevelCompletion(c.mode, std::to_string(c.level), c.score)
                                   : w.gc().UpdateLevelCompletion(c.mode, c.level, c.score);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.hiscore, c.hiscore);
    // A rewrite shows in the bytes even if no value changed. In the row where a stored 0 takes a
    // 0, level 2 is already open and the score stays 0, yet the file must have been written.
    EXPECT_EQ(w.docsText("levels.json") != w.original, c.written);
    if (c.check) c.check(w.stored());
  }
}

TEST(LevelCompletion, TheCacheIsNotTouched) {
  ProgressWorld w;
  // Fills the cache before the win. Afterwards the cache still says 9500 while the file says
  // 12000, until getGamelevels reads it again.
  w.gc().getGamelevels();
  w.gc().UpdateLevelCompletion("3", 7, 12000);
  EXPECT_EQ(w.gc().getLevel("3")["7"]["score"], 9500);
  EXPECT_EQ(w.gc().getGamelevels().stat("3", 7).score, 12000);
}

TEST(DamagedFiles, ProgressIsSetAsideAndRebuiltFromTheTemplate) {
  const char* damaged[] = {
      "{\"1\": {\"1\": {\"unlocked\": \"T\", \"sco",   // cut short by a crash
      "",                                               // empty
      "[1, 2, 3]",                                      // not an object
      "{\"1\": 5}",                                     // a mode that is not an object
      "{\"2\": {\"3\": {\"unlocked\": true, \"score\": 0}}}",  // the wrong kind of flag
      "{\"2\": {\"3\": {\"unlocked\": \"T\", \"score\": \"lots\"}}}",
      "{\"2\": {\"3\": []}}",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    World w;
    w.writeDocs("levels.json", text);
    testing::internal::CaptureStdout();
    // The completion is the first access to the file, so the damage is found on the way to a save.
    // The win must then land in the rebuilt progress and not be lost with the damaged file.
    game::CompletionResult r = w.gc().UpdateLevelCompletion("1", 1, 500);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesAbout(out, "levels.json"), 1) << out;
    EXPECT_EQ(w.docsText("levels.json.bad"), text);
    EXPECT_EQ(r.hiscore, "T");
    OrderedJson v = parse(w.docsText("levels.json"));
    EXPECT_EQ(v["1"]["1"]["score"], 500);
    EXPECT_EQ(v["1"]["2"]["unlocked"], "T");
    // Mode "4" was not played, so its values show that the whole template was restored and not
    // just the mode of the win.
    EXPECT_EQ(v["4"]["1"]["unlocked"], "T");
    EXPECT_EQ(v["4"]["60"]["unlocked"], "F");
    // The app goes on: the next read finds a good file and says nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(w.gc().getGamelevels().stat("1", 1).score, 500);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST(DamagedFiles, SettingsAreSetAsideAndRebuilt) {
  // The four texts are one cut short, one lacking three toggles, one that is valid JSON but no
  // object, and one with a number as a toggle.
  for (const char* text : {"{\"soundstate\": \"off\", ", "{\"soundstate\": \"off\"}", "null",
                           "{\"soundstate\":0,\"musicstate\":\"on\",\"bannerstate\":\"on\",\"hintstate\":\"on\"}"}) {
    SCOPED_TRACE(text);
    World w;
    w.writeDocs("settings.json", text);
    testing::internal::CaptureStdout();
    const game::UserSettings& s = w.gc().openSettings();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesAbout(out, "settings.json"), 1) << out;
    EXPECT_EQ(w.docsText("settings.json.bad"), text);
    // Nothing is salvaged from the damaged text: the "off" in the first two cases gives way to the
    // template's "on".
    EXPECT_EQ(s.soundstate, "on");
    EXPECT_EQ(w.cfg().soundstate, "on");
    EXPECT_EQ(w.docsText("settings.json"), w.files().read("settings.json", pf::BaseDir::Resource).value());
  }
}

TEST(DamagedFiles, MissingTemplatesFallBackToTheDefaults) {
  // An empty resource folder means there is no template to copy, so the defaults have to come from
  // the program itself.
  testing_support::TempDir res("res");
  World w([&](pf::RuntimeOptions& o) { o.resourceDir = res.path(); });
  testing::internal::CaptureStdout();
  const game::UserSettings& s = w.gc().openSettings();
  const game::LevelMenuStats& stats = w.gc().getGamelevels();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.hintstate, "on");
  EXPECT_EQ(stats.stat("5", 1).unlocked, "T");
  EXPECT_EQ(stats.stat("5", 2).unlocked, "F");
  // What was made is kept, so the next run finds it.
  EXPECT_EQ(parse(w.docsText("levels.json"))["2"]["1"]["unlocked"], "T");
  EXPECT_EQ(parse(w.docsText("settings.json"))["soundstate"], "on");
}

TEST(SettingsFile, ToggleKeepsTheOtherKeysAndTheirOrder) {
  World w;
  // Unknown keys stand before and after the toggles, one of them holding an object, so a save that
  // writes known keys first or drops nested values would be caught.
  w.writeDocs("settings.json",
              "{\"lang\":\"fr\",\"soundstate\":\"on\",\"musicstate\":\"on\",\"bannerstate\":\"off\","
              "\"hintstate\":\"on\",\"volume\":{\"fx\":7}}");
  w.gc().openSettings();
  EXPECT_EQ(w.game->keysound().muteMusic(), "off");
  // Decoding and encoding again evens out the spacing, so the comparison covers values and key
  // order but not the layout of the file.
  EXPECT_EQ(pf::encodeJson(parse(w.docsText("settings.json"))),
            "{\"lang\":\"fr\",\"soundstate\":\"on\",\"musicstate\":\"off\",\"bannerstate\":\"off\","
            "\"hintstate\":\"on\",\"volume\":{\"fx\":7}}");
}

TEST(SettingsFile, SaveBeforeAnyLoadKeepsTheStoredKeys) {
  World w;
  w.writeDocs("settings.json",
              "{\"soundstate\":\"off\",\"musicstate\":\"on\",\"bannerstate\":\"on\",\"hintstate\":\"on\",\"x\":1}");
  // Changed in memory with no load before it. The save must take this value and still pick up "x",
  // which so far exists only in the file.
  w.cfg().hintstate = "off";
  w.gc().saveSettings();
  OrderedJson v = parse(w.docsText("settings.json"));
  EXPECT_EQ(v["hintstate"], "off");
  EXPECT_EQ(v["x"], 1);
}

TEST(SettingsFile, AnInterruptedSaveLeavesTheOldFileWhole) {
  World w;
  w.gc().openSettings();
  const std::string before = w.docsText("settings.json");
  // Makes the save stop before the rename that would put the new file in place of the old one.
  w.files().simulateCrashBeforeRename = true;
  testing::internal::CaptureStdout();
  w.game->keysound().mute();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(w.docsText("settings.json"), before);
  // The next run reads the old settings without complaint.
  World next([&](pf::RuntimeOptions& o) { o.documentsDir = w.docs.path(); });
  testing::internal::CaptureStdout();
  EXPECT_EQ(next.gc().loadSettings().soundstate, "on");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LevelCompletion, AnInterruptedSaveLeavesTheOldProgressWhole) {
  ProgressWorld w;
  w.files().simulateCrashBeforeRename = true;
  testing::internal::CaptureStdout();
  w.gc().UpdateLevelCompletion("3", 7, 12000);
  testing::internal::GetCapturedStdout();
  // Compared with the exact original text, so neither the new score nor a half-written file may
  // have reached the real name.
  EXPECT_EQ(w.docsText("levels.json"), w.original);
}

// ---------------------------------------------------------------- hostile and failing files

// A complete settings file with one unknown key holding a value nested far deeper than any
// file of ours: it is damaged, set aside and rebuilt, and the game starts.
TEST(DamagedFiles, DeeplyNestedKeptValuesAreSetAsideNotFollowed) {
  // 300000 arrays inside one another, balanced and therefore valid JSON. Code that recurses once
  // per level could run out of stack on it.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  for (const char* name : {"settings.json", "levels.json"}) {
    SCOPED_TRACE(name);
    World w;
    const std::string good = w.files().read(name, pf::BaseDir::Resource).value();
    // Puts the junk key first and continues with the template after its opening brace, so apart
    // from the depth the file is complete and valid.
    const std::string text = "{\"junk\":" + deep + "," + good.substr(good.find('{') + 1);
    w.writeDocs(name, text);
    testing::internal::CaptureStdout();
    // Both stores are opened in both rounds. The one that is not under test merely creates its own
    // file.
    w.gc().openSettings();
    w.gc().getGamelevels();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesAbout(out, name), 1) << out;
    EXPECT_EQ(w.docsText(std::string(name) + ".bad"), text);
    EXPECT_EQ(w.docsText(name), good);
  }
}

TEST(DamagedFiles, ProgressWithManyUnknownKeysLoadsAndKeepsThem) {
  World w;
  std::string text = w.files().read("levels.json", pf::BaseDir::Resource).value();
  std::string extra;
  // Each entry ends in a comma, as in "u0":0,"u1":1, so the text can go straight after the opening
  // brace with the template's own keys following.
  for (int i = 0; i < 80000; ++i) extra += "\"u" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text.insert(text.find('{') + 1, extra);
  w.writeDocs("levels.json", text);
  EXPECT_EQ(w.gc().getGamelevels().stat("3", 1).unlocked, "T");
  w.gc().UpdateLevelCompletion("3", 1, 4000);
  const OrderedJson saved = parse(w.docsText("levels.json"));
  // 80000 added keys plus the five modes of the template.
  EXPECT_EQ(saved.size(), 80005u);
  EXPECT_EQ(saved.begin().key(), "u0");
  EXPECT_EQ(saved["u79999"], 79999);
  EXPECT_EQ(saved["3"]["1"]["score"], 4000);
  EXPECT_EQ(saved["3"]["2"]["unlocked"], "T");
}

// A file that is there but cannot be read is not the file's fault: it stays as it is, is never
// written over, and the game plays on the defaults after one line.
TEST(UnreadableFiles, AreLeftInPlaceAndNeverOverwritten) {
  for (const char* name : {"settings.json", "levels.json"}) {
    SCOPED_TRACE(name);
    World w;
    // Both texts differ from the defaults, with a score of 9000 or the sound off, so the checks
    // can tell defaults from values that were read after all.
    const std::string mine = std::string(name) == "levels.json"
                                 ? "{\"3\":{\"1\":{\"unlocked\":\"T\",\"score\":9000}}}"
                                 : "{\"soundstate\":\"off\"}";
    w.writeDocs(name, mine);
    w.files().simulateUnreadable = name;
    testing::internal::CaptureStdout();
    const game::UserSettings& s = w.gc().openSettings();
    EXPECT_EQ(s.soundstate, "on");
    EXPECT_EQ(w.gc().getGamelevels().stat("1", 1).unlocked, "T");
    // The win, the toggle and the second read each give the store a chance to write or to complain
    // again. The file must stay untouched and the output at one line.
    w.gc().UpdateLevelCompletion("1", 1, 500);
    w.game->keysound().mute();
    w.gc().getGamelevels();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesAbout(out, name), 1) << out;
    w.files().simulateUnreadable.clear();
    EXPECT_EQ(w.docsText(name), mine);
    EXPECT_FALSE(w.docsHas(std::string(name) + ".bad"));
  }
}

TEST(UnreadableFiles, AFolderInThePlaceOfTheFileIsLeftAlone) {
  World w;
  // The inner folder keeps the outer one from being empty, so a plain remove or a rename over it
  // would fail, and it serves as proof afterwards that nothing was cleared away.
  std::filesystem::create_directories(w.docs.path() + "/levels.json/inside");
  testing::internal::CaptureStdout();
  EXPECT_EQ(w.gc().getGamelevels().stat("2", 1).unlocked, "T");
  w.gc().UpdateLevelCompletion("2", 1, 100);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesAbout(out, "levels.json"), 1) << out;
  EXPECT_TRUE(std::filesystem::is_directory(w.docs.path() + "/levels.json/inside"));
}

TEST(DamagedFiles, EachDamagedCopyIsKeptUnderItsOwnName) {
  World w;
  // The same world runs through all three rounds: each read sets the damaged text aside and
  // rebuilds the file, which the next round damages again. The names run .bad, .bad.1, .bad.2.
  for (const char* text : {"first", "second", "third"}) {
    w.writeDocs("levels.json", text);
    testing::internal::CaptureStdout();
    w.gc().getGamelevels();
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(w.docsText("levels.json.bad"), "first");
  EXPECT_EQ(w.docsText("levels.json.bad.1"), "second");
  EXPECT_EQ(w.docsText("levels.json.bad.2"), "third");
}

TEST(InterruptedSaves, StaleTemporariesAreCleanedAtStartAndFreshOnesKept) {
  World w;
  namespace fs = std::filesystem;
  const std::string docs = w.docs.path();
  auto make = [&](const std::string& file, int ageSeconds) {
    w.writeDocs(file, "x");
    // Has to come after the write, since writing sets the file's time to now.
    fs::last_write_time(docs + "/" + file, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
  };
  // The names that get cleaned have a leading dot, the name of a store file, another dot and six
  // characters. Age counts as well: this one is an hour old.
  make(".levels.json.Ab12Cd", 3600);
  make(".settings.json.zzzzzz", 3600);
  make(".levels.json.Fresh1", 1);   // a save of another running copy, just begun
  // Old enough, but each of these three misses the pattern in one way: eight characters at the
  // end, a file that is not a store, no leading dot.
  make(".levels.json.toolong7", 3600);
  make(".other.json.Ab12Cd", 3600);
  make("levels.json.Ab12Cd", 3600);
  w.game->start();
  EXPECT_FALSE(w.docsHas(".levels.json.Ab12Cd"));
  EXPECT_FALSE(w.docsHas(".settings.json.zzzzzz"));
  for (const char* kept : {".levels.json.Fresh1", ".levels.json.toolong7", ".other.json.Ab12Cd", "levels.json.Ab12Cd"})
    EXPECT_TRUE(w.docsHas(kept)) << kept;
}

}  // namespace

// ---------------------------------------------------------------- a folder gone, a disk full, a folder read-only

namespace {

// The run has read ProgressWorld's file and won level 1 of mode "1".
struct PlayedWorld : ProgressWorld {
  // ProgressWorld has already stored its file, so this read teaches the run the 9500 of mode "3",
  // and the win adds 500 and an open level 2 in mode "1".
  PlayedWorld() {
    gc().getGamelevels();
    gc().UpdateLevelCompletion("1", 1, 500);
  }
  // Everything this run has read or won.
  static void expectAllTheRunKnows(const OrderedJson& v) {
    EXPECT_EQ(v["3"]["7"]["score"], 9500);
    EXPECT_EQ(v["3"]["7"]["unlocked"], "T");
    EXPECT_EQ(v["1"]["1"]["score"], 500);
    EXPECT_EQ(v["1"]["2"]["unlocked"], "T");
  }
  pf::System& sys() { return rt->system(); }
};

TEST(FolderRemoved, TheNextSaveWritesAllTheRunKnewAndItsOwnWin) {
  PlayedWorld w;
  // Takes the folder itself and not just the files, so the next save has to create it again before
  // it can write.
  std::filesystem::remove_all(w.docs.path());
  w.gc().UpdateLevelCompletion("2", 4, 300);
  const OrderedJson v = w.stored();
  PlayedWorld::expectAllTheRunKnows(v);
  EXPECT_EQ(v["2"]["4"]["score"], 300);
  EXPECT_EQ(v["2"]["5"]["unlocked"], "T");
  EXPECT_EQ(v["4"]["8"]["unlocked"], "F");  // what the template says, where the run knew no better
}

TEST(FolderRemoved, TheLevelChoiceShowsAndKeepsAllTheRunKnew) {
  PlayedWorld w;
  std::filesystem::remove_all(w.docs.path());
  // No win follows here: the read alone must answer from what the run knows and put the file back.
  const game::LevelMenuStats& stats = w.gc().getGamelevels();
  EXPECT_EQ(stats.stat("3", 7).score, 9500);
  EXPECT_EQ(stats.stat("1", 2).unlocked, "T");
  PlayedWorld::expectAllTheRunKnows(w.stored());
}

// A save that fails (a full disk) keeps what it held; the next store operation writes it, and the
// player is told once a run, in the window.
TEST(FullDisk, WhatCouldNotBeSavedIsWrittenByTheNextStoreOperation) {
  struct Case {
    const char* next;
    // The operation that follows once there is space again. Each kind must write out what is
    // pending, even a toggle, which by itself concerns the settings and not the progress.
    std::function<void(apptest::World&)> run;
  };
  const Case cases[] = {
      {"a win", [](apptest::World& w) { w.gc().UpdateLevelCompletion("2", 1, 100); }},
      {"the level choice", [](apptest::World& w) { w.gc().getGamelevels(); }},
      {"a toggle", [](apptest::World& w) { w.game->keysound().hintmute(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    PlayedWorld w;
    // Loads the settings while saving still works, so the toggle below starts from a stored "on"
    // and its "off" is the one change waiting to be written.
    w.gc().openSettings();
    w.files().simulateFullDisk = true;
    testing::internal::CaptureStdout();
    w.gc().UpdateLevelCompletion("1", 2, 700);
    // Winning level 2 opened level 3, and this win opens level 4. Neither reaches the disk, and
    // the failed saves together may print one line per file.
    w.gc().UpdateLevelCompletion("1", 3, 800);
    w.game->keysound().muteMusic();
    // While the disk is full the level choice shows what the run won.
    EXPECT_EQ(w.gc().getGamelevels().stat("1", 4).unlocked, "T");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesAbout(out, "levels.json"), 1) << out;
    EXPECT_EQ(linesAbout(out, "settings.json"), 1) << out;
    // The file still shows level 3 locked, which proves that the open level 4 seen above came from
    // memory.
    EXPECT_EQ(w.stored()["1"]["3"]["unlocked"], "F");

    w.files().simulateFullDisk = false;
    c.run(w);
    const OrderedJson v = w.stored();
    PlayedWorld::expectAllTheRunKnows(v);
    EXPECT_EQ(v["1"]["2"]["score"], 700);
    EXPECT_EQ(v["1"]["3"]["unlocked"], "T");
    EXPECT_EQ(v["1"]["4"]["unlocked"], "T");
    EXPECT_EQ(parse(w.docsText("settings.json"))["musicstate"], "off");

    // One alert, however many saves failed, also after the disk fills again.
    w.files().simulateFullDisk = true;
    testing::internal::CaptureStdout();
    w.gc().UpdateLevelCompletion("1", 4, 900);
    testing::internal::GetCapturedStdout();
    // Fatal, because the next line takes the first alert. The failures before and after the
    // recovery share this single one.
    ASSERT_EQ(w.sys().alerts.size(), 1u);
    const pf::AlertRecord& a = w.sys().alerts[0];
    EXPECT_EQ(a.title, game::Gameconfig::kNotSavedTitle);
    EXPECT_EQ(a.message, game::Gameconfig::kNotSavedMessage);
    EXPECT_EQ(a.buttons, std::vector<std::string>{game::Gameconfig::kNotSavedButton});
  }
}

// A damaged file that cannot be set aside (a read-only folder) is said as it happened, left as it
// is and never written over, as one that cannot be read.
TEST(ReadOnlyFolder, ADamagedFileThatCannotBeSetAsideIsLeftAsItIs) {
  for (const char* name : {"settings.json", "levels.json"}) {
    SCOPED_TRACE(name);
    World w;
    // Cut short in the middle of a key, so it does not decode and counts as damaged under either
    // file name.
    const std::string damaged = "{\"1\": {\"1\": {\"unlocked\": \"T\", \"sco";
    w.writeDocs(name, damaged);
    // Set after the damaged file is in place, so what fails is the attempt to set it aside.
    w.files().simulateReadOnly = true;
    testing::internal::CaptureStdout();
    const game::UserSettings& s = w.gc().openSettings();
    const game::LevelMenuStats& stats = w.gc().getGamelevels();
    EXPECT_EQ(s.soundstate, "on");
    EXPECT_EQ(stats.stat("1", 1).unlocked, "T");
    // The folder becomes writable again: the file is still left alone this run.
    w.files().simulateReadOnly = false;
    // These two saves could succeed now, but they would replace the damaged file, of which no copy
    // exists.
    w.gc().UpdateLevelCompletion("1", 1, 500);
    w.game->keysound().mute();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesAbout(out, name), 1) << out;
    // Starts at the first mention of the file, so the checks look at the message about it. It must
    // give the system's reason and must not claim that a copy was kept.
    const std::string said = out.substr(out.find(name));
    EXPECT_EQ(said.find("kept as"), std::string::npos) << out;
    EXPECT_NE(said.find("Read-only file system"), std::string::npos) << out;
    EXPECT_EQ(w.docsText(name), damaged);
    EXPECT_FALSE(w.docsHas(std::string(name) + ".bad"));
  }
}

}  // namespace
