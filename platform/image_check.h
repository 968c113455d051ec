// Checks on image files that come from outside, before anything decodes them on the loop: the
// size a file claims, read from its header alone; whether its structure runs to its end; and
// whether the display's decoder reads it whole.
#pragma once

#include <optional>
#include <string_view>

namespace pf {

struct ImageHeader {
  enum class Kind { png, jpeg };
  Kind kind = Kind::png;
  int width = 0, height = 0;
};

// The size from a PNG's IHDR or a JPEG's frame header, without decoding a pixel; nothing for
// any other kind of file, or a header that does not hold together (a side of 0 included).
std::optional<ImageHeader> readImageHeader(std::string_view bytes);

// True when the file's structure runs to its end mark: a PNG's chunks, each within the file,
// up to IEND; a JPEG's segments and scans up to its end-of-image marker. A file cut short
// anywhere fails, even where a decoder would fill in the missing rows and go on.
bool imageReachesEnd(std::string_view bytes, ImageHeader::Kind kind);

// Readies the decoders of both kinds once, from the loop, so that a decode on another thread
// never races the loop's first image load in setting them up.
void prepareImageDecoding();

// True when the display's decoder reads the file as an image of the header's size. Safe on any
// thread once the decoders are ready: it touches nothing but the bytes and what it makes.
bool decodesAs(std::string_view bytes, const ImageHeader& header);

}  // namespace pf
