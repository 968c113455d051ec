#include "platform/render.h"

#include <cstdio>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/particles.h"
#include "platform/runtime.h"
#include "platform/text_layout.h"

namespace pf {

namespace {

constexpr float kPi = 3.14159265358979323846f;

Uint8 toByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color toColor(const Color& c, float alpha) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * alpha)}; }

Color mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The fill colour at a local point of a box, for solid and gradient paints.
Color paintAt(const Paint& p, const Bounds& box, float lx, float ly) {
  if (p.kind == Paint::Kind::Solid) return p.color;
  float t = 0;
  float w = std::max(1e-6f, box.width()), h = std::max(1e-6f, box.height());
  switch (p.direction) {
    case Paint::Direction::Down: t = (ly - box.yMin) / h; break;
    case Paint::Direction::Up: t = (box.yMax - ly) / h; break;
    case Paint::Direction::Right: t = (lx - box.xMin) / w; break;
    case Paint::Direction::Left: t = (box.xMax - lx) / w; break;
  }
  return mix(p.color, p.to, std::clamp(t, 0.0f, 1.0f));
}

// Insert "@2x" before the extension.
std::string twoX(const std::string& path) {
  auto dot = path.find_last_of('.');
  auto slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
  return path.substr(0, dot) + "@2x" + path.substr(dot);
}

// The outline of a box with rounded corners, counter-clockwise in screen terms.
void roundedOutline(std::vector<Point>& pts, const Bounds& b, float radius, int perCorner) {
  pts.clear();
  float r = std::min({radius, b.width() / 2, b.height() / 2});
  if (r <= 0) {
    pts.insert(pts.end(), {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}});
    return;
  }
  struct Corner {
    float cx, cy, a0;
  } corners[4] = {{b.xMax - r, b.yMin + r, -kPi / 2}, {b.xMax - r, b.yMax - r, 0}, {b.xMin + r, b.yMax - r, kPi / 2},
                  {b.xMin + r, b.yMin + r, kPi}};
  for (auto& c : corners) {
    for (int i = 0; i <= perCorner; ++i) {
      float a = c.a0 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(perCorner);
      pts.push_back({c.cx + r * std::cos(a), c.cy + r * std::sin(a)});
    }
  }
}

void ellipseOutline(std::vector<Point>& pts, const Bounds& b, int segments) {
  pts.clear();
  float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
  float rx = b.width() / 2, ry = b.height() / 2;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
}

constexpr int kPad = 2;        // edge pixels repeated round each image on a page
constexpr int kMaxOnPage = 512;  // larger images get a texture of their own
constexpr int kPageSize = 2048;  // a page is filled before the next is made (every image of one size class fits one)

constexpr int kSteadyFrames = 30;               // a group still this long is drawn into a texture
constexpr std::size_t kManyTriangles = 64;      // still first triangles worth a picture whatever they cover
constexpr int kMostWaitDoublings = 5;           // ... twice as long after each refusal past the first, up to 32 times
constexpr std::size_t kCacheMinTriangles = 24;  // smaller groups are cheaper drawn as they are
constexpr int kMaxCaches = 4;

}  // namespace

Letterbox Letterbox::fit(int ww, int wh, float cw, float ch) {
  Letterbox l;
  l.scale = std::min(static_cast<float>(ww) / cw, static_cast<float>(wh) / ch);
  if (l.scale <= 0) l.scale = 1;
  l.offsetX = (static_cast<float>(ww) - cw * l.scale) / 2;
  l.offsetY = (static_cast<float>(wh) - ch * l.scale) / 2;
  return l;
}

// ---------------------------------------------------------------- ImageCache

ImageCache::ImageCache() {
  if (TTF_WasInit() == 0) TTF_Init();
}

ImageCache::~ImageCache() {
  for (auto& [k, e] : files_)
    if (e.surface) SDL_FreeSurface(e.surface);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
}

ImageCache::Entry& ImageCache::load(const std::string& fullPath, bool keepPixels) {
  auto it = files_.find(fullPath);
  if (it != files_.end() && (it->second.surface || !it->second.readable || !keepPixels)) return it->second;
  Entry& e = files_[fullPath];
  SDL_Surface* s = IMG_Load(fullPath.c_str());
  // Said once: the failure is cached with the path, and the game draws on without the image.
  if (!s) std::fprintf(stderr, "image: cannot load %s (%s)\n", fullPath.c_str(), IMG_GetError());
  if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = conv;
  }
  e.readable = s != nullptr;
  if (s) e.size = {static_cast<float>(s->w), static_cast<float>(s->h)};
  e.surface = s;
  return e;
}

SDL_Surface* ImageCache::surface(const std::string& fullPath) { return load(fullPath, true).surface; }

std::optional<Point> ImageCache::size(const std::string& fullPath) {
  Entry& e = load(fullPath, false);
  if (!e.readable) return std::nullopt;
  return e.size;
}

void ImageCache::release(const std::string& fullPath) {
  auto it = files_.find(fullPath);
  if (it == files_.end() || !it->second.surface) return;
  SDL_FreeSurface(it->second.surface);
  it->second.surface = nullptr;
}

namespace {

// A face that opens may still draw nothing (its outlines gone) or map none of our letters.
bool drawsLetters(TTF_Font* f) {
  if (TTF_GlyphIsProvided32(f, 'A') == 0 && TTF_GlyphIsProvided32(f, 'a') == 0) return false;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, "Ag", SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  bool ink = false;
  for (int y = 0; y < s->h && !ink; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w && !ink; ++x) ink = (row[x] & s->format->Amask) != 0;
  }
  SDL_FreeSurface(s);
  return ink;
}

}  // namespace

TTF_Font* ImageCache::font(const std::string& file, int pixelSize) {
  auto key = std::make_pair(file, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.font;
  FontEntry e;
  e.font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  if (!e.font) {
    e.failure = file.empty() ? "no file" : TTF_GetError();
  } else if (!drawsLetters(e.font)) {
    TTF_CloseFont(e.font);
    e.font = nullptr;
    e.failure = "its letters draw nothing";
  }
  return fonts_.emplace(std::move(key), std::move(e)).first->second.font;
}

std::string ImageCache::fontFailure(const std::string& file, int pixelSize) const {
  auto it = fonts_.find(std::make_pair(file, pixelSize));
  return it != fonts_.end() ? it->second.failure : "";
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer(Runtime& rt, SDL_Renderer* sdl, ImageCache& cache, bool partialOnSoftware)
    : Renderer(rt, sdlBackend(sdl, partialOnSoftware), cache) {}

namespace {
std::uint64_t renderersMade = 0, framesMade = 0;
}  // namespace

Renderer::Renderer(Runtime& rt, std::unique_ptr<Backend> backend, ImageCache& cache)
    : rt_(rt), backend_(std::move(backend)), cache_(cache), id_(++renderersMade) {
  pageSize_ = std::clamp(backend_->maxTextureSize(), kMaxOnPage + 2 * kPad, kPageSize);
  if (!backend_->plainShapes()) {
    // A white patch in the first page: shapes and lines then share the images' runs.
    std::vector<Uint32> px(8 * 8, 0xffffffffu);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 8, 8, 32, 8 * 4, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      Slice w = upload(s);
      SDL_FreeSurface(s);
      if (w.tex) {
        white_.tex = w.tex;
        white_.u0 = white_.u1 = (w.u0 + w.u1) / 2;
        white_.v0 = white_.v1 = (w.v0 + w.v1) / 2;
      }
    }
  }
}

Renderer::~Renderer() {
  backend_->setTarget(nullptr);
  backend_->destroy(frameTex_);
  for (auto& [k, c] : caches_) backend_->destroy(c.tex);
  destroyRetired();
  backend_->destroy(under_);
  for (auto& p : pages_) backend_->destroy(p.tex);
  for (auto& byDir : images_)
    for (auto& table : byDir)
      for (auto& [k, s] : table)
        if (s.own) backend_->destroy(s.tex);
  for (auto& [k, t] : texts_) backend_->destroy(t.tex);
}

bool Renderer::draw(DisplayObject& root, const Letterbox& box) {
  if (box.scale != box_.scale || box.offsetX != box_.offsetX || box.offsetY != box_.offsetY) dirty_ = true;
  box_ = box;
  if (!backend_->outputSize(outW_, outH_)) {
    outW_ = outH_ = 0;
  }
  if (fontsSeen_ != rt_.fontsGeneration()) {
    // A font name now means another file: texts are made again.
    fontsSeen_ = rt_.fontsGeneration();
    for (auto& [k, t] : texts_) backend_->destroy(t.tex);
    texts_.clear();
    ++releases_;
    dirty_ = true;
  }
  // Nothing in the tree has changed since the last frame, drawn from it the same way: the
  // frame would be the same.
  const bool unchanged = !dirty_ && &root == lastRoot_ && root.changedAt() == lastRootChange_ &&
                         releases_ == lastReleases_ && outW_ == lastOutW_ && outH_ == lastOutH_;
  if (unchanged && !checkRecords_) {
    // It counts as a frame that drew all it drew last time.
    ++frame_;
    for (std::int64_t* used : used_) *used = frame_;
    letGoUnused();
    lastReleases_ = releases_;
    ++unchangedFrames_;
    return false;
  }
  drawing_ = ++framesMade;
  // (Nothing changes while the tree is drawn: what changes after it is seen as new.)
  markChangesSeen();
  lastRoot_ = &root;
  lastRootChange_ = root.changedAt();
  lastOutW_ = outW_;
  lastOutH_ = outH_;
  verts_.clear();
  idx_.clear();
  runs_.clear();
  used_.clear();
  ++frame_;
  cachedUsed_ = 0;
  root_ = &root;
  Affine screen{box.scale, 0, 0, box.scale, box.offsetX, box.offsetY};
  drawObject(root, screen, 1);
  letGoUnused();

  bool same = !dirty_ && runs_ == lastRuns_ && idx_ == lastIdx_ && verts_.size() == lastVerts_.size() &&
              (verts_.empty() || std::memcmp(verts_.data(), lastVerts_.data(), verts_.size() * sizeof(SDL_Vertex)) == 0);
  if (unchanged && !same) ++recordsWrong_;
  lastReleases_ = releases_;
  if (same) {
    destroyRetired();
    return false;
  }

  // Drawn again only where it changed, when the target still holds the last frame at this size.
  const bool kept = keepFrame();
  bool big = false;  // changed over half the window or more
  // (Without a kept frame the triangles are not listed, and the next frame compares with none.)
  if (kept) listTriangles();
  else tris_.clear();
  head_ = 0;
  if (kept && !dirty_) {
    findDamage();
    long area = 0;
    for (const SDL_Rect& r : damage_) area += static_cast<long>(r.w) * r.h;
    // Much of the window changed: one pass over all of it costs less than many clipped ones.
    big = 2 * area > static_cast<long>(outW_) * outH_;
  }
  const bool whole = dirty_ || big || !kept || !frameKept_ || keptW_ != outW_ || keptH_ != outH_;
  const bool partial = kept && !dirty_;  // compared with the last frame triangle by triangle
  if (under_ && (!partial || head_ < underTris_ || under_->w != outW_ || under_->h != outH_)) dropUnder();
  // Drawn again where it changed, or whole only because it changed nearly all over.
  const bool compared = partial && frameKept_ && keptW_ == outW_ && keptH_ == outH_;
  dirty_ = false;
  // Frames that change all over one after another (a menu's arrival) go straight to the
  // window: the first of them is kept, in case the next changes little.
  const bool direct = big && lastBig_ && backend_->keeping() == Backend::Keeping::Texture;
  present(whole, direct);
  frameKept_ = kept && !direct;
  lastBig_ = big;
  keptW_ = outW_;
  keptH_ = outH_;
  std::swap(verts_, lastVerts_);
  std::swap(idx_, lastIdx_);
  std::swap(runs_, lastRuns_);
  std::swap(tris_, lastTris_);
  destroyRetired();
  noteStillHead(compared);

  // Clock texts change every second; do not keep every one of them.
  if (texts_.size() > 1500) {
    for (auto& [k, t] : texts_) backend_->destroy(t.tex);
    texts_.clear();
    ++releases_;
    // A new text texture may take the address of a destroyed one: compare nothing with it.
    dirty_ = true;
  }
  return true;
}

bool Renderer::keepFrame() {
  // A window that keeps what was drawn on it keeps the frame; one whose buffer is gone after
  // presenting has the frame drawn into a texture of its size.
  switch (backend_->keeping()) {
    case Backend::Keeping::Window: return outW_ > 0 && outH_ > 0;
    case Backend::Keeping::Nothing: return false;
    case Backend::Keeping::Texture: break;
  }
  if (outW_ <= 0 || outH_ <= 0) return false;
  if (frameTex_ && (frameTex_->w != outW_ || frameTex_->h != outH_)) {
    backend_->destroy(frameTex_);
    frameTex_ = nullptr;
    frameKept_ = false;
  }
  if (!frameTex_) {
    frameTex_ = backend_->create(outW_, outH_, true);
    if (!frameTex_) return false;
    frameKept_ = false;
  }
  return true;
}

void Renderer::listTriangles() {
  // A pixel further out on each side, for filtering and edge rounding; a corner that is not
  // a number reaches across the window.
  auto lo = [](float v) { return v >= -1e6f ? static_cast<int>(std::floor(std::min(v, 1e6f))) - 1 : -1000000; };
  auto hi = [](float v) { return v <= 1e6f ? static_cast<int>(std::ceil(std::max(v, -1e6f))) + 1 : 1000000; };
  auto at = [this](int i) -> const SDL_FPoint& {
    return verts_[static_cast<std::size_t>(idx_[static_cast<std::size_t>(i)])].position;
  };
  tris_.clear();
  for (const Run& r : runs_) {
    for (int i = r.first; i < r.first + r.count; i += 3) {
      const SDL_FPoint &a = at(i), &b = at(i + 1), &c = at(i + 2);
      tris_.push_back({i, r.tex, r.blend, lo(std::min({a.x, b.x, c.x})), lo(std::min({a.y, b.y, c.y})),
                       hi(std::max({a.x, b.x, c.x})), hi(std::max({a.y, b.y, c.y}))});
    }
  }
}

bool Renderer::sameTriangle(const Tri& now, const Tri& before) const {
  if (now.tex != before.tex || now.blend != before.blend) return false;
  for (int k = 0; k < 3; ++k) {
    const SDL_Vertex& a = verts_[static_cast<std::size_t>(idx_[static_cast<std::size_t>(now.first + k)])];
    const SDL_Vertex& b = lastVerts_[static_cast<std::size_t>(lastIdx_[static_cast<std::size_t>(before.first + k)])];
    if (std::memcmp(&a, &b, sizeof(SDL_Vertex)) != 0) return false;
  }
  return true;
}

void Renderer::damage(const Tri& t) {
  SDL_Rect r{std::max(0, t.x0), std::max(0, t.y0), 0, 0};
  r.w = std::min(outW_, t.x1) - r.x;
  r.h = std::min(outH_, t.y1) - r.y;
  if (r.w <= 0 || r.h <= 0) return;
  // Boxes that meet become one; too many become the box round them all.
  constexpr std::size_t kMaxBoxes = 8;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < damage_.size(); ++i) {
      const SDL_Rect& d = damage_[i];
      if (r.x > d.x + d.w || d.x > r.x + r.w || r.y > d.y + d.h || d.y > r.y + r.h) continue;
      SDL_UnionRect(&r, &d, &r);
      damage_[i] = damage_.back();
      damage_.pop_back();
      merged = true;
      break;
    }
  }
  damage_.push_back(r);
  if (damage_.size() > kMaxBoxes) {
    SDL_Rect all = damage_[0];
    for (const SDL_Rect& d : damage_) SDL_UnionRect(&all, &d, &all);
    damage_.assign(1, all);
  }
}

void Renderer::findDamage() {
  // The triangles the two frames share at their start and at their end are where they were;
  // between, those that differ (pair by pair when the counts agree) are damage, old and new.
  damage_.clear();
  const std::size_t n = tris_.size(), m = lastTris_.size(), least = std::min(n, m);
  std::size_t head = 0, tail = 0;
  while (head < least && sameTriangle(tris_[head], lastTris_[head])) ++head;
  head_ = head;
  while (tail < least - head && sameTriangle(tris_[n - 1 - tail], lastTris_[m - 1 - tail])) ++tail;
  if (n == m) {
    for (std::size_t i = head; i < n - tail; ++i)
      if (!sameTriangle(tris_[i], lastTris_[i])) {
        damage(tris_[i]);
        damage(lastTris_[i]);
      }
    return;
  }
  for (std::size_t i = head; i < n - tail; ++i) damage(tris_[i]);
  for (std::size_t i = head; i < m - tail; ++i) damage(lastTris_[i]);
}

void Renderer::present(bool whole, bool direct) {
  const bool viaTexture = frameTex_ && backend_->keeping() == Backend::Keeping::Texture && !direct;
  if (viaTexture) backend_->setTarget(frameTex_);
  if (whole) damage_.assign(1, SDL_Rect{0, 0, outW_, outH_});
  redrawn_ = damage_;
  drawCalls_ = 0;
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (const SDL_Rect& box : damage_) {
    const SDL_Color black{0, 0, 0, 255};
    // A box within the picture under what moves starts from it.
    const bool fromUnder = under_ && box.x >= underArea_.x && box.y >= underArea_.y &&
                           box.x + box.w <= underArea_.x + underArea_.w && box.y + box.h <= underArea_.y + underArea_.h;
    // Whole, from the picture: its triangles are passed over as in a box.
    const bool inBox = !whole || fromUnder;
    if (fromUnder) {
      underUsedFrame_ = frame_;
      backend_->clip(&box);
      backend_->geometry(under_, SDL_BLENDMODE_NONE, underQuad_.data(), 4, kQuad, 6);
      ++drawCalls_;
    } else if (whole) {
      backend_->clear(black);
    } else {
      backend_->clip(&box);
      backend_->fill(box, black);
    }
    std::size_t t = fromUnder ? underTris_ : 0;
    for (const Run& r : runs_) {
      const int* indices = idx_.data() + r.first;
      int count = r.count;
      if (inBox) {
        // Only the triangles of the run that reach into the box.
        clipped_.clear();
        for (; t < tris_.size() && tris_[t].first < r.first + r.count; ++t) {
          const Tri& tri = tris_[t];
          if (tri.x1 <= box.x || tri.x0 >= box.x + box.w || tri.y1 <= box.y || tri.y0 >= box.y + box.h) continue;
          clipped_.insert(clipped_.end(), idx_.begin() + tri.first, idx_.begin() + tri.first + 3);
        }
        if (clipped_.empty()) continue;
        indices = clipped_.data();
        count = static_cast<int>(clipped_.size());
      }
      backend_->geometry(r.tex, r.blend, verts_.data(), static_cast<int>(verts_.size()), indices, count);
      ++drawCalls_;
    }
  }
  backend_->clip(nullptr);
  if (viaTexture) {
    backend_->setTarget(nullptr);
    backend_->copy(frameTex_);
    ++drawCalls_;
  }
  backend_->finish();
}

SDL_Vertex& Renderer::vertex(float x, float y, SDL_Color c, float u, float v) {
  SDL_Vertex& out = verts_.emplace_back();
  out.position = {x, y};
  out.color = c;
  out.tex_coord = {u, v};
  return out;
}

void Renderer::triangle(Texture* tex, SDL_BlendMode blend, int a, int b, int c) {
  if (runs_.empty() || runs_.back().tex != tex || runs_.back().blend != blend)
    runs_.push_back({tex, blend, static_cast<int>(idx_.size()), 0});
  idx_.push_back(a);
  idx_.push_back(b);
  idx_.push_back(c);
  runs_.back().count += 3;
}

void Renderer::triangles(Texture* tex, SDL_BlendMode blend, std::initializer_list<int> idx) {
  const int* p = idx.begin();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) triangle(tex, blend, p[i], p[i + 1], p[i + 2]);
}

bool Renderer::offscreen(int first, int count, SDL_BlendMode blend) const {
  if (outW_ <= 0 || outH_ <= 0) return false;
  bool left = true, right = true, above = true, below = true, clear = true;
  for (int i = first; i < first + count; ++i) {
    const SDL_Vertex& v = verts_[static_cast<std::size_t>(i)];
    left = left && v.position.x <= 0;
    right = right && v.position.x >= static_cast<float>(outW_);
    above = above && v.position.y <= 0;
    below = below && v.position.y >= static_cast<float>(outH_);
    clear = clear && v.color.a == 0;
  }
  // A transparent source leaves the pixels below as they are in these two modes.
  clear = clear && (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD);
  return left || right || above || below || clear;
}

void Renderer::quad(Texture* tex, SDL_BlendMode blend, int first) {
  // Wholly outside the window, or transparent at every corner: it would change no pixel.
  if (offscreen(first, 4, blend)) {
    verts_.resize(static_cast<std::size_t>(first));
    return;
  }
  triangles(tex, blend, {first, first + 1, first + 2, first, first + 2, first + 3});
}

Renderer::Slice Renderer::upload(SDL_Surface* s) {
  Slice out;
  if (!s || s->w <= 0 || s->h <= 0) return out;
  if (s->w > kMaxOnPage || s->h > kMaxOnPage) {
    out.tex = backend_->fromSurface(s);
    out.own = out.tex != nullptr;
    return out;
  }
  const int w = s->w + 2 * kPad, h = s->h + 2 * kPad;
  Page* page = nullptr;
  int px0 = 0, py0 = 0;
  for (Page& p : pages_)
    if (p.place(w, h, pageSize_, px0, py0)) {
      page = &p;
      break;
    }
  // Images drawn at one content unit a pixel are a quarter of the "@2x" ones: half a page
  // holds all of them (a smaller page splits a screen's images over two pages: more draw
  // calls and more memory).
  const int pageHeight = box_.scale >= 2 ? pageSize_ : pageSize_ / 2;
  if (!page) {
    Page p;
    p.h = std::max(pageHeight, h);
    p.tex = backend_->create(pageSize_, p.h, false);
    if (!p.tex) return out;
    // What lies between the images is never sampled: their repeated edges come first.
    p.sky.push_back({0, pageSize_, 0});
    pages_.push_back(p);
    page = &pages_.back();
    px0 = py0 = 0;
  }
  page->take(px0, py0, w, h);
  // The image with its edge pixels repeated round it, so that filtering at its border
  // reads its own edge as it would on a texture of its own.
  std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    int sy = std::clamp(y - kPad, 0, s->h - 1);
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + sy * s->pitch);
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y * w + x)] = row[std::clamp(x - kPad, 0, s->w - 1)];
  }
  SDL_Rect r{px0, py0, w, h};
  backend_->update(page->tex, r, px.data(), w * 4);
  const float pw = static_cast<float>(pageSize_), ph = static_cast<float>(page->h);
  out.tex = page->tex;
  out.u0 = static_cast<float>(px0 + kPad) / pw;
  out.v0 = static_cast<float>(py0 + kPad) / ph;
  out.u1 = static_cast<float>(px0 + kPad + s->w) / pw;
  out.v1 = static_cast<float>(py0 + kPad + s->h) / ph;
  return out;
}

bool Renderer::Page::place(int w, int h, int pageW, int& x, int& y) const {
  bool found = false;
  int bestBottom = 0;
  for (std::size_t i = 0; i < sky.size(); ++i) {
    const int at = sky[i].x;
    if (at + w > pageW) break;
    // The image rests on the lowest-reaching run under it.
    int top = 0;
    for (std::size_t j = i; j < sky.size() && sky[j].x < at + w; ++j) top = std::max(top, sky[j].y);
    if (top + h > this->h) continue;
    if (!found || top + h < bestBottom) {
      found = true;
      bestBottom = top + h;
      x = at;
      y = top;
    }
  }
  return found;
}

void Renderer::Page::take(int x, int y, int w, int h) {
  // The runs under the image give way to one run at its bottom; one cut through keeps its
  // right-hand part.
  std::vector<Run> next;
  next.reserve(sky.size() + 2);
  for (const Run& r : sky) {
    if (r.x + r.w <= x || r.x >= x + w) {
      next.push_back(r);
      continue;
    }
    if (r.x < x) next.push_back({r.x, x - r.x, r.y});
    if (next.empty() || next.back().x + next.back().w <= x) next.push_back({x, w, y + h});
    if (r.x + r.w > x + w) next.push_back({x + w, r.x + r.w - (x + w), r.y});
  }
  // Neighbours that reach as far merge.
  sky.clear();
  for (const Run& r : next) {
    if (!sky.empty() && sky.back().y == r.y) sky.back().w += r.w;
    else sky.push_back(r);
  }
}

const Renderer::Slice& Renderer::image(const Runtime* owner, int key, const std::string& path, BaseDir dir) {
  if (key < 0 || owner != &rt_) return image(path, dir);
  auto& table = keyed_[box_.scale >= 2 ? 1 : 0];
  const auto at = static_cast<std::size_t>(key);
  if (at >= table.size()) table.resize(at + 1);
  KeyedSlice& k = table[at];
  if (!k.known) {
    const Slice& s = image(path, dir);
    // A picture on a texture of its own is let go when no frame has drawn it for a while, so
    // it is kept by path alone, where each draw marks it used.
    if (s.own) return s;
    k.slice = s;
    k.known = true;
  }
  return k.slice;
}

const Renderer::Slice& Renderer::image(const std::string& path, BaseDir dir) {
  const bool hi = box_.scale >= 2;
  auto& table = images_[dir == BaseDir::Resource ? 0 : 1][hi ? 1 : 0];
  auto it = table.find(path);
  if (it != table.end()) {
    markUsed(it->second.usedFrame);
    return it->second;
  }
  std::string full = rt_.resolvePath(path, dir);
  std::string chosen = full;
  if (hi) {
    std::string two = twoX(full);
    if (cache_.size(two)) chosen = two;
  }
  Slice s = upload(cache_.surface(chosen));
  // Once on a texture, the decoded pixels are not needed again.
  cache_.release(chosen);
  if (chosen != full) cache_.release(full);
  Slice& made = table.emplace(path, s).first->second;
  markUsed(made.usedFrame);
  return made;
}

void Renderer::drawObject(DisplayObject& obj, const Affine& parent, float parentAlpha) {
  if (!obj.isVisible) return;
  float alpha = parentAlpha * obj.alpha;
  if (alpha <= 0) return;
  Affine t = parent * obj.localTransform();
  switch (obj.kind()) {
    case DisplayObject::Kind::Group: drawGroup(static_cast<Group&>(obj), t, alpha); break;
    case DisplayObject::Kind::Image: {
      auto& im = static_cast<Image&>(obj);
      drawImage(obj, t, alpha, image(im.runtime(), im.imageKey(), im.path, im.baseDir), 0, 1);
      break;
    }
    case DisplayObject::Kind::Sprite: {
      auto& sp = static_cast<Sprite&>(obj);
      int n = std::max(1, sp.sheet.numFrames);
      float f = static_cast<float>(std::clamp(sp.sheetFrame(), 1, n) - 1);
      drawImage(obj, t, alpha, image(sp.runtime(), sp.imageKey(), sp.sheet.path, sp.sheet.baseDir), f / static_cast<float>(n),
                (f + 1) / static_cast<float>(n));
      break;
    }
    case DisplayObject::Kind::Text: drawText(static_cast<Text&>(obj), t, alpha); break;
    case DisplayObject::Kind::Rect:
    case DisplayObject::Kind::RoundedRect:
    case DisplayObject::Kind::Circle: drawShape(obj, t, alpha); break;
    case DisplayObject::Kind::Line: drawLine(static_cast<Line&>(obj), t, alpha); break;
    case DisplayObject::Kind::Particles: drawParticles(static_cast<Emitter&>(obj), parent, alpha); break;
  }
}

void Renderer::drawGroup(Group& g, const Affine& t, float alpha) {
  const std::size_t v0 = verts_.size(), i0 = idx_.size(), r0 = runs_.size(), u0 = used_.size();
  const int c0 = runs_.empty() ? 0 : runs_.back().count;
  const long textured0 = textured_;
  // A group that has not changed since it was last drawn here, as it is placed now, is drawn
  // again from the record of that drawing without visiting what is under it.
  Record* rec = recordOf(g);
  const bool fits = rec && recordFits(*rec, g, t, alpha);
  if (fits && !checkRecords_) {
    replay(*rec);
    ++replayedGroups_;
  } else {
    if (fits) ++replayedGroups_;  // (checked: drawn as well, and compared below)
    for (auto& c : g.children()) drawObject(*c, t, alpha);
    // (A group under which another keeps a texture of its own is drawn as it is each time:
    // that texture's making and letting go follow each frame's drawing.)
    if (textured_ == textured0) {
      if (fits && !sameAsRecord(*rec, v0, i0, r0)) ++recordsWrong_;
      record(g, rec, t, alpha, v0, i0, r0, u0);
    } else if (rec) {
      rec->renderer = 0;
      rec->drawn = 0;
    }
  }
  // (The frame itself is kept from one frame to the next: a texture of all of it would only be
  // made to be let go at its first change.)
  if (&g == root_ || idx_.size() - i0 < 3 * kCacheMinTriangles || outW_ <= 0 || outH_ <= 0) return;
  ++textured_;
  Cache& c = caches_[&g];
  if (c.owner.lock().get() != &g) {
    dropCache(c);
    c = Cache{};
    c.owner = g.weak_from_this();
  }
  const std::uint64_t h = hashSince(v0, i0, r0);
  c.steady = h == c.hash ? c.steady + 1 : 0;
  c.hash = h;
  if (c.refused && h != c.refusedHash) c.refused = false;  // changed since: try again once still
  if (c.tex && (c.texHash != h || c.outW != outW_ || c.outH != outH_)) dropCache(c);
  const int steadyFor = kSteadyFrames << std::clamp(c.refusals - 1, 0, kMostWaitDoublings);
  if (!c.tex && !c.refused && c.steady >= steadyFor && cachesLive_ < kMaxCaches && !buildCache(c, v0, i0, r0))
    ++c.refusals;
  if (!c.tex) return;
  // Drawn from the texture: the group's geometry gives way to one quad over its box.
  markUsed(c.usedFrame);
  ++cachedUsed_;
  verts_.resize(v0);
  idx_.resize(i0);
  runs_.resize(r0);
  if (r0 > 0) runs_.back().count = c0;
  const SDL_Color white{255, 255, 255, 255};
  const float x0 = static_cast<float>(c.texX), y0 = static_cast<float>(c.texY);
  const float x1 = x0 + static_cast<float>(c.texW), y1 = y0 + static_cast<float>(c.texH);
  int first = base();
  vertex(x0, y0, white, 0, 0);
  vertex(x1, y0, white, 1, 0);
  vertex(x1, y1, white, 1, 1);
  vertex(x0, y1, white, 0, 1);
  triangles(c.tex, c.blend, {first, first + 1, first + 2, first, first + 2, first + 3});
}

Renderer::Record* Renderer::recordOf(Group& g) const {
  auto* all = static_cast<Records*>(g.drawn_.get());
  if (!all) return nullptr;
  for (Record& r : all->of)
    if (r.renderer == id_) return &r;
  return nullptr;
}

bool Renderer::recordFits(const Record& r, const Group& g, const Affine& t, float alpha) const {
  return r.renderer == id_ && r.changedAt == g.changedAt() && r.releases == releases_ && r.outW == outW_ &&
         r.outH == outH_ && r.alpha == alpha && r.t == t;
}

void Renderer::record(Group& g, Record* rec, const Affine& t, float alpha, std::size_t v0, std::size_t i0,
                      std::size_t r0, std::size_t u0) {
  if (!rec) {
    auto* all = static_cast<Records*>(g.drawn_.get());
    if (!all) {
      auto made = std::make_shared<Records>();
      all = made.get();
      g.drawn_ = std::move(made);
    }
    // In the place of the record drawn longest ago.
    rec = all->of[0].drawn <= all->of[1].drawn ? &all->of[0] : &all->of[1];
  }
  rec->renderer = id_;
  rec->drawn = drawing_;
  rec->changedAt = g.changedAt();
  rec->releases = releases_;
  rec->t = t;
  rec->alpha = alpha;
  rec->outW = outW_;
  rec->outH = outH_;
  rec->verts.assign(verts_.begin() + static_cast<std::ptrdiff_t>(v0), verts_.end());
  rec->idx.clear();
  for (std::size_t i = i0; i < idx_.size(); ++i) rec->idx.push_back(idx_[i] - static_cast<int>(v0));
  rec->runs.clear();
  eachRunSince(i0, r0, [&](const Run& r) { rec->runs.push_back(r); });
  rec->used.assign(used_.begin() + static_cast<std::ptrdiff_t>(u0), used_.end());
}

void Renderer::replay(Record& r) {
  r.drawn = drawing_;
  // As drawing it added them: the first triangles join the run before when they share its
  // texture and blend mode.
  const int base = static_cast<int>(verts_.size());
  verts_.insert(verts_.end(), r.verts.begin(), r.verts.end());
  std::size_t k = 0;
  for (const Run& run : r.runs) {
    if (runs_.empty() || runs_.back().tex != run.tex || runs_.back().blend != run.blend)
      runs_.push_back({run.tex, run.blend, static_cast<int>(idx_.size()), 0});
    for (int j = 0; j < run.count; ++j) idx_.push_back(r.idx[k++] + base);
    runs_.back().count += run.count;
  }
  for (std::int64_t* used : r.used) markUsed(*used);
}

bool Renderer::sameAsRecord(const Record& r, std::size_t v0, std::size_t i0, std::size_t r0) const {
  if (verts_.size() - v0 != r.verts.size() || idx_.size() - i0 != r.idx.size()) return false;
  if (!r.verts.empty() && std::memcmp(verts_.data() + v0, r.verts.data(), r.verts.size() * sizeof(SDL_Vertex)) != 0)
    return false;
  for (std::size_t i = 0; i < r.idx.size(); ++i)
    if (idx_[i0 + i] - static_cast<int>(v0) != r.idx[i]) return false;
  std::size_t k = 0;
  bool same = true;
  eachRunSince(i0, r0, [&](const Run& run) {
    same = same && k < r.runs.size() && r.runs[k].tex == run.tex && r.runs[k].blend == run.blend &&
           r.runs[k].count == run.count;
    ++k;
  });
  return same && k == r.runs.size();
}

template <class F>
void Renderer::eachRunSince(std::size_t i0, std::size_t r0, F&& fn) const {
  // The run before the group's own may have taken the group's first triangles.
  if (r0 > 0) {
    const Run& r = runs_[r0 - 1];
    const std::size_t end = static_cast<std::size_t>(r.first + r.count);
    if (end > i0) fn(Run{r.tex, r.blend, static_cast<int>(i0), static_cast<int>(end - i0)});
  }
  for (std::size_t i = r0; i < runs_.size(); ++i) fn(runs_[i]);
}

std::uint64_t Renderer::hashSince(std::size_t v0, std::size_t i0, std::size_t r0) const {
  // FNV-1a over whole words: the vertices, the indices as offsets from the group's first
  // vertex, and each run's texture, blend mode and length.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t w) { h = (h ^ w) * 1099511628211ull; };
  const auto* words = reinterpret_cast<const std::uint32_t*>(verts_.data() + v0);
  const std::size_t n = (verts_.size() - v0) * sizeof(SDL_Vertex) / sizeof(std::uint32_t);
  for (std::size_t i = 0; i < n; ++i) mix(words[i]);
  for (std::size_t i = i0; i < idx_.size(); ++i) mix(static_cast<std::uint64_t>(idx_[i]) - v0);
  eachRunSince(i0, r0, [&](const Run& r) {
    mix(reinterpret_cast<std::uintptr_t>(r.tex));
    mix(static_cast<std::uint64_t>(r.blend) << 32 | static_cast<std::uint32_t>(r.count));
  });
  return h;
}

bool Renderer::buildCache(Cache& c, std::size_t v0, std::size_t i0, std::size_t r0) {
  // Only the plain blend composes in a texture the way it does on the frame.
  bool plain = true;
  eachRunSince(i0, r0, [&](const Run& r) { plain = plain && r.blend == SDL_BLENDMODE_BLEND; });
  c.refusedHash = c.hash;
  if (!plain) {
    c.refused = true;
    return false;
  }
  // The texture covers the group's box on the window, in whole pixels.
  float minX = static_cast<float>(outW_), minY = static_cast<float>(outH_), maxX = 0, maxY = 0;
  for (std::size_t i = v0; i < verts_.size(); ++i) {
    minX = std::min(minX, verts_[i].position.x);
    minY = std::min(minY, verts_[i].position.y);
    maxX = std::max(maxX, verts_[i].position.x);
    maxY = std::max(maxY, verts_[i].position.y);
  }
  const int bx = std::max(0, static_cast<int>(std::floor(minX))), by = std::max(0, static_cast<int>(std::floor(minY)));
  const int bw = std::min(outW_, static_cast<int>(std::ceil(maxX))) - bx;
  const int bh = std::min(outH_, static_cast<int>(std::ceil(maxY))) - by;
  // A group over more than half the window is left to the frame the window keeps and to the
  // picture under what moves: its texture would be a second copy of most of the frame.
  if (bw <= 0 || bh <= 0 || 2L * bw * bh > static_cast<long>(outW_) * outH_) {
    c.refused = true;
    return false;
  }
  Texture* tex = backend_->create(bw, bh, true);
  if (!tex) {
    c.refused = true;
    return false;
  }
  Texture* before = backend_->target();
  if (!backend_->setTarget(tex)) {
    backend_->destroy(tex);
    c.refused = true;
    return false;
  }
  // Drawn on transparent black with the plain blend, the texture holds the group's colours
  // multiplied by its coverage.
  backend_->clear(SDL_Color{0, 0, 0, 0});
  // Drawn at the texture's corner: the vertices move there for the time of drawing (whole
  // pixels, so each lands in the same place within its pixel).
  moved_.clear();
  for (std::size_t i = v0; i < verts_.size(); ++i) {
    moved_.push_back(verts_[i].position);
    verts_[i].position.x -= static_cast<float>(bx);
    verts_[i].position.y -= static_cast<float>(by);
  }
  eachRunSince(i0, r0, [&](const Run& r) {
    backend_->geometry(r.tex, SDL_BLENDMODE_BLEND, verts_.data(), static_cast<int>(verts_.size()), idx_.data() + r.first,
                   r.count);
  });
  backend_->finish();
  for (std::size_t i = 0; i < moved_.size(); ++i) verts_[v0 + i].position = moved_[i];
  // Only where the group covers its whole box, so that the texture is opaque, does it go on
  // the frame exactly as the group would (a partly transparent texture would need a blend
  // for premultiplied colours, and a renderer's target can differ in its edge pixels).
  const bool opaque = backend_->opaque();
  backend_->setTarget(before);
  if (!opaque) {
    backend_->destroy(tex);
    c.refused = true;
    return false;
  }
  const SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  c.tex = tex;
  c.blend = blend;
  c.texHash = c.hash;
  c.texX = bx;
  c.texY = by;
  c.texW = bw;
  c.texH = bh;
  c.outW = outW_;
  c.outH = outH_;
  ++cachesLive_;
  return true;
}

bool Renderer::unused(std::int64_t usedFrame) const {
  return frame_ - usedFrame > kUnusedFrames ||
         rt_.now() - drawnAt_[static_cast<std::size_t>(usedFrame) % drawnAt_.size()] > kUnusedMs;
}

void Renderer::letGoUnused() {
  const double now = rt_.now();
  drawnAt_[static_cast<std::size_t>(frame_) % drawnAt_.size()] = now;
  // A screen at rest keeps no second copy of what lies under what moved on it.
  if (under_ && unused(underUsedFrame_)) dropUnder();
  // Textures no group has used for a while go, and so do the records of groups that went
  // (looked over every quarter of a second, and every so many frames).
  if (frame_ % kUnusedFrames != 0 && now - lastLetGo_ < kUnusedMs / 4) return;
  lastLetGo_ = now;
  for (auto it = caches_.begin(); it != caches_.end();) {
    Cache& c = it->second;
    if (c.tex && unused(c.usedFrame)) dropCache(c);
    if (c.owner.expired()) {
      dropCache(c);
      it = caches_.erase(it);
      ++releases_;
    } else {
      ++it;
    }
  }
  releaseUnused();
}

void Renderer::releaseUnused() {
  // Texts and images of their own that no frame has drawn for a while go the same way (a
  // screen that has gone keeps nothing); drawn again, they are made again. None of them is
  // in the last frame drawn, nor in a group's texture still in use, so no comparison can
  // meet a new texture at a destroyed one's address.
  std::size_t gone = 0;
  for (auto& byDir : images_)
    for (auto& table : byDir)
      gone += std::erase_if(table, [&](auto& entry) {
        if (!entry.second.own || !unused(entry.second.usedFrame)) return false;
        backend_->destroy(entry.second.tex);
        return true;
      });
  gone += std::erase_if(texts_, [&](auto& entry) {
    if (!unused(entry.second.usedFrame)) return false;
    backend_->destroy(entry.second.tex);
    return true;
  });
  // Records of groups' drawings may name what went.
  if (gone > 0) ++releases_;
}

void Renderer::noteStillHead(bool partial) {
  // (Called once the frame is drawn: its triangles are the last frame's now.)
  if (!partial || !backend_->drawsAlike() || damage_.empty()) {
    stillFrames_ = 0;
    return;
  }
  SDL_Rect drawn = damage_[0];
  for (const SDL_Rect& d : damage_) SDL_UnionRect(&drawn, &d, &drawn);
  if (stillFrames_ == 0) stillArea_ = drawn;
  else SDL_UnionRect(&stillArea_, &drawn, &stillArea_);
  stillHeads_[static_cast<std::size_t>(stillFrames_++)] = head_;
  // A box outside the picture was drawn from black: the picture is made again round all of them.
  SDL_Rect both;
  SDL_UnionRect(&stillArea_, &underArea_, &both);
  const bool outside = under_ && !SDL_RectEquals(&both, &underArea_);
  if (stillFrames_ < static_cast<int>(stillHeads_.size())) return;
  stillFrames_ = 0;
  const std::size_t kept = *std::min_element(stillHeads_.begin(), stillHeads_.end());
  // What drawing triangles [from, to) costs in the area, in pixels of their boxes (two
  // triangles of a quad each count its box): a picture is worth it when it stands in for many
  // triangles or for at least a layer of the area.
  const long area = static_cast<long>(stillArea_.w) * stillArea_.h;
  auto worth = [&](std::size_t from, std::size_t to) {
    long drawn = 0;
    for (std::size_t i = from; i < to && i < lastTris_.size(); ++i) {
      const Tri& t = lastTris_[i];
      const long w = std::min(t.x1, stillArea_.x + stillArea_.w) - std::max(t.x0, stillArea_.x);
      const long h = std::min(t.y1, stillArea_.y + stillArea_.h) - std::max(t.y0, stillArea_.y);
      if (w > 0 && h > 0) drawn += w * h;
      if (drawn >= 2 * area) return true;
    }
    return false;
  };
  auto more = [&](std::size_t from) { return kept >= from + kManyTriangles || (kept > from && worth(from, kept)); };
  if (under_ && !outside && !more(underTris_)) return;
  if (!more(0)) return;
  dropUnder();
  buildUnder(kept, stillArea_);
}

void Renderer::buildUnder(std::size_t tris, const SDL_Rect& area) {
  under_ = backend_->create(outW_, outH_, true);
  if (!under_) return;
  Texture* before = backend_->target();
  if (!backend_->setTarget(under_)) {
    dropUnder();
    return;
  }
  // Drawn as a box of the frame is, from black, clipped to the area.
  backend_->clip(&area);
  backend_->fill(area, SDL_Color{0, 0, 0, 255});
  const std::size_t end = tris < lastTris_.size() ? static_cast<std::size_t>(lastTris_[tris].first) : lastIdx_.size();
  for (const Run& r : lastRuns_) {
    const std::size_t first = static_cast<std::size_t>(r.first);
    if (first >= end) break;
    const int count = static_cast<int>(std::min(end, first + static_cast<std::size_t>(r.count)) - first);
    backend_->geometry(r.tex, r.blend, lastVerts_.data(), static_cast<int>(lastVerts_.size()), lastIdx_.data() + first, count);
  }
  backend_->clip(nullptr);
  backend_->finish();
  backend_->setTarget(before);
  underTris_ = tris;
  underArea_ = area;
  underUsedFrame_ = frame_;
  const float x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);
  const float x1 = static_cast<float>(area.x + area.w), y1 = static_cast<float>(area.y + area.h);
  const float w = static_cast<float>(outW_), h = static_cast<float>(outH_);
  const SDL_Color white{255, 255, 255, 255};
  underQuad_[0] = {{x0, y0}, white, {x0 / w, y0 / h}};
  underQuad_[1] = {{x1, y0}, white, {x1 / w, y0 / h}};
  underQuad_[2] = {{x1, y1}, white, {x1 / w, y1 / h}};
  underQuad_[3] = {{x0, y1}, white, {x0 / w, y1 / h}};
}

void Renderer::dropUnder() {
  backend_->destroy(under_);
  under_ = nullptr;
  underTris_ = 0;
  underArea_ = SDL_Rect{0, 0, 0, 0};
}

void Renderer::dropCache(Cache& c) {
  if (!c.tex) return;
  retired_.push_back(c.tex);
  c.tex = nullptr;
  --cachesLive_;
}

void Renderer::destroyRetired() {
  for (Texture* t : retired_) backend_->destroy(t);
  retired_.clear();
}

void Renderer::drawImage(DisplayObject& obj, const Affine& t, float alpha, const Slice& s, float f0, float f1) {
  if (!s.tex) return;
  Bounds b = obj.localBox();
  if (b.empty) return;
  // f0..f1: the part of the image across (a sprite's frame).
  const float uA = s.u0 + (s.u1 - s.u0) * f0, uB = s.u0 + (s.u1 - s.u0) * f1;
  const float lx[4] = {b.xMin, b.xMax, b.xMax, b.xMin};
  const float ly[4] = {b.yMin, b.yMin, b.yMax, b.yMax};
  const float u[4] = {uA, uB, uB, uA};
  const float w[4] = {s.v0, s.v0, s.v1, s.v1};
  int first = base();
  for (int i = 0; i < 4; ++i) {
    Point p = t.apply(lx[i], ly[i]);
    vertex(p.x, p.y, toColor(paintAt(obj.fill, b, lx[i], ly[i]), alpha), u[i], w[i]);
  }
  quad(s.tex, SDL_BLENDMODE_BLEND, first);
}

Renderer::TextTexture Renderer::textTexture(const Text& t, int pixelSize, int wrapPx, int boxPx) {
  const TextKeys::View view{t.font.get(), {pixelSize, wrapPx, static_cast<int>(t.align.get()), boxPx}, t.text.get()};
  auto it = texts_.find(view);
  if (it != texts_.end()) {
    markUsed(it->second.usedFrame);
    return it->second;
  }
  TextTexture out;
  TTF_Font* f = rt_.font(cache_, t.font, pixelSize);
  if (f && !t.text->empty()) {
    const TextFrame frame{.wrap = wrapPx,
                          .wrapped = wrapPx > 0,
                          .align = t.align,
                          .boxHeight = boxPx,
                          .limit = std::min(kTextLimit, backend_->maxTextureSize())};
    if (SDL_Surface* s = drawLaidOut(f, t.text.get(), frame)) {
      out.tex = backend_->fromSurface(s);
      out.w = s->w;
      out.h = s->h;
      SDL_FreeSurface(s);
    }
  }
  TextTexture& made = texts_.emplace(TextKeys::Key{t.font, view.numbers, t.text}, out).first->second;
  markUsed(made.usedFrame);
  return made;
}

void Renderer::drawText(Text& t, const Affine& tr, float alpha) {
  float s = box_.scale;
  int px = std::max(1, static_cast<int>(std::lround(t.size * s)));
  int wrap = t.boxWidth > 0 ? static_cast<int>(std::lround(t.boxWidth * s)) : 0;
  int boxPx = t.boxHeight > 0 ? static_cast<int>(std::lround(t.boxHeight * s)) : 0;
  TextTexture tt = textTexture(t, px, wrap, boxPx);
  if (!tt.tex) return;
  Bounds box = t.localBox();
  float w = static_cast<float>(tt.w) / s, h = static_cast<float>(tt.h) / s;
  // The rendered lines sit at the top of the box, placed by the alignment.
  float x0 = box.xMin;
  if (t.boxWidth > 0) {
    if (t.align == Text::Align::Center) x0 += (t.boxWidth - w) / 2;
    if (t.align == Text::Align::Right) x0 += t.boxWidth - w;
  }
  float y0 = box.yMin;
  auto quadAt = [&](float dx, float dy, const Color& c, float a) {
    const float lx[4] = {x0 + dx, x0 + w + dx, x0 + w + dx, x0 + dx};
    const float ly[4] = {y0 + dy, y0 + dy, y0 + h + dy, y0 + h + dy};
    const float u[4] = {0, 1, 1, 0};
    const float vv[4] = {0, 0, 1, 1};
    int first = base();
    SDL_Color col = toColor(c, a);
    for (int i = 0; i < 4; ++i) {
      Point p = tr.apply(lx[i], ly[i]);
      vertex(p.x, p.y, col, u[i], vv[i]);
    }
    quad(tt.tex, SDL_BLENDMODE_BLEND, first);
  };
  if (t.embossed) {
    quadAt(1, 1, Color{1, 1, 1, 1}, alpha * 0.6f);
    quadAt(-1, -1, Color{0, 0, 0, 1}, alpha * 0.6f);
  }
  Color c = t.fill->kind == Paint::Kind::Solid ? t.fill->color : mix(t.fill->color, t.fill->to, 0.5f);
  quadAt(0, 0, c, alpha);
}

void Renderer::drawShape(DisplayObject& obj, const Affine& t, float alpha) {
  Bounds b = obj.localBox();
  if (b.empty) return;
  float s = box_.scale;
  std::vector<Point>& outline = outline_;
  switch (obj.kind()) {
    case DisplayObject::Kind::Rect: roundedOutline(outline, b, 0, 1); break;
    case DisplayObject::Kind::RoundedRect: {
      float r = static_cast<RoundedRect&>(obj).radius;
      int per = std::clamp(static_cast<int>(r * s / 2), 3, 16);
      roundedOutline(outline, b, r, per);
      break;
    }
    default: {
      float r = std::max(b.width(), b.height()) / 2;
      int segs = std::clamp(static_cast<int>(r * s), 16, 96);
      ellipseOutline(outline, b, segs);
      break;
    }
  }
  const int first = base();
  auto vert = [&](float lx, float ly, const Color& c) {
    Point p = t.apply(lx, ly);
    vertex(p.x, p.y, toColor(c, alpha), white_.u0, white_.v0);
    return base() - 1;
  };
  const std::size_t runsBefore = runs_.size(), idxBefore = idx_.size();
  const int countBefore = runs_.empty() ? 0 : runs_.back().count;
  // Fill: a fan from the centre.
  Color centreFill = paintAt(obj.fill, b, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  if (obj.fill->color.a > 0 || (obj.fill->kind == Paint::Kind::Gradient && obj.fill->to.a > 0)) {
    int c = vert((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, centreFill);
    int firstV = -1, prev = -1;
    for (auto& p : outline) {
      int v = vert(p.x, p.y, paintAt(obj.fill, b, p.x, p.y));
      if (prev >= 0) plain(c, prev, v);
      if (firstV < 0) firstV = v;
      prev = v;
    }
    if (firstV >= 0 && prev != firstV) plain(c, prev, firstV);
  }
  // Stroke: a band centred on the outline.
  if (obj.strokeWidth > 0 && obj.stroke->a > 0) {
    float half = obj.strokeWidth / 2;
    float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    std::size_t n = outline.size();
    const int ringFirst = base();  // outer and inner vertex of each point, in turn
    for (std::size_t i = 0; i < n; ++i) {
      // Push each point along the direction away from the centre, corrected for the
      // box's aspect so that straight edges stay straight.
      const Point& p = outline[i];
      const Point& a = outline[(i + n - 1) % n];
      const Point& c2 = outline[(i + 1) % n];
      float ex = c2.x - a.x, ey = c2.y - a.y;
      float len = std::sqrt(ex * ex + ey * ey);
      float nx = len > 0 ? ey / len : 0, ny = len > 0 ? -ex / len : 0;
      // Outward normal: point away from the centre.
      if ((p.x - cx) * nx + (p.y - cy) * ny < 0) {
        nx = -nx;
        ny = -ny;
      }
      vert(p.x + nx * half, p.y + ny * half, obj.stroke);
      vert(p.x - nx * half, p.y - ny * half, obj.stroke);
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = (i + 1) % n;
      int oi = ringFirst + static_cast<int>(2 * i), ii = oi + 1;
      int oj = ringFirst + static_cast<int>(2 * j), ij = oj + 1;
      plain(oi, oj, ij);
      plain(oi, ij, ii);
    }
  }
  // Wholly outside the window or transparent: take it back.
  if (base() > first && offscreen(first, base() - first, SDL_BLENDMODE_BLEND)) {
    verts_.resize(static_cast<std::size_t>(first));
    idx_.resize(idxBefore);
    runs_.resize(runsBefore);
    if (!runs_.empty()) runs_.back().count = countBefore;
  }
}

void Renderer::drawLine(Line& l, const Affine& t, float alpha) {
  const std::vector<Point>& points = l.points;
  if (points.size() < 2 || l.strokeWidth <= 0) return;
  SDL_Color col = toColor(l.stroke, alpha);
  if (col.a == 0) return;
  float half = l.strokeWidth / 2;
  auto vert = [&](float lx, float ly) {
    Point p = t.apply(lx, ly);
    vertex(p.x, p.y, col, white_.u0, white_.v0);
    return base() - 1;
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[i + 1];
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) continue;
    float nx = -dy / len * half, ny = dx / len * half;
    // Extend each segment by half the width so that joints close.
    float ex = dx / len * half * (i > 0 ? 1 : 0), ey = dy / len * half * (i > 0 ? 1 : 0);
    int v0 = vert(a.x - ex + nx, a.y - ey + ny);
    vert(b.x + nx, b.y + ny);
    vert(b.x - nx, b.y - ny);
    vert(a.x - ex - nx, a.y - ey - ny);
    quad(white_.tex, SDL_BLENDMODE_BLEND, v0);
  }
}

SDL_BlendMode Renderer::particleBlend(int mode) {
  if (static_cast<BlendMode>(mode) == BlendMode::Normal) return SDL_BLENDMODE_BLEND;
  if (static_cast<BlendMode>(mode) == BlendMode::Screen) {
    // Screen lightens what lies below by the source's colour; where the renderer cannot
    // compose it, additive is the nearest.
    if (!screenBlend_) {
      SDL_BlendMode screen =
          SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                     SDL_BLENDOPERATION_ADD);
      screenBlend_ = backend_->supports(screen) ? screen : SDL_BLENDMODE_ADD;
    }
    return *screenBlend_;
  }
  return SDL_BLENDMODE_ADD;
}

void Renderer::drawParticles(Emitter& e, const Affine& parent, float alpha) {
  if (e.particles.empty()) return;
  // Drawn by image and blend mode, in the order of the image's name.
  using Key = ParticleKey;
  std::vector<Key>& keys = particleKeys_;
  keys.clear();
  const bool ours = e.runtime() == &rt_;
  auto keyOf = [&](const Particle& p) -> Key {
    const ParticleType& t = *p.type;
    const std::size_t i = static_cast<std::size_t>(p.image) % t.images.size();
    // The keys the particle system gave the type's images (a type of no system's here, or of
    // another runtime's, is known by its names).
    const int image = ours && t.imageKeys.size() == t.images.size() ? t.imageKeys[i] : rt_.imageKey(t.images[i], BaseDir::Resource);
    return {image, static_cast<int>(t.blend), 0};
  };
  auto same = [](const Key& a, const Key& b) { return a.image == b.image && a.blend == b.blend; };
  auto less = [](const Key& a, const Key& b) { return std::tie(a.order, a.blend) < std::tie(b.order, b.blend); };
  for (const Particle& p : e.particles) {
    if (p.type->images.empty()) continue;
    Key k = keyOf(p);
    if (std::any_of(keys.begin(), keys.end(), [&](const Key& seen) { return same(seen, k); })) continue;
    k.order = rt_.imageOrder(k.image);
    keys.insert(std::lower_bound(keys.begin(), keys.end(), k, less), k);
  }
  for (const Key& k : keys) {
    const Slice& s = image(&rt_, k.image, rt_.imagePath(k.image), rt_.imageDir(k.image));
    if (!s.tex) continue;
    SDL_BlendMode blend = particleBlend(k.blend);
    for (const Particle& p : e.particles) {
      const ParticleType& t = *p.type;
      if (t.images.empty() || !same(keyOf(p), k)) continue;
      float a = std::clamp(p.alpha, 0.0f, 1.0f) * alpha;
      if (a <= 0 || p.scale <= 0) continue;
      float hw = t.width * p.scale * e.xScale / 2, hh = t.height * p.scale * e.yScale / 2;
      float r = p.rotation * kPi / 180, cs = std::cos(r), sn = std::sin(r);
      SDL_Color col = toColor(Color{std::clamp(p.color.r, 0.0f, 1.0f), std::clamp(p.color.g, 0.0f, 1.0f),
                                    std::clamp(p.color.b, 0.0f, 1.0f), 1},
                              a);
      const float cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
      const float u[4] = {s.u0, s.u1, s.u1, s.u0}, v[4] = {s.v0, s.v0, s.v1, s.v1};
      int first = base();
      for (int i = 0; i < 4; ++i) {
        Point q = parent.apply(p.x + cx[i] * cs - cy[i] * sn, p.y + cx[i] * sn + cy[i] * cs);
        vertex(q.x, q.y, col, u[i], v[i]);
      }
      quad(s.tex, blend, first);
    }
  }
}

}  // namespace pf
