// Image files made for tests, as bytes: small PNG and JPEG pictures written by the display's
// own library, and a PNG of huge size whose pixels pack into a few hundred kilobytes.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace testsupport {

enum class ImageKind { png, jpeg, bmp };

// A w by h picture of bands of colour in that kind of file.
inline std::string imageFile(int w, int h, ImageKind kind) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error("no surface");
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      row[x * 4 + 0] = static_cast<Uint8>(x * 7);
      row[x * 4 + 1] = static_cast<Uint8>(y * 5);
      row[x * 4 + 2] = static_cast<Uint8>((x + y) * 3);
      row[x * 4 + 3] = 255;
    }
  }
  static int serial = 0;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("pirrowen-image-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  int rc = -1;
  switch (kind) {
    case ImageKind::png: rc = IMG_SavePNG(s, path.c_str()); break;
    case ImageKind::jpeg: rc = IMG_SaveJPG(s, path.c_str(), 80); break;
    case ImageKind::bmp: rc = SDL_SaveBMP(s, path.c_str()); break;
  }
  SDL_FreeSurface(s);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  if (rc != 0 || bytes.empty()) throw std::runtime_error("the picture could not be written");
  return bytes;
}

namespace detail {
inline void putBE32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}
inline void pngChunk(std::string& out, const char* type, const std::string& data) {
  putBE32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  putBE32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                static_cast<uInt>(typed.size()))));
}
}  // namespace detail

// A whole, valid PNG of w by h black RGB pixels: at 16000 by 16000 about 750 KB that decode to
// 768 MB. Its rows go through zlib one at a time, so making it takes no such memory.
inline std::string blackPng(std::uint32_t w, std::uint32_t h) {
  std::string ihdr;
  detail::putBE32(ihdr, w);
  detail::putBE32(ihdr, h);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK) throw std::runtime_error("no zlib");
  const std::string row(1 + 3 * static_cast<std::size_t>(w), '\0');  // filter byte 0, then the pixels
  std::string idat;
  char buf[1 << 16];
  auto pump = [&](int flush) {
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      idat.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (std::uint32_t y = 0; y < h; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = static_cast<uInt>(row.size());
    pump(Z_NO_FLUSH);
  }
  pump(Z_FINISH);
  deflateEnd(&z);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  detail::pngChunk(png, "IHDR", ihdr);
  detail::pngChunk(png, "IDAT", idat);
  detail::pngChunk(png, "IEND", "");
  return png;
}

}  // namespace testsupport
