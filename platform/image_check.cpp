#include "platform/image_check.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace pf {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t be32(std::string_view b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}
unsigned be16(std::string_view b, std::size_t at) {
  return (unsigned{static_cast<unsigned char>(b[at])} << 8) | unsigned{static_cast<unsigned char>(b[at + 1])};
}
unsigned char byteAt(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

bool isPng(std::string_view b) { return b.size() >= kPngSignature.size() && b.substr(0, 8) == kPngSignature; }
bool isJpeg(std::string_view b) { return b.size() >= 3 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8 && byteAt(b, 2) == 0xFF; }

// A JPEG marker that stands alone, without a length: TEM and the restart markers.
bool standalone(unsigned m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }
// The frame headers (SOF0 to SOF15), which give the size; C4, C8 and CC are other segments.
bool frameHeader(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The next marker of a JPEG from `at` (between segments): its code and where its segment's body
// starts; fill bytes are skipped, and so are stray bytes, as decoders do.
std::optional<std::pair<unsigned, std::size_t>> nextMarker(std::string_view b, std::size_t at) {
  while (at < b.size() && byteAt(b, at) != 0xFF) ++at;
  while (at < b.size() && byteAt(b, at) == 0xFF) ++at;
  if (at >= b.size()) return std::nullopt;
  return std::make_pair(unsigned{byteAt(b, at)}, at + 1);
}

// Past a scan's entropy-coded data: to the first marker that is neither a stuffed byte nor a
// restart; nothing when the file ends first.
std::optional<std::size_t> pastScan(std::string_view b, std::size_t at) {
  while (at < b.size()) {
    const void* ff = std::memchr(b.data() + at, 0xFF, b.size() - at);
    if (!ff) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const char*>(ff) - b.data());
    if (at + 1 >= b.size()) return std::nullopt;
    const unsigned next = byteAt(b, at + 1);
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
      at += next == 0xFF ? 1 : 2;
      continue;
    }
    return at;
  }
  return std::nullopt;
}

std::optional<ImageHeader> pngHeader(std::string_view b) {
  // The signature, then IHDR first: its length (13), its type, the width and the height.
  if (b.size() < 33 || be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
  const std::uint32_t w = be32(b, 16), h = be32(b, 20);
  if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX) return std::nullopt;
  return ImageHeader{ImageHeader::Kind::png, static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageHeader> jpegHeader(std::string_view b) {
  std::size_t at = 2;
  while (auto marker = nextMarker(b, at)) {
    const auto [m, body] = *marker;
    if (standalone(m)) {
      at = body;
      continue;
    }
    // The image's end or its first scan before any frame header: no size to read.
    if (m == 0xD9 || m == 0xDA || m == 0xD8 || body + 2 > b.size()) return std::nullopt;
    const unsigned length = be16(b, body);
    if (length < 2 || body + length > b.size()) return std::nullopt;
    if (frameHeader(m)) {
      // Precision, height, width, components; a height of 0 would be told later, by a DNL.
      if (length < 8) return std::nullopt;
      const int h = static_cast<int>(be16(b, body + 3)), w = static_cast<int>(be16(b, body + 5));
      if (w == 0 || h == 0) return std::nullopt;
      return ImageHeader{ImageHeader::Kind::jpeg, w, h};
    }
    at = body + length;
  }
  return std::nullopt;
}

bool pngEnds(std::string_view b) {
  std::size_t at = kPngSignature.size();
  // Each chunk: length, type, data, CRC.
  while (at + 12 <= b.size()) {
    const std::uint32_t length = be32(b, at);
    if (length > 0x7FFFFFFFu || b.size() - at - 12 < length) return false;
    if (b.substr(at + 4, 4) == "IEND") return length == 0;
    at += 12 + length;
  }
  return false;
}

bool jpegEnds(std::string_view b) {
  std::size_t at = 2;
  while (auto marker = nextMarker(b, at)) {
    const auto [m, body] = *marker;
    if (m == 0xD9) return true;
    if (standalone(m)) {
      at = body;
      continue;
    }
    if (body + 2 > b.size()) return false;
    const unsigned length = be16(b, body);
    if (length < 2 || body + length > b.size()) return false;
    at = body + length;
    if (m == 0xDA) {
      auto end = pastScan(b, at);
      if (!end) return false;
      at = *end;
    }
  }
  return false;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(std::string_view bytes) {
  if (isPng(bytes)) return pngHeader(bytes);
  if (isJpeg(bytes)) return jpegHeader(bytes);
  return std::nullopt;
}

bool imageReachesEnd(std::string_view bytes, ImageHeader::Kind kind) {
  if (kind == ImageHeader::Kind::png) return isPng(bytes) && pngEnds(bytes);
  return isJpeg(bytes) && jpegEnds(bytes);
}

void prepareImageDecoding() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

bool decodesAs(std::string_view bytes, const ImageHeader& header) {
  if (bytes.empty() || bytes.size() > INT_MAX) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, header.kind == ImageHeader::Kind::png ? "PNG" : "JPG");
  const bool ok = s && s->w == header.width && s->h == header.height;
  if (s) SDL_FreeSurface(s);
  return ok;
}

}  // namespace pf
