// The game's own rasterizer. Every pixel's value is a function of the triangles over it and of
// its own position only: coverage is decided by an exact test at the pixel centre, and the
// interpolated colours and texel positions are fixed-point values that start from the row's
// pixel 0 and step by whole units, so a box of the frame redrawn under a clip is byte for byte
// the frame drawn whole.
#include "platform/raster.h"

#include <SDL_pixels.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
// SSE2 lanes where the processor has them, and wider steps where it has AVX2 too (asked once).
// PIRROWEN_RASTER_PLAIN keeps to plain integers, PIRROWEN_RASTER_SSE2 to SSE2: the same bytes,
// more slowly.
#if defined(__SSE2__) && !defined(PIRROWEN_RASTER_PLAIN)
#define PF_RASTER_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(PIRROWEN_RASTER_SSE2)
#define PF_RASTER_AVX2 1
#include <immintrin.h>
#else
#define PF_RASTER_AVX2 0
#endif
#else
#define PF_RASTER_AVX2 0
#define PF_RASTER_SSE2 0
#endif

namespace pf {

namespace {

constexpr std::uint32_t kLanes = 0x00FF00FFu;
constexpr double kFix = 65536.0;        // fixed-point units per texel or colour level
constexpr double kFixLimit = 1125899906842624.0;   // 2^50: far beyond any canvas, far below overflow
constexpr double kStepLimit = 68719476736.0;       // 2^36 per pixel

// x / 255 rounded, for x in 0..65535.
inline std::uint32_t div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}
// The same for the two 16-bit lanes of x (each at most 255 * 255).
inline std::uint32_t div255x2(std::uint32_t x) {
  x += 0x00800080u;
  return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

inline std::int64_t toFix(double v) {
  v *= kFix;
  if (!(v > -kFixLimit)) v = -kFixLimit;   // NaN lands here too
  if (v > kFixLimit) v = kFixLimit;
  return static_cast<std::int64_t>(std::floor(v + 0.5));
}
inline std::int64_t toStep(double v) {
  v *= kFix;
  if (!(v > -kStepLimit)) v = -kStepLimit;
  if (v > kStepLimit) v = kStepLimit;
  return static_cast<std::int64_t>(std::floor(v + 0.5));
}

inline int clampIndex(std::int64_t i, int n) {
  return static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i));
}
inline std::uint32_t level(std::int64_t fixed) {
  std::int64_t c = (fixed + 0x8000) >> 16;
  return static_cast<std::uint32_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

#if PF_RASTER_SSE2
// A pixel's four bytes as 16-bit lanes, and back (saturated to 0..255).
inline __m128i widen(std::uint32_t p) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
}
inline std::uint32_t narrow(__m128i v) { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }
// x / 255 rounded in each lane, for x in 0..65025: the same as div255().
inline __m128i div255v(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
#endif

// Each byte of t times the same byte of c, over 255.
inline std::uint32_t modulate(std::uint32_t t, std::uint32_t c) {
#if PF_RASTER_SSE2
  return narrow(div255v(_mm_mullo_epi16(widen(t), widen(c))));
#else
  const std::uint32_t rb = (t & 255) * (c & 255) | ((((t >> 16) & 255) * ((c >> 16) & 255)) << 16);
  const std::uint32_t ag = ((t >> 8) & 255) * ((c >> 8) & 255) | (((t >> 24) * (c >> 24)) << 16);
  return div255x2(rb) | (div255x2(ag) << 8);
#endif
}

// The four texels round a point, weighed by its place between them (fx, fy in 1/256); every
// byte is the weighed sum of its four, rounded.
inline std::uint32_t bilinear(std::uint32_t t00, std::uint32_t t01, std::uint32_t t10, std::uint32_t t11,
                              std::uint32_t fx, std::uint32_t fy) {
  const std::uint32_t w11 = (fx * fy + 128) >> 8, w01 = fx - w11, w10 = fy - w11, w00 = 256 - fx - fy + w11;
#if PF_RASTER_SSE2
  // Each product is at most 255 * 256 and their sum stays below 65536: 16-bit lanes hold it.
  const __m128i z = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t00)), _mm_cvtsi32_si128(static_cast<int>(t01))), z);
  const __m128i bot = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t10)), _mm_cvtsi32_si128(static_cast<int>(t11))), z);
  const __m128i wt = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w00)), _mm_set1_epi16(static_cast<short>(w01)));
  const __m128i wb = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w10)), _mm_set1_epi16(static_cast<short>(w11)));
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, wt), _mm_mullo_epi16(bot, wb));
  sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
  sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
  const std::uint32_t rb = (t00 & kLanes) * w00 + (t01 & kLanes) * w01 + (t10 & kLanes) * w10 +
                           (t11 & kLanes) * w11 + 0x00800080u;
  const std::uint32_t ag = ((t00 >> 8) & kLanes) * w00 + ((t01 >> 8) & kLanes) * w01 +
                           ((t10 >> 8) & kLanes) * w10 + ((t11 >> 8) & kLanes) * w11 + 0x00800080u;
  return ((rb >> 8) & kLanes) | (ag & ~kLanes);
#endif
}

// A value interpolated over a triangle: at pixel (x, y) it is row(y) + x * dx, in 1/65536.
struct Linear {
  double c0 = 0, gy = 0, ya = 0;
  std::int64_t dx = 0;
  std::int64_t row(int y) const { return toFix(c0 + gy * ((y + 0.5) - ya)); }
};

}  // namespace

struct Raster::Tri {
  // Edge i at the pixel centre (px, py): A * px + (B * py + C); inside where it is positive,
  // or zero on a top or left edge.
  double A[3], B[3], C[3], invA[3];
  bool topLeft[3];
  int x0, x1, y0, y1;   // the box of pixels to look at, within the clip
  Linear u, v, col[4];  // texel x and y (in texels), r g b a (in levels)
  std::uint32_t colour = 0;   // the vertex colour where all three agree
  bool oneToOne = false;      // each pixel centre on a texel centre, one to one
  int ku = 0, kv = 0;         // then: texel (x + ku, y + kv) for pixel (x, y)
};

namespace {

inline bool inside(double e, bool topLeft) { return e > 0 || (e == 0 && topLeft); }

}  // namespace

std::optional<PixelLayout> PixelLayout::of(std::uint32_t fmt) {
  if (SDL_ISPIXELFORMAT_FOURCC(fmt) || SDL_BYTESPERPIXEL(fmt) != 4) return std::nullopt;
  int bpp = 0;
  Uint32 rm = 0, gm = 0, bm = 0, am = 0;
  if (!SDL_PixelFormatEnumToMasks(fmt, &bpp, &rm, &gm, &bm, &am)) return std::nullopt;
  auto shiftOf = [](Uint32 m) -> int {
    for (int s = 0; s < 32; s += 8) {
      if (m == (0xFFu << s)) return s;
    }
    return -1;
  };
  PixelLayout l;
  l.r = shiftOf(rm);
  l.g = shiftOf(gm);
  l.b = shiftOf(bm);
  if (l.r < 0 || l.g < 0 || l.b < 0 || l.r == l.g || l.r == l.b || l.g == l.b) return std::nullopt;
  if (am != 0) {
    l.a = shiftOf(am);
    if (l.a < 0 || l.a == l.r || l.a == l.g || l.a == l.b) return std::nullopt;
    l.alpha = true;
  } else {
    l.a = 0 + 8 + 16 + 24 - l.r - l.g - l.b;   // the byte the colours leave free
    l.alpha = false;
  }
  return l;
}

std::uint32_t PixelLayout::pack(std::uint8_t rr, std::uint8_t gg, std::uint8_t bb, std::uint8_t aa) const {
  return (std::uint32_t(rr) << r) | (std::uint32_t(gg) << g) | (std::uint32_t(bb) << b) |
         (std::uint32_t(aa) << a);
}

Raster::Raster(PixelLayout layout) : layout_(layout), amask_(0xFFu << layout.a) {}

const PixelLayout& Raster::layout() const { return layout_; }

namespace {
// From this size on pixels are mapped pages of their own (below it the allocator's heap is
// cheaper, and a picture that small is written whole anyway).
constexpr std::size_t kMapFromBytes = 128 * 1024;
}  // namespace

Pixels::Pixels(const Pixels& o) { *this = o; }

Pixels::Pixels(Pixels&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), mapped_(std::exchange(o.mapped_, false)) {}

Pixels& Pixels::operator=(const Pixels& o) {
  if (this == &o) return *this;
  fresh(o.size_);
  if (o.size_ > 0) std::memcpy(data_, o.data_, o.size_ * sizeof(std::uint32_t));
  return *this;
}

Pixels& Pixels::operator=(Pixels&& o) noexcept {
  if (this == &o) return *this;
  release();
  data_ = std::exchange(o.data_, nullptr);
  size_ = std::exchange(o.size_, 0);
  mapped_ = std::exchange(o.mapped_, false);
  return *this;
}

Pixels::~Pixels() { release(); }

void Pixels::assign(std::size_t n, std::uint32_t v) {
  fresh(n);
  if (v != 0) std::fill(begin(), end(), v);
}

void Pixels::resize(std::size_t n) {
  if (n == size_) return;
  Pixels grown;
  grown.fresh(n);
  if (size_ > 0 && n > 0) std::memcpy(grown.data_, data_, std::min(n, size_) * sizeof(std::uint32_t));
  *this = std::move(grown);
}

void Pixels::fresh(std::size_t n) {
  release();
  if (n == 0) return;
  const std::size_t bytes = n * sizeof(std::uint32_t);
  if (bytes >= kMapFromBytes) {
    // Anonymous pages read as zero and take memory only once written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
    // Small pages, so that a row written does not bring in the rows around it.
    madvise(p, bytes, MADV_NOHUGEPAGE);
#endif
    data_ = static_cast<std::uint32_t*>(p);
    mapped_ = true;
  } else {
    data_ = static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t)));
    if (!data_) throw std::bad_alloc();
    mapped_ = false;
  }
  size_ = n;
}

void Pixels::release() {
  if (data_) {
    if (mapped_) munmap(data_, size_ * sizeof(std::uint32_t));
    else std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

Picture Raster::picture(const void* rgba32, int w, int h, int pitchBytes) const {
  Picture p;
  if (w <= 0 || h <= 0) return p;
  p.w = w;
  p.h = h;
  p.px.resize(static_cast<std::size_t>(w) * h);
  update(p, 0, 0, rgba32, w, h, pitchBytes);
  return p;
}

void Raster::update(Picture& pic, int x, int y, const void* rgba32, int w, int h, int pitchBytes) const {
  if (!rgba32) return;
  const auto* src = static_cast<const std::uint8_t*>(rgba32);
  // Only the part that lands inside the picture.
  int sx = std::max(0, -x), sy = std::max(0, -y);
  int ex = std::min(w, pic.w - x), ey = std::min(h, pic.h - y);
  for (int j = sy; j < ey; ++j) {
    const std::uint8_t* row = src + static_cast<std::ptrdiff_t>(j) * pitchBytes;
    std::uint32_t* out = pic.px.data() + static_cast<std::size_t>(y + j) * pic.w + x;
    for (int i = sx; i < ex; ++i) {
      const std::uint8_t* p = row + 4 * i;
      out[i] = layout_.pack(p[0], p[1], p[2], p[3]);
    }
  }
}

void Raster::read(const Canvas& c, std::uint32_t* rgba32Out) const {
  auto* out = reinterpret_cast<std::uint8_t*>(rgba32Out);
  for (int y = 0; y < c.h; ++y) {
    const std::uint32_t* row = c.px + static_cast<std::ptrdiff_t>(y) * c.pitch;
    for (int x = 0; x < c.w; ++x, out += 4) {
      std::uint32_t p = row[x];
      out[0] = static_cast<std::uint8_t>(p >> layout_.r);
      out[1] = static_cast<std::uint8_t>(p >> layout_.g);
      out[2] = static_cast<std::uint8_t>(p >> layout_.b);
      out[3] = layout_.alpha ? static_cast<std::uint8_t>(p >> layout_.a) : 255;
    }
  }
}

bool Raster::opaque(const Canvas& c) const {
  if (!layout_.alpha) return true;
  for (int y = 0; y < c.h; ++y) {
    const std::uint32_t* row = c.px + static_cast<std::ptrdiff_t>(y) * c.pitch;
    for (int x = 0; x < c.w; ++x)
      if ((row[x] & amask_) != amask_) return false;
  }
  return true;
}

Canvas Raster::canvas(Picture& p) { return Canvas{p.px.data(), p.w, p.h, p.w}; }

void Raster::target(const Canvas& c) {
  canvas_ = c;
  clip(nullptr);
}

void Raster::clip(const SDL_Rect* r) {
  SDL_Rect whole{0, 0, std::max(0, canvas_.w), std::max(0, canvas_.h)};
  if (!r) {
    clip_ = whole;
    return;
  }
  int x0 = std::max(r->x, 0), y0 = std::max(r->y, 0);
  int x1 = std::min(static_cast<long long>(r->x) + r->w, static_cast<long long>(whole.w)) > x0
               ? static_cast<int>(std::min(static_cast<long long>(r->x) + r->w, static_cast<long long>(whole.w)))
               : x0;
  int y1 = std::min(static_cast<long long>(r->y) + r->h, static_cast<long long>(whole.h)) > y0
               ? static_cast<int>(std::min(static_cast<long long>(r->y) + r->h, static_cast<long long>(whole.h)))
               : y0;
  clip_ = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void Raster::smooth(bool on) { smooth_ = on; }

void Raster::fill(const SDL_Rect* r, SDL_Color c) {
  long long x0 = clip_.x, y0 = clip_.y, x1 = clip_.x + clip_.w, y1 = clip_.y + clip_.h;
  if (r) {
    x0 = std::max<long long>(x0, r->x);
    y0 = std::max<long long>(y0, r->y);
    x1 = std::min<long long>(x1, static_cast<long long>(r->x) + r->w);
    y1 = std::min<long long>(y1, static_cast<long long>(r->y) + r->h);
  }
  if (x0 >= x1 || y0 >= y1 || !canvas_.px) return;
  std::uint32_t p = layout_.pack(c.r, c.g, c.b, layout_.alpha ? c.a : 255);
  for (long long y = y0; y < y1; ++y) {
    std::uint32_t* row = canvas_.px + y * canvas_.pitch;
    std::fill(row + x0, row + x1, p);
  }
}

SDL_BlendMode Raster::screen() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_ADD);
}

bool Raster::supports(SDL_BlendMode m) {
  return m == SDL_BLENDMODE_NONE || m == SDL_BLENDMODE_BLEND || m == SDL_BLENDMODE_ADD ||
         m == SDL_BLENDMODE_MOD || m == SDL_BLENDMODE_MUL || m == screen();
}

void Raster::geometry(const Picture* tex, SDL_BlendMode blend, const SDL_Vertex* verts, int nverts,
                      const int* idx, int count) {
  Op op;
  if (blend == SDL_BLENDMODE_NONE) op = Op::None;
  else if (blend == SDL_BLENDMODE_BLEND) op = Op::Blend;
  else if (blend == SDL_BLENDMODE_ADD) op = Op::Add;
  else if (blend == SDL_BLENDMODE_MOD) op = Op::Mod;
  else if (blend == SDL_BLENDMODE_MUL) op = Op::Mul;
  else if (blend == screen()) op = Op::Screen;
  else return;
  if (!canvas_.px || clip_.w <= 0 || clip_.h <= 0 || !verts || !idx) return;
  if (tex && (tex->w <= 0 || tex->h <= 0 || tex->px.size() < static_cast<std::size_t>(tex->w) * tex->h)) return;
  for (int i = 0; i + 2 < count; i += 3) {
    int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nverts || b >= nverts || c >= nverts) continue;
    triangle(tex, op, verts[a], verts[b], verts[c]);
  }
}

// The pixels composed under each mode; s is the source, d the canvas pixel.
namespace {

struct Channels {
  int r, g, b, a;
  std::uint32_t amask;
};

template <int O>   // the order of Raster::Op
inline void put(std::uint32_t& d, std::uint32_t s, const Channels& ch) {
  if constexpr (O == 0) {
    d = s;
  } else if constexpr (O == 1) {
    std::uint32_t sa = (s >> ch.a) & 255;
    if (sa == 0) return;
    if (sa == 255) {
      d = s;
      return;
    }
    std::uint32_t s1 = s | ch.amask, inv = 255 - sa, dd = d;
#if PF_RASTER_SSE2
    d = narrow(div255v(_mm_add_epi16(_mm_mullo_epi16(widen(s1), _mm_set1_epi16(static_cast<short>(sa))),
                                     _mm_mullo_epi16(widen(dd), _mm_set1_epi16(static_cast<short>(inv))))));
#else
    std::uint32_t rb = (s1 & kLanes) * sa + (dd & kLanes) * inv;
    std::uint32_t ag = ((s1 >> 8) & kLanes) * sa + ((dd >> 8) & kLanes) * inv;
    d = div255x2(rb) | (div255x2(ag) << 8);
#endif
  } else if constexpr (O == 2) {
    std::uint32_t sa = (s >> ch.a) & 255;
    if (sa == 0) return;
    std::uint32_t dd = d;
#if PF_RASTER_SSE2
    const std::uint32_t sum =
        narrow(_mm_add_epi16(div255v(_mm_mullo_epi16(widen(s), _mm_set1_epi16(static_cast<short>(sa)))), widen(dd)));
    d = (sum & ~ch.amask) | (dd & ch.amask);
#else
    std::uint32_t rb = div255x2((s & kLanes) * sa) + (dd & kLanes);
    std::uint32_t ag = div255x2(((s >> 8) & kLanes) * sa) + ((dd >> 8) & kLanes);
    rb = (rb | (((rb & 0x01000100u) >> 8) * 255)) & kLanes;
    ag = (ag | (((ag & 0x01000100u) >> 8) * 255)) & kLanes;
    d = ((rb | (ag << 8)) & ~ch.amask) | (dd & ch.amask);
#endif
  } else if constexpr (O == 3) {
    std::uint32_t dd = d, out = dd & ch.amask;
    for (int sh : {ch.r, ch.g, ch.b}) out |= div255(((s >> sh) & 255) * ((dd >> sh) & 255)) << sh;
    d = out;
  } else if constexpr (O == 4) {
    std::uint32_t dd = d, sa = (s >> ch.a) & 255, inv = 255 - sa, out = 0;
    for (int sh : {ch.r, ch.g, ch.b}) {
      std::uint32_t dc = (dd >> sh) & 255;
      out |= std::min<std::uint32_t>(255, div255(((s >> sh) & 255) * dc) + div255(dc * inv)) << sh;
    }
    std::uint32_t da = (dd >> ch.a) & 255;
    out |= std::min<std::uint32_t>(255, div255(sa * da) + div255(da * inv)) << ch.a;
    d = out;
  } else {
    std::uint32_t dd = d, sa = (s >> ch.a) & 255, out = dd & ch.amask;
    for (int sh : {ch.r, ch.g, ch.b}) {
      std::uint32_t sc = (s >> sh) & 255, dc = (dd >> sh) & 255;
      out |= std::min<std::uint32_t>(255, div255(sc * sa) + div255(dc * (255 - sc))) << sh;
    }
    d = out;
  }
}

#if PF_RASTER_SSE2
// Runs of pixels composed several at a time: two or four pixels of 16-bit lanes a step, each
// lane by the same formula and rounding as put() and bilinear(), so every pixel comes out as
// it would one at a time. BLEND's and ADD's formulas need no test for a clear or opaque source:
// a clear one gives the canvas pixel back exactly (d * 255 / 255), an opaque one the source.

// The alpha lane of each of the two pixels in v, in all four of its lanes (A: the alpha's byte).
template <int A>
inline __m128i alphaOf(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, A * 0x55), A * 0x55);
}

// One colour over xs[0..n), BLEND: its premultiplied value once, the canvas four pixels a step.
// Returns how many pixels it drew (a multiple of four).
inline int solidBlendRun(std::uint32_t* xs, int n, std::uint32_t colour, const Channels& ch) {
  const __m128i z = _mm_setzero_si128();
  const std::uint32_t sa = (colour >> ch.a) & 255;
  const __m128i src = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour | ch.amask)), z),
                                      _mm_set1_epi16(static_cast<short>(sa)));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - sa));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
    const __m128i lo = div255v(_mm_add_epi16(src, _mm_mullo_epi16(_mm_unpacklo_epi8(d, z), inv)));
    const __m128i hi = div255v(_mm_add_epi16(src, _mm_mullo_epi16(_mm_unpackhi_epi8(d, z), inv)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

// The same for ADD: the source times its alpha once (its alpha byte left out: the canvas keeps
// its own), added to the canvas with saturation.
inline int solidAddRun(std::uint32_t* xs, int n, std::uint32_t colour, const Channels& ch) {
  const __m128i z = _mm_setzero_si128();
  const std::uint32_t sa = (colour >> ch.a) & 255;
  const __m128i add = div255v(
      _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), z), _mm_set1_epi16(static_cast<short>(sa))));
  const __m128i addBytes =
      _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(ch.amask)), _mm_packus_epi16(add, add));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), _mm_adds_epu8(d, addBytes));
  }
  return i;
}

// A picture sampled bilinearly along a run of pixels whose four texels all lie inside it, in
// one colour (Tint 1) or plain (Tint 0), composed by BLEND or ADD (O), two pixels a step. The
// texel position of pixel i is (u + i * du, v + i * dv) in 1/65536 of a texel, already less
// half a texel; within the run it is below 2^31, so 32-bit steps give it exactly.
// Returns how many pixels it drew (an even number).
template <int Tint, int O, int A>
int bilinearRun(std::uint32_t* xs, int n, const std::uint32_t* px, int w, std::uint32_t u, std::uint32_t du,
                std::uint32_t v, std::uint32_t dv, std::uint32_t colour, std::uint32_t amask) {
  const __m128i z = _mm_setzero_si128();
  const __m128i tint = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), z);
  const __m128i alphaLanes = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(amask)), z);
  const std::uint64_t clear = amask | (static_cast<std::uint64_t>(amask) << 32);
  const std::size_t pitch = static_cast<std::size_t>(w);
  // The weighed sum of one pixel's four texels, both halves of it: its top pair weighed by
  // w00, w01 and its bottom pair by w10, w11.
  auto weigh = [&](__m128i top, __m128i bot, std::uint32_t fx, std::uint32_t fy) {
    const std::uint32_t w11 = (fx * fy + 128) >> 8, w01 = fx - w11, w10 = fy - w11, w00 = 256 - fx - fy + w11;
    const std::uint64_t ws = w00 | (w01 << 16) | (static_cast<std::uint64_t>(w10 | (w11 << 16)) << 32);
    const __m128i wq = _mm_cvtsi64_si128(static_cast<long long>(ws));
    const __m128i pairs = _mm_unpacklo_epi16(wq, wq);
    return _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, z), _mm_unpacklo_epi32(pairs, pairs)),
                         _mm_mullo_epi16(_mm_unpacklo_epi8(bot, z), _mm_unpackhi_epi32(pairs, pairs)));
  };
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const std::uint32_t u1 = u + du, v1 = v + dv;
    const std::uint32_t* r0 = px + (v >> 16) * pitch + (u >> 16);
    const std::uint32_t* r1 = px + (v1 >> 16) * pitch + (u1 >> 16);
    const __m128i top0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0));
    const __m128i bot0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + pitch));
    const __m128i top1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1));
    const __m128i bot1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + pitch));
    const std::uint32_t fx0 = (u >> 8) & 255, fy0 = (v >> 8) & 255, fx1 = (u1 >> 8) & 255, fy1 = (v1 >> 8) & 255;
    u = u1 + du;
    v = v1 + dv;
    const __m128i any = _mm_or_si128(_mm_or_si128(top0, bot0), _mm_or_si128(top1, bot1));
    if ((static_cast<std::uint64_t>(_mm_cvtsi128_si64(any)) & clear) == 0) continue;   // clear all round
    const __m128i s0 = weigh(top0, bot0, fx0, fy0), s1 = weigh(top1, bot1, fx1, fy1);
    __m128i s = _mm_add_epi16(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
    s = _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(128)), 8);
    if constexpr (Tint != 0) s = div255v(_mm_mullo_epi16(s, tint));
    const __m128i sa = alphaOf<A>(s);
    const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xs + i)), z);
    __m128i out;
    if constexpr (O == 1) {
      const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), sa);
      out = div255v(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s, alphaLanes), sa), _mm_mullo_epi16(d, inv)));
    } else {
      out = _mm_add_epi16(_mm_andnot_si128(alphaLanes, div255v(_mm_mullo_epi16(s, sa))), d);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(xs + i), _mm_packus_epi16(out, out));
  }
  return i;
}
#endif

#if PF_RASTER_AVX2
// The same runs four pixels a step (eight for one colour) where the processor has AVX2: each
// 128-bit half of a register does what the SSE2 steps above do for two pixels.
#define PF_AVX2 __attribute__((target("avx2")))

inline bool hasAvx2() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return yes;
}

PF_AVX2 inline __m256i div255w(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

PF_AVX2 int solidBlendRunAvx2(std::uint32_t* xs, int n, std::uint32_t colour, const Channels& ch) {
  const __m256i z = _mm256_setzero_si256();
  const std::uint32_t sa = (colour >> ch.a) & 255;
  const __m256i src = _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour | ch.amask)), z),
                                         _mm256_set1_epi16(static_cast<short>(sa)));
  const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - sa));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + i));
    const __m256i lo = div255w(_mm256_add_epi16(src, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), inv)));
    const __m256i hi = div255w(_mm256_add_epi16(src, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), inv)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(xs + i), _mm256_packus_epi16(lo, hi));
  }
  _mm256_zeroupper();   // the plain SSE code after it runs at full speed
  return i + solidBlendRun(xs + i, n - i, colour, ch);
}

template <int Tint, int O, int A>
PF_AVX2 int bilinearRunAvx2(std::uint32_t* xs, int n, const std::uint32_t* px, int w, std::uint32_t u,
                            std::uint32_t du, std::uint32_t v, std::uint32_t dv, std::uint32_t colour,
                            std::uint32_t amask) {
  const __m256i tint = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(colour)));
  const __m256i alphaLanes = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(amask)));
  const std::uint64_t clear = amask | (static_cast<std::uint64_t>(amask) << 32);
  const std::size_t pitch = static_cast<std::size_t>(w);
  // Texel positions of the four pixels of a step, and their steps.
  __m128i us = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(u)),
                             _mm_mullo_epi32(_mm_set1_epi32(static_cast<int>(du)), _mm_setr_epi32(0, 1, 2, 3)));
  __m128i vs = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)),
                             _mm_mullo_epi32(_mm_set1_epi32(static_cast<int>(dv)), _mm_setr_epi32(0, 1, 2, 3)));
  const __m128i du4 = _mm_set1_epi32(static_cast<int>(du * 4)), dv4 = _mm_set1_epi32(static_cast<int>(dv * 4));
  const __m128i byte = _mm_set1_epi32(255), pitchv = _mm_set1_epi32(w);
  // Which pixel's two weights each half of a weight register takes: pixels 0 and 2, 1 and 3.
  const __m256i pick02 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,   //
                                          8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
  const __m256i pick13 = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7,   //
                                          12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
  alignas(16) std::uint32_t at[4];
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(us, 8), byte), fy = _mm_and_si128(_mm_srli_epi32(vs, 8), byte);
    _mm_store_si128(reinterpret_cast<__m128i*>(at),
                    _mm_add_epi32(_mm_mullo_epi32(_mm_srli_epi32(vs, 16), pitchv), _mm_srli_epi32(us, 16)));
    us = _mm_add_epi32(us, du4);
    vs = _mm_add_epi32(vs, dv4);
    const std::uint32_t* r[4] = {px + at[0], px + at[1], px + at[2], px + at[3]};
    const __m128i t0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[0]));
    const __m128i t1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[1]));
    const __m128i t2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[2]));
    const __m128i t3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[3]));
    const __m128i b0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[0] + pitch));
    const __m128i b1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[1] + pitch));
    const __m128i b2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[2] + pitch));
    const __m128i b3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[3] + pitch));
    const __m128i top02 = _mm_unpacklo_epi64(t0, t2), top13 = _mm_unpacklo_epi64(t1, t3);
    const __m128i bot02 = _mm_unpacklo_epi64(b0, b2), bot13 = _mm_unpacklo_epi64(b1, b3);
    const __m128i any = _mm_or_si128(_mm_or_si128(top02, top13), _mm_or_si128(bot02, bot13));
    const std::uint64_t anyBits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(any)) |
                                  static_cast<std::uint64_t>(_mm_extract_epi64(any, 1));
    if ((anyBits & clear) == 0) continue;   // clear all round
    // The weights, as bilinear() has them: w11 = (fx * fy + 128) / 256 and the rest from it.
    const __m128i w11 = _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(fx, fy), _mm_set1_epi32(128)), 8);
    const __m128i w01 = _mm_sub_epi32(fx, w11), w10 = _mm_sub_epi32(fy, w11);
    const __m128i w00 = _mm_sub_epi32(_mm_add_epi32(_mm_set1_epi32(256), w11), _mm_add_epi32(fx, fy));
    const __m256i wTop = _mm256_broadcastsi128_si256(_mm_or_si128(w00, _mm_slli_epi32(w01, 16)));
    const __m256i wBot = _mm256_broadcastsi128_si256(_mm_or_si128(w10, _mm_slli_epi32(w11, 16)));
    const __m256i s02 = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(top02), _mm256_shuffle_epi8(wTop, pick02)),
        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(bot02), _mm256_shuffle_epi8(wBot, pick02)));
    const __m256i s13 = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(top13), _mm256_shuffle_epi8(wTop, pick13)),
        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(bot13), _mm256_shuffle_epi8(wBot, pick13)));
    // Halves: pixels 0, 1 and 2, 3.
    __m256i s = _mm256_add_epi16(_mm256_unpacklo_epi64(s02, s13), _mm256_unpackhi_epi64(s02, s13));
    s = _mm256_srli_epi16(_mm256_add_epi16(s, _mm256_set1_epi16(128)), 8);
    if constexpr (Tint != 0) s = div255w(_mm256_mullo_epi16(s, tint));
    const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, A * 0x55), A * 0x55);
    const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i)));
    __m256i out;
    if constexpr (O == 1) {
      const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), sa);
      out = div255w(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(s, alphaLanes), sa), _mm256_mullo_epi16(d, inv)));
    } else {
      out = _mm256_add_epi16(_mm256_andnot_si256(alphaLanes, div255w(_mm256_mullo_epi16(s, sa))), d);
    }
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(out, out), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), _mm256_castsi256_si128(bytes));
  }
  _mm256_zeroupper();
  return i + bilinearRun<Tint, O, A>(xs + i, n - i, px, w, u + du * static_cast<std::uint32_t>(i), du,
                                     v + dv * static_cast<std::uint32_t>(i), dv, colour, amask);
}
#undef PF_AVX2
#endif

// Runs f(y, xl, xr) over the rows of the triangle, xl..xr its covered pixels in the row.
template <class T, class F>
inline void eachSpan(const T& t, F&& f) {
  for (int y = t.y0; y <= t.y1; ++y) {
    const double py = y + 0.5;
    int xl = t.x0, xr = t.x1;
    bool empty = false;
    for (int i = 0; i < 3 && !empty; ++i) {
      const double A = t.A[i], r = t.B[i] * py + t.C[i];
      const bool tl = t.topLeft[i];
      auto in = [&](int x) { return inside(A * (x + 0.5) + r, tl); };
      if (A == 0) {
        empty = !inside(r, tl);
      } else {
        // Where the edge crosses the row, near enough: the exact test then settles the pixel.
        double q = -r * t.invA[i] - 0.5;
        if (!(q > t.x0 - 1.0)) q = t.x0 - 1.0;
        if (q > t.x1 + 1.0) q = t.x1 + 1.0;
        int x = static_cast<int>(q);
        if (A > 0) {   // inside from some x on: the first
          x = std::max(x, t.x0);
          while (x <= t.x1 && !in(x)) ++x;
          while (x > t.x0 && in(x - 1)) --x;
          xl = std::max(xl, x);
        } else {       // inside up to some x: the last
          x = std::min(x, t.x1);
          while (x >= t.x0 && !in(x)) --x;
          while (x < t.x1 && in(x + 1)) ++x;
          xr = std::min(xr, x);
        }
      }
      if (xl > xr) empty = true;
    }
    if (!empty) f(y, xl, xr);
  }
}

}  // namespace

template <Raster::Src S, int Tint, Raster::Op O>
void Raster::spans(const Tri& t, const Picture* tex) {
  const Channels ch{layout_.r, layout_.g, layout_.b, layout_.a, amask_};
  constexpr int op = static_cast<int>(O);
  eachSpan(t, [&](int y, int xl, int xr) {
    std::uint32_t* row = canvas_.px + static_cast<std::ptrdiff_t>(y) * canvas_.pitch;
    std::int64_t c[4] = {0, 0, 0, 0}, dc[4] = {0, 0, 0, 0};
    constexpr bool varying = S == Src::Gradient || Tint == 2;
    if constexpr (varying) {
      for (int k = 0; k < 4; ++k) {
        dc[k] = t.col[k].dx;
        c[k] = t.col[k].row(y) + xl * dc[k];
      }
    }
    std::int64_t U = 0, V = 0, dU = 0, dV = 0;
    if constexpr (S == Src::Nearest || S == Src::Bilinear) {
      dU = t.u.dx;
      dV = t.v.dx;
      U = t.u.row(y) + xl * dU;
      V = t.v.row(y) + xl * dV;
    }
    if constexpr (S == Src::Solid && O == Op::None) {
      std::fill(row + xl, row + xr + 1, t.colour);
      return;
    }
    const int w = tex ? tex->w : 0, h = tex ? tex->h : 0;
    const std::uint32_t* px = tex ? tex->px.data() : nullptr;
    // One pixel; with Clamp off, its texels are known to lie inside the picture.
    auto pixel = [&](int x, auto clampTag) {
      constexpr bool Clamp = decltype(clampTag)::value;
      std::uint32_t colour = t.colour;
      if constexpr (varying) {
        colour = (level(c[0]) << ch.r) | (level(c[1]) << ch.g) | (level(c[2]) << ch.b) | (level(c[3]) << ch.a);
        for (int k = 0; k < 4; ++k) c[k] += dc[k];
      }
      std::uint32_t s;
      if constexpr (S == Src::Solid || S == Src::Gradient) {
        s = colour;
      } else {
        const std::int64_t u = U, v = V;
        U += dU;
        V += dV;
        if constexpr (S == Src::Nearest) {
          if constexpr (Clamp) s = px[static_cast<std::size_t>(clampIndex(v >> 16, h)) * w + clampIndex(u >> 16, w)];
          else s = px[static_cast<std::size_t>(v >> 16) * w + static_cast<std::size_t>(u >> 16)];
        } else {
          const std::int64_t uu = u - 0x8000, vv = v - 0x8000;
          const std::int64_t ix = uu >> 16, iy = vv >> 16;
          std::uint32_t t00, t01, t10, t11;
          if constexpr (Clamp) {
            const int x0 = clampIndex(ix, w), x1 = clampIndex(ix + 1, w);
            const std::uint32_t* r0 = px + static_cast<std::size_t>(clampIndex(iy, h)) * w;
            const std::uint32_t* r1 = px + static_cast<std::size_t>(clampIndex(iy + 1, h)) * w;
            t00 = r0[x0], t01 = r0[x1], t10 = r1[x0], t11 = r1[x1];
          } else {
            const std::uint32_t* r0 = px + static_cast<std::size_t>(iy) * w + static_cast<std::size_t>(ix);
            t00 = r0[0], t01 = r0[1], t10 = r0[w], t11 = r0[w + 1];
          }
          if constexpr (O == Op::Blend || O == Op::Add) {
            if (((t00 | t01 | t10 | t11) & ch.amask) == 0) return;   // clear all round: nothing to add
          }
          const std::uint32_t fx = static_cast<std::uint32_t>((uu >> 8) & 255);
          const std::uint32_t fy = static_cast<std::uint32_t>((vv >> 8) & 255);
          s = bilinear(t00, t01, t10, t11, fx, fy);
        }
        if constexpr (Tint != 0) s = modulate(s, colour);
      }
      put<op>(row[x], s, ch);
    };
    using Clamped = std::true_type;
    using Inside = std::false_type;
    if constexpr (S == Src::Solid || S == Src::Gradient) {
      int x = xl;
#if PF_RASTER_SSE2
      if constexpr (S == Src::Solid && O == Op::Blend) {
#if PF_RASTER_AVX2
        if (hasAvx2()) x += solidBlendRunAvx2(row + x, xr - x + 1, t.colour, ch);
        else
#endif
        x += solidBlendRun(row + x, xr - x + 1, t.colour, ch);
      }
      if constexpr (S == Src::Solid && O == Op::Add) x += solidAddRun(row + x, xr - x + 1, t.colour, ch);
#endif
      for (; x <= xr; ++x) pixel(x, Clamped{});
    } else {
      // The texel positions move in a straight line along the row, so the pixels whose texels
      // need no clamping are one run: find its ends, clamp only outside it.
      const std::int64_t U0 = U, V0 = V;
      auto within = [&](int x) {
        std::int64_t u = U0 + (x - xl) * dU, v = V0 + (x - xl) * dV;
        if constexpr (S == Src::Bilinear) {
          u -= 0x8000;
          v -= 0x8000;
          return u >= 0 && v >= 0 && (u >> 16) < w - 1 && (v >> 16) < h - 1;
        } else {
          return u >= 0 && v >= 0 && (u >> 16) < w && (v >> 16) < h;
        }
      };
      int a = xl, b = xr;
      while (a <= xr && !within(a)) ++a;
      while (b >= a && !within(b)) --b;
      int x = xl;
      for (; x < a; ++x) pixel(x, Clamped{});
#if PF_RASTER_SSE2
      if constexpr (S == Src::Bilinear && Tint != 2 && (O == Op::Blend || O == Op::Add)) {
        if (x < b && w < 32768 && h < 32768) {
          const auto u = static_cast<std::uint32_t>(U - 0x8000), v = static_cast<std::uint32_t>(V - 0x8000);
          const auto du = static_cast<std::uint32_t>(dU), dv = static_cast<std::uint32_t>(dV);
          std::uint32_t* xs = row + x;
          const int n = b - x + 1;
          int done = 0;
#if PF_RASTER_AVX2
          if (hasAvx2()) {
            switch (ch.a) {
              case 0: done = bilinearRunAvx2<Tint, op, 0>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
              case 8: done = bilinearRunAvx2<Tint, op, 1>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
              case 16: done = bilinearRunAvx2<Tint, op, 2>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
              default: done = bilinearRunAvx2<Tint, op, 3>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
            }
          } else
#endif
          switch (ch.a) {
            case 0: done = bilinearRun<Tint, op, 0>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
            case 8: done = bilinearRun<Tint, op, 1>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
            case 16: done = bilinearRun<Tint, op, 2>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
            default: done = bilinearRun<Tint, op, 3>(xs, n, px, w, u, du, v, dv, t.colour, ch.amask); break;
          }
          x += done;
          U += done * dU;
          V += done * dV;
        }
      }
#endif
      for (; x <= b; ++x) pixel(x, Inside{});
      for (; x <= xr; ++x) pixel(x, Clamped{});
    }
  });
}

// A picture at one texel a pixel, unmodulated: straight copies of its rows.
template <Raster::Op O>
void Raster::copyRows(const Tri& t, const Picture& tex) {
  const Channels ch{layout_.r, layout_.g, layout_.b, layout_.a, amask_};
  eachSpan(t, [&](int y, int xl, int xr) {
    std::uint32_t* row = canvas_.px + static_cast<std::ptrdiff_t>(y) * canvas_.pitch;
    const std::uint32_t* src =
        tex.px.data() + static_cast<std::size_t>(clampIndex(static_cast<std::int64_t>(y) + t.kv, tex.h)) * tex.w;
    const std::int64_t base = t.ku;
    // Past the picture's sides the edge texels repeat; between them, one run.
    int a = static_cast<int>(std::clamp<std::int64_t>(-base, xl, static_cast<std::int64_t>(xr) + 1));
    int b = static_cast<int>(std::clamp<std::int64_t>(tex.w - base, a, static_cast<std::int64_t>(xr) + 1));
    for (int x = xl; x < a; ++x) put<static_cast<int>(O)>(row[x], src[0], ch);
    if constexpr (O == Op::None) {
      if (b > a) std::memcpy(row + a, src + (a + base), static_cast<std::size_t>(b - a) * 4);
    } else {
      const unsigned as = static_cast<unsigned>(ch.a);
      for (int x = a; x < b; ++x) {
        const std::uint32_t p = src[x + base];
        const std::uint32_t sa = (p >> as) & 255;
        if (sa == 255) row[x] = p;
        else if (sa != 0) put<static_cast<int>(O)>(row[x], p, ch);
      }
    }
    for (int x = b; x <= xr; ++x) put<static_cast<int>(O)>(row[x], src[tex.w - 1], ch);
  });
}

void Raster::triangle(const Picture* tex, Op op, const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc) {
  const SDL_Vertex* v[3] = {&va, &vb, &vc};
  for (const SDL_Vertex* p : v) {
    if (!std::isfinite(p->position.x) || !std::isfinite(p->position.y)) return;
  }
  double px[3], py[3];
  auto load = [&] {
    for (int i = 0; i < 3; ++i) {
      px[i] = v[i]->position.x;
      py[i] = v[i]->position.y;
    }
  };
  load();
  double area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
  if (!(area != 0) || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(v[1], v[2]);
    load();
    area = -area;
  }

  Tri t;
  const SDL_Rect& cl = clip_;
  const double minx = std::min({px[0], px[1], px[2]}), maxx = std::max({px[0], px[1], px[2]});
  const double miny = std::min({py[0], py[1], py[2]}), maxy = std::max({py[0], py[1], py[2]});
  const double bx0 = std::fmax(cl.x, std::ceil(minx - 0.5)), bx1 = std::fmin(cl.x + cl.w - 1.0, std::floor(maxx - 0.5));
  const double by0 = std::fmax(cl.y, std::ceil(miny - 0.5)), by1 = std::fmin(cl.y + cl.h - 1.0, std::floor(maxy - 0.5));
  if (!(bx0 <= bx1) || !(by0 <= by1)) return;
  t.x0 = static_cast<int>(bx0);
  t.x1 = static_cast<int>(bx1);
  t.y0 = static_cast<int>(by0);
  t.y1 = static_cast<int>(by1);

  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double ex = px[j] - px[i], ey = py[j] - py[i];
    t.A[i] = -ey;
    t.B[i] = ex;
    t.C[i] = ey * px[i] - ex * py[i];
    t.topLeft[i] = t.A[i] > 0 || (t.A[i] == 0 && t.B[i] > 0);
    t.invA[i] = t.A[i] != 0 ? 1 / t.A[i] : 0;
  }

  // Gradients of a value given at the three corners.
  const double d1x = px[1] - px[0], d1y = py[1] - py[0], d2x = px[2] - px[0], d2y = py[2] - py[0];
  auto linear = [&](double f0, double f1, double f2, double* gxOut = nullptr, double* gyOut = nullptr) {
    double gx = ((f1 - f0) * d2y - (f2 - f0) * d1y) / area;
    double gy = ((f2 - f0) * d1x - (f1 - f0) * d2x) / area;
    if (!std::isfinite(gx)) gx = 0;
    if (!std::isfinite(gy)) gy = 0;
    if (gxOut) *gxOut = gx;
    if (gyOut) *gyOut = gy;
    Linear l;
    l.c0 = f0 + gx * (0.5 - px[0]);
    l.gy = gy;
    l.ya = py[0];
    l.dx = toStep(gx);
    return l;
  };

  const SDL_Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
  const bool sameColour = c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g && c0.b == c1.b &&
                          c0.b == c2.b && c0.a == c1.a && c0.a == c2.a;
  if (sameColour) {
    t.colour = layout_.pack(c0.r, c0.g, c0.b, c0.a);
  } else {
    t.col[0] = linear(c0.r, c1.r, c2.r);
    t.col[1] = linear(c0.g, c1.g, c2.g);
    t.col[2] = linear(c0.b, c1.b, c2.b);
    t.col[3] = linear(c0.a, c1.a, c2.a);
  }

  if (tex) {
    const double w = tex->w, h = tex->h;
    double gxu = 0, gyu = 0, gxv = 0, gyv = 0;
    t.u = linear(v[0]->tex_coord.x * w, v[1]->tex_coord.x * w, v[2]->tex_coord.x * w, &gxu, &gyu);
    t.v = linear(v[0]->tex_coord.y * h, v[1]->tex_coord.y * h, v[2]->tex_coord.y * h, &gxv, &gyv);
    // A picture put down at its own size on whole pixels: each pixel centre on a texel centre.
    const double ext = std::max(maxx - minx, maxy - miny) + 1, tol = 1.0 / 1024;
    const double ku = v[0]->tex_coord.x * w - px[0], kv = v[0]->tex_coord.y * h - py[0];
    if (std::fabs(gxu - 1) * ext < tol && std::fabs(gyu) * ext < tol && std::fabs(gxv) * ext < tol &&
        std::fabs(gyv - 1) * ext < tol && std::fabs(ku) < 1e9 && std::fabs(kv) < 1e9 &&
        std::fabs(ku - std::nearbyint(ku)) < tol && std::fabs(kv - std::nearbyint(kv)) < tol) {
      t.oneToOne = true;
      t.ku = static_cast<int>(std::nearbyint(ku));
      t.kv = static_cast<int>(std::nearbyint(kv));
      t.u = Linear{t.ku + 0.5, 0, 0, 65536};
      t.v = Linear{static_cast<double>(t.kv), 1, 0, 0};
    }
  }

  using std::integral_constant;
  const auto dispatch = [&](auto src, auto tint) {
    constexpr Src S = decltype(src)::value;
    constexpr int T = decltype(tint)::value;
    switch (op) {
      case Op::None: spans<S, T, Op::None>(t, tex); break;
      case Op::Blend: spans<S, T, Op::Blend>(t, tex); break;
      case Op::Add: spans<S, T, Op::Add>(t, tex); break;
      case Op::Mod: spans<S, T, Op::Mod>(t, tex); break;
      case Op::Mul: spans<S, T, Op::Mul>(t, tex); break;
      case Op::Screen: spans<S, T, Op::Screen>(t, tex); break;
    }
  };
  if (!tex) {
    if (!sameColour) {
      dispatch(integral_constant<Src, Src::Gradient>{}, integral_constant<int, 0>{});
      return;
    }
    const std::uint32_t a = c0.a;
    if (op == Op::Blend && a == 0) return;
    if (op == Op::None || (op == Op::Blend && a == 255)) {
      spans<Src::Solid, 0, Op::None>(t, tex);
      return;
    }
    dispatch(integral_constant<Src, Src::Solid>{}, integral_constant<int, 0>{});
    return;
  }
  const bool white = sameColour && c0.r == 255 && c0.g == 255 && c0.b == 255 && c0.a == 255;
  if (t.oneToOne && white && op == Op::None) return copyRows<Op::None>(t, *tex);
  if (t.oneToOne && white && op == Op::Blend) return copyRows<Op::Blend>(t, *tex);
  const bool nearest = !smooth_ || t.oneToOne;
  auto tinted = [&](auto src) {
    if (white) dispatch(src, integral_constant<int, 0>{});
    else if (sameColour) dispatch(src, integral_constant<int, 1>{});
    else dispatch(src, integral_constant<int, 2>{});
  };
  if (nearest) tinted(integral_constant<Src, Src::Nearest>{});
  else tinted(integral_constant<Src, Src::Bilinear>{});
}

}  // namespace pf
