#include "platform/backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/raster.h"

namespace pf {

bool Backend::opaque() {
  // Read back for the time of the test only: a kept copy would be a whole window's worth.
  std::vector<std::uint32_t> px;
  if (!read(px)) return false;
  return std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return (p >> 24) == 0xff; });
}

namespace {

// ---------------------------------------------------------------- SDL's renderer

struct SdlTexture : Texture {
  SDL_Texture* tex = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // the mode last set on it
};

class SdlBackend : public Backend {
 public:
  SdlBackend(SDL_Renderer* r, bool partialOnSoftware) : r_(r), partial_(partialOnSoftware) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r_, &info) == 0) {
      software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
      vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      max_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : 2048,
                      info.max_texture_height > 0 ? info.max_texture_height : 2048);
    }
  }

  Texture* create(int w, int h, bool target) override {
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                                       w, h);
    return wrap(t, w, h);
  }
  Texture* fromSurface(SDL_Surface* s) override { return s ? wrap(SDL_CreateTextureFromSurface(r_, s), s->w, s->h) : nullptr; }
  void update(Texture* t, const SDL_Rect& part, const void* rgba32, int pitch) override {
    SDL_UpdateTexture(of(t), &part, rgba32, pitch);
  }
  void destroy(Texture* t) override {
    if (!t) return;
    SDL_DestroyTexture(of(t));
    delete t;
  }
  int maxTextureSize() const override { return max_; }

  bool outputSize(int& w, int& h) override { return SDL_GetRendererOutputSize(r_, &w, &h) == 0; }
  Texture* target() const override { return target_; }
  bool setTarget(Texture* t) override {
    if (SDL_SetRenderTarget(r_, t ? of(t) : nullptr) != 0) return false;
    target_ = t;
    return true;
  }
  void clip(const SDL_Rect* r) override { SDL_RenderSetClipRect(r_, r); }
  void clear(SDL_Color c) override {
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r_);
  }
  void fill(const SDL_Rect& r, SDL_Color c) override {
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r_, &r);
  }
  void geometry(Texture* t, SDL_BlendMode blend, const SDL_Vertex* verts, int nverts, const int* idx, int count) override {
    if (t) {
      setBlend(t, blend);
    } else {
      // Untextured triangles blend by the renderer's own mode.
      SDL_SetRenderDrawBlendMode(r_, blend);
    }
    SDL_RenderGeometry(r_, t ? of(t) : nullptr, verts, nverts, idx, count);
  }
  bool read(std::vector<std::uint32_t>& rgba32) override {
    int w = 0, h = 0;
    if (target_) {
      w = target_->w;
      h = target_->h;
    } else if (!outputSize(w, h)) {
      return false;
    }
    rgba32.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    return SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba32.data(), w * 4) == 0;
  }
  void copy(Texture* t) override {
    setBlend(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r_, of(t), nullptr, nullptr);
  }
  bool supports(SDL_BlendMode m) override {
    SDL_Texture* probe = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const bool ok = probe && SDL_SetTextureBlendMode(probe, m) == 0;
    if (probe) SDL_DestroyTexture(probe);
    return ok;
  }
  Keeping keeping() const override {
    if (software_) return partial_ ? Keeping::Window : Keeping::Nothing;
    return Keeping::Texture;
  }
  bool plainShapes() const override { return software_; }
  void present(const std::vector<SDL_Rect>&) override { SDL_RenderPresent(r_); }
  bool presentsInStep() const override { return vsync_; }

 private:
  static SDL_Texture* of(Texture* t) { return static_cast<SdlTexture*>(t)->tex; }
  static Texture* wrap(SDL_Texture* t, int w, int h) {
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto* out = new SdlTexture;
    out->tex = t;
    out->w = w;
    out->h = h;
    return out;
  }
  static void setBlend(Texture* t, SDL_BlendMode m) {
    auto* st = static_cast<SdlTexture*>(t);
    if (st->blend == m) return;
    SDL_SetTextureBlendMode(st->tex, m);
    st->blend = m;
  }

  SDL_Renderer* r_;
  bool partial_;
  bool software_ = false;
  bool vsync_ = false;
  int max_ = 2048;
  Texture* target_ = nullptr;
};

// ---------------------------------------------------------------- the game's rasterizer

struct RasterTexture : Texture {
  Picture pic;
};

// Threads that draw bands of a frame's rows, kept for the next frame; the thread that asks
// draws with them.
class Bands {
 public:
  explicit Bands(int helpers) {
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { work(i + 1); });
  }
  ~Bands() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    go_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int count() const { return static_cast<int>(threads_.size()) + 1; }
  // job(thread) on every thread (0: the one asking), all done on return.
  template <class F>
  void run(F& job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = &job;
      call_ = [](void* j, int thread) { (*static_cast<F*>(j))(thread); };
      pending_ = static_cast<int>(threads_.size());
      ++round_;
    }
    go_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

 private:
  void work(int thread) {
    std::uint64_t seen = 0;
    for (;;) {
      void* job = nullptr;
      void (*call)(void*, int) = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_);
        go_.wait(lock, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        job = job_;
        call = call_;
      }
      call(job, thread);
      std::lock_guard<std::mutex> lock(m_);
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable go_, done_;
  void* job_ = nullptr;  // what every thread runs this round, and how
  void (*call_)(void*, int) = nullptr;
  std::uint64_t round_ = 0;
  int pending_ = 0;
  bool quit_ = false;
};

class RasterBackend : public Backend {
 public:
  RasterBackend(SDL_Window* window, SDL_Surface* surface, PixelLayout layout, bool smooth)
      : window_(window), surface_(surface), raster_(layout), pictures_(withAlpha(layout)) {
    raster_.smooth(smooth);
    pictures_.smooth(smooth);
  }

  Texture* create(int w, int h, bool) override {
    if (w <= 0 || h <= 0) return nullptr;
    auto* t = new RasterTexture;
    t->w = w;
    t->h = h;
    t->pic.w = w;
    t->pic.h = h;
    t->pic.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    return t;
  }
  Texture* fromSurface(SDL_Surface* s) override {
    if (!s) return nullptr;
    SDL_Surface* rgba = s->format->format == SDL_PIXELFORMAT_RGBA32 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    auto* t = new RasterTexture;
    t->w = rgba->w;
    t->h = rgba->h;
    t->pic = raster_.picture(rgba->pixels, rgba->w, rgba->h, rgba->pitch);
    if (rgba != s) SDL_FreeSurface(rgba);
    return t;
  }
  void update(Texture* t, const SDL_Rect& part, const void* rgba32, int pitch) override {
    raster_.update(of(t), part.x, part.y, rgba32, part.w, part.h, pitch);
  }
  void destroy(Texture* t) override {
    finish();
    if (target_ == t) setTarget(nullptr);
    delete t;
  }
  int maxTextureSize() const override { return 4096; }

  bool outputSize(int& w, int& h) override {
    finish();
    if (!window()) return false;
    w = window_canvas_.w;
    h = window_canvas_.h;
    return true;
  }
  Texture* target() const override { return target_; }
  bool setTarget(Texture* t) override {
    finish();
    clip_ = kAll;
    if (!t && !window()) return false;
    target_ = t;
    return true;
  }
  // Draws are gathered and drawn at once when something needs them drawn (`finish`, reading,
  // another target, presenting).
  void clip(const SDL_Rect* r) override { clip_ = r ? *r : kAll; }
  void clear(SDL_Color c) override {
    clip(nullptr);
    fill(kAll, c);
  }
  void fill(const SDL_Rect& r, SDL_Color c) override {
    Command k;
    k.fill = true;
    k.clip = clip_;
    k.rect = r;
    k.color = c;
    cmds_.push_back(k);
  }
  void geometry(Texture* t, SDL_BlendMode blend, const SDL_Vertex* verts, int nverts, const int* idx, int count) override {
    Command k;
    k.clip = clip_;
    k.pic = t ? &of(t) : nullptr;
    k.blend = blend;
    k.verts = verts;
    k.nverts = nverts;
    k.first = indices_.size();
    k.count = count;
    indices_.insert(indices_.end(), idx, idx + count);
    cmds_.push_back(k);
  }
  void finish() override {
    if (cmds_.empty()) return;
    const Canvas c = canvas();
    // The work is about the area cleared for it; a small change is drawn here alone.
    const SDL_Rect all{0, 0, c.w, c.h};
    auto cleared = [&](const Command& k, SDL_Rect& r) {
      SDL_Rect in;
      return k.fill && SDL_IntersectRect(&k.rect, &k.clip, &in) && SDL_IntersectRect(&in, &all, &r);
    };
    long area = 0;
    for (const Command& k : cmds_) {
      SDL_Rect r;
      if (cleared(k, r)) area += static_cast<long>(r.w) * r.h;
    }
    // A group's texture is drawn in bands too, as a large change of the frame is: made all at
    // once, it would hold up the frame that makes it.
    if (area < kBandArea || c.h < 64) {
      draw(drawer(), c, 0, c.h);
    } else {
      if (!bands_) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        bands_ = std::make_unique<Bands>(std::clamp(cores - 1, 0, kMostHelpers));
        for (int i = 0; i < bands_->count(); ++i) {
          rasters_.push_back(raster_);
          pictureRasters_.push_back(pictures_);
        }
      }
      std::vector<Raster>& rasters = target_ ? pictureRasters_ : rasters_;
      // Bands of equal work: each row weighs the width cleared on it.
      rowWork_.assign(static_cast<std::size_t>(c.h) + 1, 0);
      for (const Command& k : cmds_) {
        SDL_Rect r;
        if (!cleared(k, r)) continue;
        for (int y = r.y; y < r.y + r.h; ++y) rowWork_[static_cast<std::size_t>(y) + 1] += r.w;
      }
      for (int y = 0; y < c.h; ++y) rowWork_[static_cast<std::size_t>(y) + 1] += rowWork_[static_cast<std::size_t>(y)];
      // More bands than threads, taken in turn by whichever thread is free: where the work
      // lies thick (a burst over a few rows) no thread is left drawing alone.
      const int n = bands_->count() * kBandsAThread;
      cuts_.assign(static_cast<std::size_t>(n) + 1, c.h);
      cuts_[0] = 0;
      for (int b = 1, y = 0; b < n; ++b) {
        const long want = area * b / n;
        while (y < c.h && rowWork_[static_cast<std::size_t>(y)] < want) ++y;
        cuts_[static_cast<std::size_t>(b)] = y;
      }
      std::atomic<int> next{0};
      auto job = [&](int thread) {
        for (int b = next++; b < n; b = next++) {
          const int y0 = cuts_[static_cast<std::size_t>(b)], y1 = cuts_[static_cast<std::size_t>(b) + 1];
          if (y1 > y0) draw(rasters[static_cast<std::size_t>(thread)], c, y0, y1);
        }
      };
      bands_->run(job);
    }
    cmds_.clear();
    indices_.clear();
  }
  bool read(std::vector<std::uint32_t>& rgba32) override {
    finish();
    const Canvas c = canvas();
    if (!c.px) return false;
    rgba32.resize(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h));
    drawer().read(c, rgba32.data());
    return true;
  }
  bool opaque() override {
    finish();
    const Canvas c = canvas();
    return c.px && drawer().opaque(c);
  }
  void copy(Texture* t) override {
    // Only kept frames are copied, and this backend keeps them on the window itself.
    (void)t;
  }
  bool supports(SDL_BlendMode m) override { return Raster::supports(m); }
  bool drawsAlike() const override { return true; }
  Keeping keeping() const override { return Keeping::Window; }
  bool plainShapes() const override { return true; }
  void present(const std::vector<SDL_Rect>& boxes) override {
    finish();
    if (!window_) return;
    if (boxes.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, boxes.data(), static_cast<int>(boxes.size()));
  }

 private:
  static Picture& of(Texture* t) { return static_cast<RasterTexture*>(t)->pic; }
  static PixelLayout withAlpha(PixelLayout l) {
    l.alpha = true;
    return l;
  }

  // A clear, a fill or a run of triangles, under the clip it was asked under.
  struct Command {
    bool fill = false;
    SDL_Rect clip{0, 0, 0, 0};
    SDL_Rect rect{0, 0, 0, 0};
    SDL_Color color{0, 0, 0, 0};
    const Picture* pic = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    const SDL_Vertex* verts = nullptr;
    int nverts = 0;
    std::size_t first = 0;
    int count = 0;
  };
  static constexpr SDL_Rect kAll{0, 0, 1 << 24, 1 << 24};  // no clip: all of the canvas
  static constexpr long kBandArea = 64 * 1024;  // a change this large is drawn in bands at once
  static constexpr int kMostHelpers = 7;
  static constexpr int kBandsAThread = 4;

  // What is drawn on now: the target texture, or the window's surface.
  Canvas canvas() { return target_ ? Raster::canvas(of(target_)) : window_canvas_; }
  // ... and what draws on it in one go.
  Raster& drawer() { return target_ ? pictures_ : raster_; }
  // The gathered draws, on the rows y0 to y1 (each pixel comes out the same under any clip).
  void draw(Raster& r, const Canvas& c, int y0, int y1) {
    r.target(c);
    const SDL_Rect band{0, y0, c.w, y1 - y0};
    for (const Command& k : cmds_) {
      SDL_Rect clip;
      if (!SDL_IntersectRect(&k.clip, &band, &clip)) continue;
      r.clip(&clip);
      if (k.fill) r.fill(&k.rect, k.color);
      else r.geometry(k.pic, k.blend, k.verts, k.nverts, indices_.data() + k.first, k.count);
    }
  }
  // The surface drawn on, found again each frame for a window (a resized window has a new one).
  bool window() {
    if (window_) surface_ = SDL_GetWindowSurface(window_);
    if (!surface_ || !surface_->pixels) {
      window_canvas_ = {};
      return false;
    }
    window_canvas_.px = static_cast<std::uint32_t*>(surface_->pixels);
    window_canvas_.w = surface_->w;
    window_canvas_.h = surface_->h;
    window_canvas_.pitch = surface_->pitch / 4;
    return true;
  }

  SDL_Window* window_;
  SDL_Surface* surface_;
  Raster raster_;    // on the window's surface
  Raster pictures_;  // on target textures, which keep their alpha whatever the window's pixels
  Canvas window_canvas_;
  Texture* target_ = nullptr;
  SDL_Rect clip_ = kAll;
  std::vector<Command> cmds_;
  std::vector<int> indices_;
  std::unique_ptr<Bands> bands_;
  std::vector<Raster> rasters_;         // one a band, on the window
  std::vector<Raster> pictureRasters_;  // ... and on target textures
  std::vector<long> rowWork_;
  std::vector<int> cuts_;
};

}  // namespace

std::unique_ptr<Backend> sdlBackend(SDL_Renderer* r, bool partialOnSoftware) {
  return r ? std::make_unique<SdlBackend>(r, partialOnSoftware) : nullptr;
}

std::unique_ptr<Backend> windowRaster(SDL_Window* w, bool smooth) {
  if (!w) return nullptr;
  // Without this SDL may open a hidden OpenGL window to judge whether a texture would be a
  // faster window surface, which loads the whole OpenGL driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (!s || s->format->BytesPerPixel != 4) return nullptr;
  std::optional<PixelLayout> layout = PixelLayout::of(s->format->format);
  if (!layout) return nullptr;
  return std::make_unique<RasterBackend>(w, s, *layout, smooth);
}

std::unique_ptr<Backend> surfaceRaster(SDL_Surface* s, bool smooth) {
  if (!s || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return nullptr;
  std::optional<PixelLayout> layout = PixelLayout::of(s->format->format);
  if (!layout) return nullptr;
  return std::make_unique<RasterBackend>(nullptr, s, *layout, smooth);
}

}  // namespace pf
