// Text in lines: where lines break, the same pictures as SDL_ttf's own wrapped rendering for
// the game's texts, huge texts laid out and drawn at once, box heights, and another font
// drawing in place of one that does not draw.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/render.h"
#include "platform/text_layout.h"
#include "support/headless.h"

using testing_support::Headless;
using testing_support::TempDir;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // the platform's own
const std::string kGameFont = std::string(PIRROWEN_ASSET_DIR) + "/fonts/RobotoSlab-Regular.otf";

// ------------------------------------------------------------------ where lines break

// A font whose every character is one unit wide (byte order marks none).
pf::FitCount unitFit(int wrap) {
  return [wrap](std::string_view rest) {
    int n = 0;
    for (std::size_t at = 0; at < rest.size() && n < wrap;) {
      const pf::Utf8Char c = pf::readUtf8(rest, at);
      at += static_cast<std::size_t>(c.length);
      if (c.code != 0xFEFF) ++n;
    }
    return n;
  };
}

std::vector<std::string> linesOf(const std::string& text, const pf::LineBreaks& b) {
  std::vector<std::string> out;
  for (const pf::LineSpan& l : b.lines) out.push_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

struct BreakCase {
  const char* what;
  std::string text;
  int wrap;
  std::vector<std::string> lines;
};

TEST(TextLines, BreakAsTheWrappedRenderingBreaks) {
  const BreakCase cases[] = {
      {"words", "hello world", 8, {"hello ", "world"}},
      {"several words a line", "a bb ccc dddd", 6, {"a bb ", "ccc ", "dddd"}},
      {"a line filled to the width", "abcd efgh", 5, {"abcd ", "efgh"}},
      {"a long word broken where it stops fitting", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"a long word after a short one", "ab cdefghij", 4, {"ab ", "cdef", "ghij"}},
      {"two spaces: the second starts a line", "hello  worlds", 6, {"hello ", " ", "worlds"}},
      {"a line end", "ab\ncd", 10, {"ab", "cd"}},
      {"an empty line", "ab\n\ncd", 10, {"ab", "", "cd"}},
      {"a last line end adds no line", "ab\n", 10, {"ab"}},
      {"a first line end", "\nab", 10, {"", "ab"}},
      {"a carriage return ends a line too", "ab\r\ncd", 10, {"ab", "", "cd"}},
      {"a tab is a space", "ab\tcd", 3, {"ab\t", "cd"}},
      {"only spaces", "      ", 4, {"    ", "  "}},
      {"one character at least", "abc", 0 + 1, {"a", "b", "c"}},
      {"without a width: only line ends", "ab cd\r\nef", 0, {"ab cd\r", "ef"}},
      {"two-byte letters", "\xC3\xA4\xC3\xB6\xC3\xBC \xC3\xA4\xC3\xB6\xC3\xBC", 4,
       {"\xC3\xA4\xC3\xB6\xC3\xBC ", "\xC3\xA4\xC3\xB6\xC3\xBC"}},
      {"three-byte letters in a long word", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86", 3,
       {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE3\x83\x86"}},
      {"a byte order mark takes no place", "\xEF\xBB\xBF" "abc", 3, {"\xEF\xBB\xBF" "abc"}},
      {"stray bytes are one character each", "\xFF\x80\xC3" "a", 2, {"\xFF\x80", "\xC3" "a"}},
      {"empty", "", 5, {}},
  };
  for (const BreakCase& c : cases) {
    const pf::LineBreaks b = pf::breakLines(c.text, c.wrap, 1000, unitFit(c.wrap));
    EXPECT_EQ(linesOf(c.text, b), c.lines) << c.what;
    EXPECT_FALSE(b.more) << c.what;
  }
}

TEST(TextLines, StopAtTheLinesAsked) {
  const std::string text = "a b c d e";
  const pf::LineBreaks b = pf::breakLines(text, 2, 2, unitFit(2));
  EXPECT_EQ(linesOf(text, b), (std::vector<std::string>{"a ", "b "}));
  EXPECT_TRUE(b.more);
  EXPECT_FALSE(pf::breakLines("a b", 2, 2, unitFit(2)).more);  // two lines in all
}

TEST(TextLines, Utf8ReadsAsSdlTtfReadsIt) {
  struct Case {
    std::string bytes;
    char32_t code;
    int length;
  } cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80", 0xFFFD, 1},               // a continuation byte alone
      {"\xC3", 0xFFFD, 1},               // cut short by the end
      {"\xE2\x82" "A", 0xFFFD, 2},       // cut short by the next character
      {"\xED\xA0\x80", 0xFFFD, 3},       // a surrogate
      {"\xFF", 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    const pf::Utf8Char got = pf::readUtf8(c.bytes, 0);
    EXPECT_EQ(got.code, c.code) << c.bytes;
    EXPECT_EQ(got.length, c.length) << c.bytes;
  }
}

// ------------------------------------------------------------------ pictures

struct Font {
  TTF_Font* f = nullptr;
  Font(const std::string& file, int px) {
    if (TTF_WasInit() == 0) TTF_Init();
    f = TTF_OpenFont(file.c_str(), px);
  }
  ~Font() {
    if (f) TTF_CloseFont(f);
  }
};

Uint32 pixel(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// "" when the pictures are the same, else how they differ.
std::string differ(SDL_Surface* want, SDL_Surface* got) {
  if (!want || !got) return want == got ? "" : std::string("only one picture: ") + (want ? "SDL_ttf's" : "ours");
  if (want->w != got->w || want->h != got->h)
    return "size " + std::to_string(got->w) + "x" + std::to_string(got->h) + ", want " + std::to_string(want->w) + "x" +
           std::to_string(want->h);
  for (int y = 0; y < want->h; ++y)
    for (int x = 0; x < want->w; ++x)
      if (pixel(want, x, y) != pixel(got, x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

int ink(const SDL_Surface* s) {
  int n = 0;
  for (int y = 0; s && y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) n += (pixel(s, x, y) >> 24) != 0;
  return n;
}

std::vector<std::string> gameFonts() {
  std::vector<std::string> files;
  if (std::filesystem::exists(kFont)) files.push_back(kFont);
  for (const auto& e : std::filesystem::directory_iterator(std::string(PIRROWEN_ASSET_DIR) + "/fonts"))
    if (e.path().extension() == ".ttf" || e.path().extension() == ".otf") files.push_back(e.path().string());
  return files;
}

// Our lines drawn, in each alignment, give the very picture (and height) SDL_ttf's wrapped
// rendering gives.
void expectSameAsWrappedRendering(TTF_Font* font, const std::string& text, int wrap, const std::string& where) {
  const struct {
    pf::Text::Align ours;
    int theirs;
  } aligns[] = {{pf::Text::Align::Left, TTF_WRAPPED_ALIGN_LEFT},
                {pf::Text::Align::Center, TTF_WRAPPED_ALIGN_CENTER},
                {pf::Text::Align::Right, TTF_WRAPPED_ALIGN_RIGHT}};
  for (const auto& a : aligns) {
    TTF_SetFontWrappedAlign(font, a.theirs);
    SDL_Surface* want = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    const pf::TextFrame frame{.wrap = wrap, .wrapped = true, .align = a.ours};
    SDL_Surface* got = pf::drawLaidOut(font, text, frame);
    EXPECT_EQ(differ(want, got), "") << where << ", wrap " << wrap << ", align " << a.theirs << ": [" << text << "]";
    EXPECT_EQ(pf::measureLaidOut(font, text, frame).h, want ? want->h : 0) << where << ", wrap " << wrap << ": [" << text << "]";
    if (want) SDL_FreeSurface(want);
    if (got) SDL_FreeSurface(got);
  }
}

// In the game's fonts, for the sorts of text the game shows.
TEST(TextPictures, SameAsTheWrappedRenderingForOrdinaryTexts) {
  const std::string texts[] = {
      "Match three candies of a colour to clear them from the board.",
      "You have finished the level! Your score: 12,345 points.",
      "Unbelievablyextraordinarilylongwordthatcannotfit on one line",
      "Two  spaces,   three spaces and a trailing one ",
      "First line\nSecond line that goes on for quite a while\n\nAfter an empty line\n",
      "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e \xC3\x85ngstr\xC3\xB6m \xC3\x9C" "ber",
      "Tabs\tand\r\ncarriage returns",
      "     ",
      "Short",
      "\n",
      "\n\n",
      "\xEF\xBB\xBF" "Marked \xEF\xBB\xBFtext",
      "a\n",
  };
  for (const std::string& file : gameFonts())
    for (int px : {13, 20}) {
      Font font(file, px);
      ASSERT_NE(font.f, nullptr) << file;
      for (const std::string& text : texts)
        for (int wrap : {0, 37, 120, 284}) expectSameAsWrappedRendering(font.f, text, wrap, file + " " + std::to_string(px) + "px");
    }
}

// The game's own wrapped texts at their sizes and box widths, on windows of one, one and a
// half and two pixels a point.
TEST(TextPictures, SameAsTheWrappedRenderingForTheGamesBoxes) {
  const struct {
    const char* text;
    float size, box;
  } boxes[] = {
      {"Swap, match and blast your way through over 60 levels in five modes!", 19, 260},
      {"There is a new version available in the app store, to maximize gameplay experience, it's advisable to update your version.", 14, 236},
      {"PIRROWEN 2 - New Version Available", 16, 236},
      {"Notification", 16, 236},
      {"Internet connectivity is required to Rate and Review App", 14, 236},
  };
  for (const std::string& file : gameFonts())
    for (float scale : {1.0f, 1.5f, 2.0f})
      for (const auto& b : boxes) {
        const int px = static_cast<int>(std::lround(b.size * scale));
        Font font(file, px);
        ASSERT_NE(font.f, nullptr) << file;
        expectSameAsWrappedRendering(font.f, b.text, static_cast<int>(std::lround(b.box * scale)), file + " " + std::to_string(px) + "px");
      }
}

// A text of one line and no box is drawn as SDL_ttf draws one line.
TEST(TextPictures, OneLineWithoutABoxIsSdlTtfsOwnLine) {
  Font font(kGameFont, 18);
  ASSERT_NE(font.f, nullptr);
  for (const char* text : {"Score 1200", "  spaced  ", "\xC3\x85ngstr\xC3\xB6m"}) {
    SDL_Surface* want = TTF_RenderUTF8_Blended(font.f, text, SDL_Color{255, 255, 255, 255});
    SDL_Surface* got = pf::drawLaidOut(font.f, text, pf::TextFrame{});
    EXPECT_EQ(differ(want, got), "") << text;
    SDL_FreeSurface(want);
    SDL_FreeSurface(got);
  }
}

std::string hugeText(bool spaces) {
  std::string s(8u << 20, 'x');
  if (spaces)
    for (std::size_t i = 7; i < s.size(); i += 8) s[i] = ' ';
  return s;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 8 MB of outside text, in one word or in many, is laid out and drawn at once, in a picture
// no taller than the limit; the lines the limit holds are all there.
TEST(TextPictures, EightMegabytesAreDrawnAtOnceWithinTheLimit) {
  Font font(kGameFont, 16);
  ASSERT_NE(font.f, nullptr);
  for (bool spaces : {false, true}) {
    const std::string text = hugeText(spaces);
    for (int wrap : {284, 0}) {
      const pf::TextFrame frame{.wrap = wrap, .wrapped = wrap > 0};
      const auto start = std::chrono::steady_clock::now();
      SDL_Surface* s = pf::drawLaidOut(font.f, text, frame);
      const pf::TextExtent size = pf::measureLaidOut(font.f, text, frame);
      const double took = secondsSince(start);
      ASSERT_NE(s, nullptr) << "spaces " << spaces << ", wrap " << wrap;
      EXPECT_LE(s->w, pf::kTextLimit);
      EXPECT_LE(s->h, pf::kTextLimit);
      EXPECT_EQ(size.w, s->w);
      EXPECT_EQ(size.h, s->h);
      if (wrap > 0) {
        EXPECT_GT(s->h, pf::kTextLimit - 2 * TTF_FontLineSkip(font.f));  // filled to the limit
      }
      EXPECT_GT(ink(s), 0);
      EXPECT_LT(took, 2.0) << "spaces " << spaces << ", wrap " << wrap;  // generous: it takes well under one
      SDL_FreeSurface(s);
    }
  }
}

// The same text through the runtime: measured for layout, and drawn in a screenshot.
TEST(TextPictures, EightMegabytesInATextBoxMeasureAndDrawAtOnce) {
  for (bool spaces : {false, true}) {
    TempDir out("shot");
    Headless rt;
    rt->registerFont("Feed", kGameFont);
    auto& t = rt->stage().add<pf::Text>(hugeText(spaces), "Feed", 14, 280);
    t.x = 160;
    t.y = 240;
    const auto start = std::chrono::steady_clock::now();
    const float h = t.height();
    EXPECT_GT(h, 400);
    EXPECT_LE(h, pf::kTextLimit);
    EXPECT_TRUE(rt->screenshot(out.file("huge.png")));
    EXPECT_LT(secondsSince(start), 2.0) << "spaces " << spaces;  // generous: it takes well under one
  }
}

// The rows of a screenshot of the stage that hold red ink (the texts under test are red).
std::vector<int> redRows(Headless& rt, const TempDir& dir) {
  const std::string file = dir.file("rows.png");
  EXPECT_TRUE(rt->screenshot(file));
  std::vector<int> rows;
  SDL_Surface* raw = IMG_Load(file.c_str());
  SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  for (int y = 0; s && y < s->h; ++y) {
    bool red = false;
    for (int x = 0; x < s->w && !red; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      red = p[0] > 100 && p[1] < 60 && p[2] < 60;
    }
    if (red) rows.push_back(y);
  }
  if (s) SDL_FreeSurface(s);
  if (raw) SDL_FreeSurface(raw);
  return rows;
}

pf::Text& redText(Headless& rt, const std::string& text, const std::string& font, float boxWidth, float boxHeight) {
  auto& t = rt->stage().add<pf::Text>(text, font, 16, boxWidth, boxHeight);
  t.anchorX = 0;
  t.anchorY = 0;
  t.x = 20;
  t.y = 40;
  t.setFillColor(1, 0, 0);
  return t;
}

// A text box of a given height shows the lines whose rows fit in it, and no more.
TEST(TextPictures, ABoxShowsNoMoreLinesThanFit) {
  TempDir dir("rows");
  Headless rt;
  rt->registerFont("Body", kGameFont);
  Font font(kGameFont, 16);
  const int skip = TTF_FontLineSkip(font.f);
  const float box = static_cast<float>(3 * skip + skip / 2);  // three rows and half a fourth
  redText(rt, "one\ntwo\nthree\nfour\nfive\nsix", "Body", 280, box);
  const std::vector<int> rows = redRows(rt, dir);
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.back(), 40 + 3 * skip);  // "four" would reach below the third row
  EXPECT_GE(rows.back(), 40 + 2 * skip);  // "three" is there
}

// ------------------------------------------------------------------ fonts that stand in

// Writes a copy of the platform's font into `dir`, changed by `spoil`.
template <class F>
std::string spoiltFont(const TempDir& dir, const std::string& name, F spoil) {
  std::ifstream in(kFont, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  spoil(bytes);
  const std::string file = dir.file(name);
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// The outlines of every letter blanked: the file opens but draws nothing.
void blankOutlines(std::vector<char>& b) {
  auto be = [&](std::size_t at, int n) {
    std::size_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const std::size_t tables = be(4, 2);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = 12 + 16 * i;
    if (std::memcmp(&b[rec], "glyf", 4) == 0) std::memset(&b[be(rec + 8, 4)], 0, be(rec + 12, 4));
  }
}

// A font file that is there but cut short, one whose letters draw nothing, and one that is
// not there at all: each text in them is drawn (and measured) in the platform's font instead,
// and each bad file is said once.
TEST(Fonts, AFontThatDoesNotDrawFallsBack) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no DejaVu font";
  TempDir res("res");
  const std::string cut = spoiltFont(res, "cut.ttf", [](std::vector<char>& b) { b.resize(b.size() / 10); });
  const std::string blank = spoiltFont(res, "blank.ttf", blankOutlines);
  const std::string missing = res.file("missing.ttf");
  for (const std::string& file : {cut, blank, missing}) {
    TempDir dir("rows");
    Headless rt(res.path());
    rt->registerFont("Spoilt", file);
    rt->registerFont("Good", kFont);
    testing::internal::CaptureStderr();
    pf::Text& spoilt = redText(rt, "Hello there", "Spoilt", 0, 0);
    const float w = spoilt.width();
    pf::Text& good = redText(rt, "Hello there", "Good", 0, 0);
    good.y = 200;
    EXPECT_FLOAT_EQ(w, good.width()) << file;
    const std::vector<int> rows = redRows(rt, dir);
    redRows(rt, dir);  // drawn again, by a fresh renderer: not said again
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rows.empty()) << file;
    EXPECT_LT(rows.front(), 100) << file << ": the spoilt font's text is drawn";
    const std::string line = "font: cannot use " + file + " ";
    std::size_t lines = 0;
    for (std::size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << said;
  }
}

}  // namespace
