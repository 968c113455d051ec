// Every committed fuzz input, and a few built here, through the same checks as the fuzz
// programs (fuzz/store_targets.h, fuzz/feed_targets.h), so the ordinary builds run them too,
// with and without the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/feed_targets.h"
#include "fuzz/store_targets.h"

namespace {

namespace fs = std::filesystem;

using Target = std::string (*)(const std::uint8_t*, std::size_t);

// The target answers with a text, and an empty one means that its checks held, which is why each
// test here compares with "". Passing the size along with the pointer keeps zero bytes inside an
// input from cutting it short.
std::string run(Target t, const std::string& input) {
  return t(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

struct Corpus {
  const char* folder;
  Target target;
};

TEST(FuzzCorpus, EveryCommittedInputPassesItsChecks) {
  const Corpus corpora[] = {{"settings", fuzzing::settingsFile},   {"levels", fuzzing::levelsFile},
                            {"leveltable", fuzzing::levelTable},    {"feed", fuzzing::promotionFeed},
                            {"feedimage", fuzzing::promotionImage}};
  for (const Corpus& c : corpora) {
    const fs::path dir = fs::path(PIRROWEN_FUZZ_CORPUS) / c.folder;
    // Counted because a folder with no files would skip the loop and pass with nothing tried. A
    // folder that is not there makes the iterator throw instead.
    int inputs = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      // The extra parentheses around the first iterator keep this from being read as the
      // declaration of a function.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(run(c.target, text), "") << e.path();
      ++inputs;
    }
    EXPECT_GE(inputs, 3) << dir;
  }
}

// A stored file with every key the game reads and one unknown key holding very deep JSON.
std::string deep(const std::string& known, int depth) {
  // `known` is a bare list of members, with no braces and no trailing comma, and must not be empty
  // because a comma follows it. With `"a":1` and a depth of 3 the result is {"a":1,"deep":[[[]]]}.
  return "{" + known + R"(,"deep":)" + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') + "}";
}

// Inputs at the edges: nothing, a bare value, odd numbers and texts, duplicate keys.
TEST(FuzzCorpus, EdgeInputsPassTheChecks) {
  const std::string toggles = R"("soundstate":"on","musicstate":"off","bannerstate":"on","hintstate":"off")";
  const std::string settings[] = {"", "null", "{}", "[]", "\"on\"", "{" + toggles + "}",
                                  "{" + toggles + R"(,"soundstate":"off"})", "{" + toggles + R"(,"x":1e999})",
                                  "{" + toggles + R"(,"\u0000":"\ud800"})", "\xef\xbb\xbf{" + toggles + "}"};
  for (const std::string& s : settings) EXPECT_EQ(run(fuzzing::settingsFile, s), "") << s;
  const std::string levels[] = {"", "{}", R"({"1":{}})", R"({"1":{"1":{"unlocked":"T","score":-5}}})",
                                R"({"3":{"60":{"unlocked":"T","score":1e18}}})", R"({"2":{"1":{"unlocked":"X","score":0.5}}})",
                                R"({"6":{"1":{"unlocked":"T","score":0}},"1":{"61":[]}})"};
  for (const std::string& s : levels) EXPECT_EQ(run(fuzzing::levelsFile, s), "") << s;
  const std::string tables[] = {"", "{}", R"({"levels":[]})", R"({"levels":[null, 1, "x", {}]})",
                                R"({"levels":{"a":1}})"};
  for (const std::string& s : tables) EXPECT_EQ(run(fuzzing::levelTable, s), "") << s;
  const std::string key = "\"com.quorvane.pirrowen2_google\"";
  // The two deep feeds differ: the first closes all its brackets, the second breaks off after
  // 100000 open ones.
  const std::string feeds[] = {"", "null", "[]", "{" + key + ":null}", "{" + key + ":{}}",
                               deep(key + ":{}", 300000), "{" + key + ":" + std::string(100000, '[') + "}"};
  for (const std::string& s : feeds) EXPECT_EQ(run(fuzzing::promotionFeed, s), "") << s.substr(0, 80);
  // The explicit lengths matter where a literal holds \x00: a string built from the bare literal
  // would end there.
  const std::string images[] = {"", std::string("\x89PNG\r\n\x1a\n", 8), "\xff\xd8\xff",
                                std::string("\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03", 13),
                                std::string("\xff\xd8\xff\xda\x00\x02\xff\xd9", 8)};
  for (const std::string& s : images) EXPECT_EQ(run(fuzzing::promotionImage, s), "") << s.size() << " bytes";
}

// Code that calls itself once per nesting level, while parsing or while freeing the result, could
// run out of stack at this depth.
TEST(FuzzCorpus, DeeplyNestedKeptValuesAreSafe) {
  const std::string toggles = R"("soundstate":"on","musicstate":"off","bannerstate":"on","hintstate":"off")";
  EXPECT_EQ(run(fuzzing::settingsFile, deep(toggles, 300000)), "");
  EXPECT_EQ(run(fuzzing::levelsFile, deep(R"("1":{"1":{"unlocked":"T","score":10}})", 300000)), "");
}

TEST(FuzzCorpus, ADeeplyNestedLevelTableIsRefusedWhole) {
  // The nesting sits inside the levels array itself, not under an unknown key beside good data.
  EXPECT_EQ(run(fuzzing::levelTable, R"({"levels":[)" + std::string(300000, '[') + std::string(300000, ']') + "]}"), "");
}

}  // namespace
