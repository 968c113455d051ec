// The committed assets against their manifest: every listed file is there,
// decodes, has its size and its "@2x" twin; the names the game loads are all
// listed; the whole folder stays small.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace {

namespace fs = std::filesystem;
using assetgen::ManifestEntry;

// The folder comes from the build as a macro, so the tests do not depend on the directory they are
// started in.
const std::string dir = PIRROWEN_ASSET_DIR;

// The manifest is read once, at the first call, and shared by the tests that follow in the same
// process. A manifest that does not parse throws out of the test that asks first.
const std::vector<ManifestEntry>& manifest() {
  static const auto entries = assetgen::load_manifest(dir + "/manifest.txt");
  return entries;
}

std::vector<ManifestEntry> of_kind(const std::string& kind) {
  std::vector<ManifestEntry> out;
  for (auto& e : manifest())
    if (e.kind == kind) out.push_back(e);
  return out;
}

// Every file name the game's code loads, spelled out by family.
std::vector<std::string> names_the_game_loads() {
  std::vector<std::string> names;
  for (char c : std::string("abcdef")) {
    // Six tails for each of six letters give 36 candy names, from "candya.png" with the empty tail
    // to "candyfbb.png"; one egg for each letter follows.
    for (std::string tail : {"", "1", "2", "m", "b", "bb"})
      names.push_back(std::string("movingimg/candy") + c + tail + ".png");
    names.push_back(std::string("movingimg/egg") + c + ".png");
  }
  for (int n = 1; n <= 4; ++n) {
    names.push_back("movingimg/worm" + std::to_string(n) + ".png");
    names.push_back("effects/flame" + std::to_string(n) + ".png");
  }
  for (int n = 1; n <= 24; ++n) names.push_back("manual/ins_page" + std::to_string(n) + ".jpg");
  for (std::string ribbon : {"new", "hot", "sale", "free"}) names.push_back("promote_" + ribbon + ".png");
  for (std::string n :
       {"candyz", "jelly", "jelly2", "pulp", "twirl2", "ing", "icing", "net2", "key", "key2", "keyhole",
        "boneframe", "orb", "orb2", "orbbubble", "parrotface4", "parrotshadow", "parrotsheet",
        "scarabshadow", "scarabfly", "pestbubbles", "pestwing", "pestframe2", "dynamite2"})
    names.push_back("movingimg/" + n + ".png");
  for (std::string n : {"colored_stars", "snow", "smoke", "berry", "ball", "rays", "fireball3",
                        "feathers", "smoke4", "flame_sparks"})
    names.push_back("effects/" + n + ".png");
  for (std::string n : {"bg3.jpg", "jewels.png", "pest.png", "logo.png", "adboard.png"}) names.push_back("menuscreen/" + n);
  for (std::string n :
       {"btnplay", "btnnext", "btnsettings", "btnsettings2", "hudbox2", "checked", "menuback",
        "menubacklevel", "indent", "bigwhitebox", "optionsback", "bonuspanel", "homebtn", "homebtn2",
        "rightarrow", "tunlocked2", "tlocked", "btnlevel", "btnrestart", "speakon", "speakoff", "lighton",
        "lightoff", "fblike", "twit", "exit", "dropbarbig", "quorvane2"})
    names.push_back("skins/" + n + ".png");
  for (std::string n : {"promoteframe.png", "exit.png"}) names.push_back(n);
  for (std::string n :
       {"ambience1", "ambience2", "levelintro", "drop", "vacuum", "match", "match2", "match3", "match4",
        "match5", "newpowerup", "flush", "swap", "jelly", "wrapper", "select", "endlevel", "coin",
        "chaching", "plank", "gameover", "netout2", "bonus", "obstacle", "crack", "tesla", "tesla2",
        "staticoff", "swarm", "winding", "key", "biteapple", "heartbeat", "timebeat", "rose", "pop",
        "stinger", "checked", "eggup", "parrotfly", "parrotin", "steam", "scrape", "scrapeturn", "pestland"})
    names.push_back("sndfx/" + n + ".mp3");
  for (std::string n :
       {"reshuffle", "magical", "impressive", "magnificent", "brilliant", "marvelous", "majestic",
        "glorious", "triumphant", "phenomenal", "spectacular", "fantastic", "awesome", "extraordinary",
        "astounding", "incredible", "unbelievable", "breathtaking", "victory", "levelcomplete",
        "levelfinished", "winner"})
    names.push_back("voices/" + n + ".mp3");
  return names;
}

// Samples are interleaved, so their number is frames times channels. A rate of 0 marks a file that
// did not open.
struct Decoded {
  int rate = 0, channels = 0;
  std::vector<float> samples;
};

Decoded decode(const std::string& file) {
  Decoded d;
  // libsndfile wants the format field zero when a file is opened for reading, hence the empty
  // braces.
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return d;
  d.rate = info.samplerate;
  d.channels = info.channels;
  // Sized first from the frame count in the header, then cut to the number of samples really read,
  // so a short read leaves no trailing zeros to be taken for silence.
  d.samples.resize(static_cast<size_t>(info.frames * info.channels));
  d.samples.resize(static_cast<size_t>(sf_read_float(f, d.samples.data(), d.samples.size())));
  sf_close(f);
  return d;
}

// Dividing by the channels turns samples into frames: 88200 samples in 2 channels at 44100 make 1
// second. The test of the rate also keeps an unopened file from dividing by zero.
double seconds(const Decoded& d) { return d.rate ? double(d.samples.size()) / d.channels / d.rate : 0; }

}  // namespace

TEST(AssetManifest, ParsesEachKindAndRejectsBrokenLines) {
  struct Case {
    const char* line;
    bool ok;
  };
  // The sheet line with 4 at its end passes and the same line with 5 is refused: 168 divides
  // evenly by 4 but not by 5. The other refused lines lack a field, have a zero size or name an
  // unknown kind.
  const Case cases[] = {
      {"image movingimg/candya.png 32 32", true},  {"image movingimg/parrotsheet.png 168 42 4", true},
      {"sound sndfx/swap.mp3", true},              {"voice voices/winner.mp3 Winner!", true},
      {"font fonts/Humor-Sans.ttf", true},         {"image skins/exit.png 30", false},
      {"image skins/exit.png 0 30", false},        {"image movingimg/parrotsheet.png 168 42 5", false},
      {"voice voices/winner.mp3", false},          {"picture skins/exit.png 30 30", false},
  };
  for (auto& c : cases) {
    std::istringstream in(c.line);
    if (c.ok) { EXPECT_NO_THROW(assetgen::parse_manifest(in)) << c.line; }
    else EXPECT_THROW(assetgen::parse_manifest(in), std::runtime_error) << c.line;
  }
  EXPECT_EQ(assetgen::twin2x("menuscreen/bg3.jpg"), "menuscreen/bg3@2x.jpg");
}

TEST(AssetManifest, ListsEveryNameTheGameLoads) {
  std::set<std::string> listed;
  for (auto& e : manifest()) listed.insert(e.path);
  // The check goes one way: a name the game loads must be listed, while a listed file missing from
  // the names above is not reported.
  for (auto& name : names_the_game_loads()) { EXPECT_TRUE(listed.count(name)) << name; }
}

TEST(Assets, EveryImageDecodesAtItsSizeAndHasItsTwinAtTwice) {
  // With no flags SDL starts no subsystem; decoding into a surface needs neither a window nor a
  // display.
  ASSERT_EQ(SDL_Init(0), 0);
  auto images = of_kind("image");
  // Without this an empty manifest would pass, since the loop would have nothing to check.
  ASSERT_FALSE(images.empty());
  for (auto& e : images) {
    for (int scale : {1, 2}) {
      // Scale 1 is the listed file and scale 2 its "@2x" twin, so an entry of 32 by 32 needs a
      // twin of 64 by 64.
      std::string path = dir + "/" + (scale == 1 ? e.path : assetgen::twin2x(e.path));
      SDL_Surface* s = IMG_Load(path.c_str());
      ASSERT_NE(s, nullptr) << path << ": " << IMG_GetError();
      EXPECT_EQ(s->w, e.width * scale) << path;
      EXPECT_EQ(s->h, e.height * scale) << path;
      SDL_FreeSurface(s);
    }
  }
  SDL_Quit();
}

TEST(Assets, EverySoundAndVoiceDecodesToAnAudibleMonoClip) {
  auto clips = of_kind("sound");
  auto voices = of_kind("voice");
  clips.insert(clips.end(), voices.begin(), voices.end());
  ASSERT_FALSE(clips.empty());
  for (auto& e : clips) {
    auto d = decode(dir + "/" + e.path);
    // decode() reports a file it cannot open by returning no samples, so this is where a missing
    // or broken clip shows up.
    ASSERT_GT(d.samples.size(), 0u) << e.path;
    EXPECT_EQ(d.channels, 1) << e.path;
    float peak = 0;
    for (float v : d.samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.2f) << e.path;
    // rfind with position 0 can match just at the start, which makes it a prefix test. The
    // ambience tracks must last at least 30 seconds; all other clips must stay under 3.
    bool music = e.path.rfind("sndfx/ambience", 0) == 0;
    if (music) { EXPECT_GE(seconds(d), 30.0) << e.path; }
    else EXPECT_LT(seconds(d), 3.0) << e.path;
  }
}

TEST(Assets, AmbienceJoinsItsEndToItsStartWithoutAJump) {
  for (std::string name : {"sndfx/ambience1.mp3", "sndfx/ambience2.mp3"}) {
    auto d = decode(dir + "/" + name);
    ASSERT_GT(d.samples.size(), 2u) << name;
    // the step across the seam is no larger than the steps inside the music
    std::vector<float> steps;
    for (size_t i = 1; i < d.samples.size(); ++i) steps.push_back(std::abs(d.samples[i] - d.samples[i - 1]));
    // Finds the step that 99.9 percent of the steps do not exceed, without sorting the whole clip:
    // for 1,000,000 steps it is the one at index 999,000. Taking this instead of the largest step
    // keeps a few sharp attacks in the music from loosening the limit. At least three samples give
    // two steps, so the index stays inside the vector.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    float usual = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(d.samples.front() - d.samples.back()), usual) << name;
  }
}

TEST(Assets, BundledFontsComeWithTheirLicences) {
  auto fonts = of_kind("font");
  ASSERT_EQ(fonts.size(), 5u);
  for (auto& e : fonts) { EXPECT_GT(fs::file_size(dir + "/" + e.path), 1000u) << e.path; }
  int licences = 0;
  for (auto& f : fs::directory_iterator(dir + "/fonts"))
    if (f.path().filename().string().rfind("LICENSE-", 0) == 0) ++licences;
  // Licence files are counted on their own and there are fewer of them than fonts, so adding a
  // font means looking at both numbers.
  EXPECT_EQ(licences, 4);
}

TEST(Assets, WholeFolderStaysUnderFortyMegabytes) {
  std::uintmax_t total = 0;
  // Walks the subfolders too, and counts files that no manifest line names as well as the listed
  // ones.
  for (auto& f : fs::recursive_directory_iterator(dir))
    if (f.is_regular_file()) total += f.file_size();
  EXPECT_LT(total, 40u * 1024 * 1024);
}
