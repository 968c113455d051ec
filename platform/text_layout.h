// Text laid out in lines and drawn into a picture. Lines break as SDL_ttf's wrapped
// rendering breaks them (after the last space before the first character that does not fit,
// inside a word wider than the line where it stops fitting, and at line ends), so the
// game's texts look as they always have; but the work grows with the lines shown, never
// with the whole text, and only the lines that the box, or the largest picture we make,
// can hold are laid out and drawn. Nothing here recurses over the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/display.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace pf {

// The longest side of a text's picture, in pixels: lines past it are not laid out, and a
// line wider than it is cut there.
inline constexpr int kTextLimit = 4096;

// One character of UTF-8 as SDL_ttf reads it. Bytes that make no valid character read as
// U+FFFD: a stray byte alone, a sequence cut short as far as it goes.
struct Utf8Char {
  char32_t code;
  int length;
};
Utf8Char readUtf8(std::string_view s, std::size_t at);

// Lines as bytes of the text: a line ended by a line end leaves it out.
struct LineSpan {
  std::size_t begin, end;
  bool operator==(const LineSpan&) const = default;
};
struct LineBreaks {
  std::vector<LineSpan> lines;
  bool more = false;  // the text goes on past the last line laid out
};

// How many characters from the start of `rest` fit in the width.
using FitCount = std::function<int(std::string_view rest)>;

// At most `maxLines` lines of `text`. With a width (wrap > 0) a line ends after the last
// space, tab or line end before the first character that does not fit, or, in a word longer
// than the line, before that character (a line holds one character at least); a line end
// ('\n', or '\r' with a width) ends a line at once. Without a width only '\n' ends lines.
LineBreaks breakLines(std::string_view text, int wrap, int maxLines, const FitCount& fit);

// How a text is shaped into a picture, in pixels.
struct TextFrame {
  int wrap = 0;          // the width lines wrap to (0: lines end only at '\n')
  bool wrapped = false;  // a box width was given: laid out in lines even in one
  Text::Align align = Text::Align::Left;
  int boxHeight = 0;     // lines past it are left out (0: no box height)
  int limit = kTextLimit;
};

struct TextExtent {
  int w = 0, h = 0;
};

// The size of the picture drawLaidOut makes for a non-empty text (a wrapped text of no width
// makes none: 0 by 0).
TextExtent measureLaidOut(TTF_Font* font, std::string_view text, const TextFrame& frame);
// The text in white on clear (ARGB8888), or nullptr when nothing shows.
SDL_Surface* drawLaidOut(TTF_Font* font, std::string_view text, const TextFrame& frame);

}  // namespace pf
