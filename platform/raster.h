// The game's own drawing: triangles, textured or not, composed into 32-bit pixels in memory
// (the window's surface, a screenshot), exactly the same wherever a frame is redrawn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>
#include <SDL_blendmode.h>
#include <SDL_rect.h>
#include <SDL_render.h>   // SDL_Vertex
namespace pf {

// Where each channel of a 32-bit pixel sits: its shift (0, 8, 16 or 24). A layout without
// alpha (XRGB) still names a shift for alpha: pictures keep their alpha there.
struct PixelLayout {
  int r = 0, g = 8, b = 16, a = 24;   // SDL_PIXELFORMAT_RGBA32 (ABGR8888) on little-endian
  bool alpha = true;                  // the target keeps an alpha channel
  // The layout of a 32-bit SDL pixel format (ARGB8888, XRGB8888 = RGB888, ABGR8888, RGBA8888, BGRA8888, BGRX8888, XBGR8888 ...);
  // nothing (std::nullopt) for others.
  static std::optional<PixelLayout> of(std::uint32_t sdlFormat);
  std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;
};

// A picture's pixels, zero until written. Large ones are mapped straight from the system, so
// that the pages of them nothing is written to take no memory: an atlas page costs only the
// rows its images fill.
class Pixels {
 public:
  Pixels() = default;
  Pixels(const Pixels& o);
  Pixels(Pixels&& o) noexcept;
  Pixels& operator=(const Pixels& o);
  Pixels& operator=(Pixels&& o) noexcept;
  ~Pixels();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t* data() { return data_; }
  const std::uint32_t* data() const { return data_; }
  std::uint32_t& operator[](std::size_t i) { return data_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return data_[i]; }
  std::uint32_t* begin() { return data_; }
  std::uint32_t* end() { return data_ + size_; }
  const std::uint32_t* begin() const { return data_; }
  const std::uint32_t* end() const { return data_ + size_; }
  // n pixels, each v (zero ones are not written: they are new pages).
  void assign(std::size_t n, std::uint32_t v);
  // n pixels: the first ones as they were, any new ones zero.
  void resize(std::size_t n);

 private:
  // Fresh zero pixels, the old ones let go.
  void fresh(std::size_t n);
  void release();
  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

// Pixels in memory, in the layout of the canvas they are drawn on.
struct Picture {
  int w = 0, h = 0;
  Pixels px;  // w * h, row after row
};

// Pixels to draw on (not owned): `pitch` is in pixels.
struct Canvas {
  std::uint32_t* px = nullptr;
  int w = 0, h = 0, pitch = 0;
};

class Raster {
 public:
  explicit Raster(PixelLayout layout);
  const PixelLayout& layout() const;
  // A picture from RGBA32 pixels (bytes R, G, B, A in memory; `pitch` in bytes), in this layout.
  Picture picture(const void* rgba32, int w, int h, int pitchBytes) const;
  // Writes RGBA32 pixels of `rect` of `pic` at `rgba32` (pitch in bytes) into the picture at (x, y) (an update of a part of it).
  void update(Picture& pic, int x, int y, const void* rgba32, int w, int h, int pitchBytes) const;
  // Reads a canvas (or a picture) back as RGBA32 (where the layout has no alpha, alpha reads 255).
  void read(const Canvas& c, std::uint32_t* rgba32Out) const;   // w*h pixels, rows packed
  // Whether every pixel of a canvas would read back with alpha 255 (read without a copy).
  bool opaque(const Canvas& c) const;
  static Canvas canvas(Picture& p);   // a picture to draw on

  void target(const Canvas& c);     // also resets the clip to the whole canvas
  void clip(const SDL_Rect* r);     // nullptr: the whole canvas; otherwise r within the canvas
  void smooth(bool on);             // bilinear filtering (default on), see below
  // Every pixel of r (nullptr: the canvas) inside the clip set to c, no blending.
  void fill(const SDL_Rect* r, SDL_Color c);
  // Triangles idx[0..count) (count a multiple of 3; indices into verts[0..nverts), an index out of range skips that triangle)
  // in the vertex colours, textured by `tex` when it is not null, composed by `blend`.
  void geometry(const Picture* tex, SDL_BlendMode blend, const SDL_Vertex* verts, int nverts, const int* idx, int count);
  // The blend modes geometry() composes: NONE, BLEND, ADD, MOD, MUL, and screen (below).
  static bool supports(SDL_BlendMode m);
  // Screen: SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDOPERATION_ADD,
  //                                    SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD)
  static SDL_BlendMode screen();

 private:
  struct Tri;
  enum class Op { None, Blend, Add, Mod, Mul, Screen };
  enum class Src { Solid, Gradient, Nearest, Bilinear };
  void triangle(const Picture* tex, Op op, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
  template <Src S, int Tint, Op O>  // Tint: 0 none, 1 one colour, 2 interpolated
  void spans(const Tri& t, const Picture* tex);
  template <Op O>
  void copyRows(const Tri& t, const Picture& tex);

  PixelLayout layout_;
  std::uint32_t amask_ = 0;   // the alpha byte of a pixel
  Canvas canvas_;
  SDL_Rect clip_{0, 0, 0, 0};
  bool smooth_ = true;
};
}
