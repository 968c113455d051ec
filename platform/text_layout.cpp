#include "platform/text_layout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

namespace pf {

namespace {

constexpr char32_t kUnknown = 0xFFFD;
// Byte order marks take no place: SDL_ttf neither draws nor counts them.
constexpr char32_t kByteOrderMark = 0xFEFF, kByteOrderMarkSwapped = 0xFFFE;

bool endsLine(char32_t c) { return c == '\n' || c == '\r'; }
bool isDelimiter(char32_t c) { return c == ' ' || c == '\t' || endsLine(c); }

// The byte after `n` characters from `from` (or the end).
std::size_t skipChars(std::string_view s, std::size_t from, std::size_t n) {
  for (; n > 0 && from < s.size(); --n) from += static_cast<std::size_t>(readUtf8(s, from).length);
  return std::min(from, s.size());
}

// How many characters of a text fit in a width, as SDL_ttf counts them. Its own count reads
// (and shapes) all it is given, to the end of the whole text; here it is given a piece only a
// little longer than what fits: twice as long each time the piece fits whole.
class FontFit {
 public:
  FontFit(TTF_Font* font, int width) : font_(font), width_(width) {}

  int operator()(std::string_view rest) {
    std::size_t chars = guess_;
    for (;;) {
      std::size_t end = 0, n = 0, lineEnd = std::string_view::npos;
      bool settled = false;  // the piece holds a line end and a margin after it
      while (end < rest.size() && n < chars) {
        if (lineEnd == std::string_view::npos && endsLine(static_cast<unsigned char>(rest[end]))) lineEnd = n;
        end += static_cast<std::size_t>(readUtf8(rest, end).length);
        ++n;
        if (lineEnd != std::string_view::npos && n >= lineEnd + 1 + kMargin) {
          settled = true;
          break;
        }
      }
      piece_.assign(rest.substr(0, end));
      int extent = 0, count = 0;
      if (TTF_MeasureUTF8(font_, piece_.c_str(), width_, &extent, &count) < 0) count = 0;
      if (end >= rest.size() || settled) return remember(count);
      if (static_cast<std::size_t>(count) + kMargin <= n) {
        int w = 0;
        if (TTF_SizeUTF8(font_, piece_.c_str(), &w, nullptr) == 0 && w > width_) return remember(count);
      }
      chars *= 2;
    }
  }

 private:
  // Characters read past the cut, so that the letters by it are spaced and joined as they
  // are in the whole text.
  static constexpr std::size_t kMargin = 8;

  int remember(int count) {
    guess_ = std::max<std::size_t>(32, 2 * static_cast<std::size_t>(std::max(0, count)) + 2 * kMargin);
    return count;
  }

  TTF_Font* font_;
  int width_;
  std::size_t guess_ = 32;
  std::string piece_;
};

// The part of a line that a picture `limit` wide shows: all of it, or the characters that
// fit and the one the edge cuts.
std::string_view withinLimit(TTF_Font* font, std::string_view line, int limit, bool& cut) {
  FontFit fit(font, limit);
  const std::size_t end = skipChars(line, 0, static_cast<std::size_t>(fit(line)) + 1);
  cut = end < line.size();
  return line.substr(0, end);
}

// What a text's picture holds: the text each shown line draws and where, and its size.
struct Laid {
  std::vector<std::string> lines;
  std::vector<int> x;  // each line's left, by the alignment
  int w = 0, h = 0, lineskip = 0;
  bool plain = false;  // one line with no box: drawn as SDL_ttf draws one line
};

Laid layOut(TTF_Font* font, std::string_view text, const TextFrame& frame) {
  Laid out;
  text = text.substr(0, text.find('\0'));  // SDL_ttf reads a text up to its first zero byte
  if (text.empty()) return out;
  const int limit = std::max(1, frame.limit);
  out.lineskip = TTF_FontLineSkip(font);
  bool cut = false;

  if (!frame.wrapped && text.find('\n') == std::string_view::npos) {
    out.plain = true;
    out.lines.emplace_back(withinLimit(font, text, limit, cut));
    int w = 0, h = 0;
    TTF_SizeUTF8(font, out.lines[0].c_str(), &w, &h);
    out.w = std::min(w, limit);
    out.h = std::min(h, limit);
    out.x.push_back(0);
    return out;
  }

  // Only the lines whose row ends inside the box (and the limit) are laid out; the first
  // always is.
  const int skip = std::max(1, out.lineskip);
  const int row = std::max(TTF_FontHeight(font), out.lineskip);
  auto linesIn = [&](int px) { return px < row ? 1 : (px - row) / skip + 1; };
  int maxLines = linesIn(limit);
  if (frame.boxHeight > 0) maxLines = std::min(maxLines, linesIn(frame.boxHeight));
  FontFit fit(font, frame.wrap);
  const LineBreaks breaks = breakLines(text, frame.wrap, maxLines, [&](std::string_view rest) { return fit(rest); });

  // Lines wrapped to a width inside the limit stay inside it.
  const bool mayBeWide = frame.wrap <= 0 || frame.wrap > limit;
  cut = breaks.more;
  std::vector<int> widths;
  int widest = 0, tallest = 0;
  for (const LineSpan& span : breaks.lines) {
    std::string_view line = text.substr(span.begin, span.end - span.begin);
    bool lineCut = false;
    if (mayBeWide) line = withinLimit(font, line, limit, lineCut);
    cut = cut || lineCut;
    out.lines.emplace_back(line);
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(font, out.lines.back().c_str(), &w, &h);
    widths.push_back(w);
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  // The whole text's extent sets the row height and the width of a single line, as in
  // SDL_ttf; a text cut short is only measured as far as it is shown.
  int wholeW = widest, wholeH = tallest;
  if (!cut) {
    const std::string whole(text);
    if (TTF_SizeUTF8(font, whole.c_str(), &wholeW, &wholeH) < 0 || wholeW == 0) return Laid{};
  }
  const bool several = breaks.lines.size() > 1 || breaks.more;
  int width = frame.wrap;
  if (frame.wrap <= 0)
    width = several ? widest : wholeW;
  else if (!several && frame.align == Text::Align::Left)
    width = std::min(frame.wrap, wholeW);  // a left-aligned single line is as wide as it is
  if (width <= 0) return Laid{};  // only empty lines: no picture, as in SDL_ttf
  out.w = std::min(width, limit);
  const int lines = static_cast<int>(breaks.lines.size());
  out.h = std::clamp(std::max(wholeH, out.lineskip) + out.lineskip * (lines - 1), 1, limit);
  for (int w : widths) {
    int x = 0;
    if (frame.align == Text::Align::Right) x = width - w;
    if (frame.align == Text::Align::Center) x = width / 2 - w / 2;
    out.x.push_back(x);  // a line wider than the picture is cut on both sides when centred
  }
  return out;
}

// Adds the coverage of a line drawn by SDL_ttf into the picture at (x, y). Where lines
// overlap their coverage is or-ed, as SDL_ttf puts its glyphs together.
void addCoverage(SDL_Surface* into, const SDL_Surface* line, int x, int y) {
  const Uint32 alpha = into->format->Amask;
  const int x0 = std::max(0, x), x1 = std::min(into->w, x + line->w);
  const int y0 = std::max(0, y), y1 = std::min(into->h, y + line->h);
  for (int row = y0; row < y1; ++row) {
    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(into->pixels) + row * into->pitch);
    const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(line->pixels) + (row - y) * line->pitch);
    for (int col = x0; col < x1; ++col) dst[col] |= src[col - x] & alpha;
  }
}

}  // namespace

Utf8Char readUtf8(std::string_view s, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  const std::size_t left = s.size() - at;
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  char32_t code = kUnknown;
  int follow = 0;  // continuation bytes the lead byte announces
  if (lead >= 0xFC) {
    if (lead <= 0xFD) code = lead & 0x01, follow = 5;
  } else if (lead >= 0xF8) {
    code = lead & 0x03, follow = 4;
  } else if (lead >= 0xF0) {
    code = lead & 0x07, follow = 3;
  } else if (lead >= 0xE0) {
    code = lead & 0x0F, follow = 2;
  } else if (lead >= 0xC0) {
    code = lead & 0x1F, follow = 1;
  }
  int length = 1;
  while (follow > 0 && static_cast<std::size_t>(length) < left) {
    const unsigned char next = p[length];
    if ((next & 0xC0) != 0x80) break;  // cut short: the byte starts the next character
    code = (code << 6) | (next & 0x3F);
    ++length;
    --follow;
  }
  if (follow > 0 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF) code = kUnknown;
  return {code, length};
}

LineBreaks breakLines(std::string_view text, int wrap, int maxLines, const FitCount& fit) {
  LineBreaks out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<int>(out.lines.size()) >= maxLines) {
      out.more = true;
      break;
    }
    const std::size_t begin = at;
    const int most = wrap > 0 ? std::max(1, fit(text.substr(at))) : 0;
    std::size_t afterDelimiter = std::string_view::npos, end = std::string_view::npos;
    int count = 0;
    while (at < text.size()) {
      const Utf8Char c = readUtf8(text, at);
      at += static_cast<std::size_t>(c.length);
      if (c.code == kByteOrderMark || c.code == kByteOrderMarkSwapped) continue;
      ++count;
      if (wrap > 0 ? isDelimiter(c.code) : c.code == '\n') {
        afterDelimiter = at;
        if (endsLine(c.code)) {
          end = at - 1;
          break;
        }
      }
      if (count == most) break;
    }
    // A line that filled up goes back to its last space: the word that did not fit starts
    // the next line.
    if (afterDelimiter != std::string_view::npos && at < text.size()) at = afterDelimiter;
    out.lines.push_back({begin, end != std::string_view::npos ? end : at});
  }
  return out;
}

TextExtent measureLaidOut(TTF_Font* font, std::string_view text, const TextFrame& frame) {
  const Laid l = layOut(font, text, frame);
  return {l.w, l.h};
}

SDL_Surface* drawLaidOut(TTF_Font* font, std::string_view text, const TextFrame& frame) {
  const Laid l = layOut(font, text, frame);
  if (l.lines.empty() || l.w <= 0 || l.h <= 0) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  if (l.plain) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, l.lines[0].c_str(), white);
    if (!s || (s->w <= l.w && s->h <= l.h)) return s;
    SDL_FreeSurface(s);  // cut at the limit below
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, l.w, l.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Clear white, as SDL_ttf's own pictures are: a pixel's coverage is all its alpha says.
  SDL_FillRect(out, nullptr, 0x00FFFFFFu);
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (l.lines[i].empty()) continue;
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, l.lines[i].c_str(), white);
    if (!line) continue;
    addCoverage(out, line, l.x[i], static_cast<int>(i) * l.lineskip);
    SDL_FreeSurface(line);
  }
  return out;
}

}  // namespace pf
