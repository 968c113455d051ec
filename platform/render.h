// Drawing the display tree with SDL2: every image, shape and line becomes triangles with
// transforms computed here; text is laid out in lines (platform/text_layout.h) and drawn with
// SDL_ttf into cached textures.
//
// A frame is first gathered into one vertex list and one index list, with a run of indices
// for each stretch of draws that share a texture and a blend mode; the images live in atlas
// pages (and shapes use a white patch of the first page), so that a screenful of images is
// a handful of geometry calls. A frame whose gathered geometry is the same as the last one
// drawn is not drawn again (the target keeps the last frame), unless `invalidate` asked for
// it (the window was exposed or resized).
//
// A frame that differs from the last is drawn again only where it differs: its triangles
// are compared with the last frame's, and the boxes of those that changed (where they were
// and where they are) are cleared and drawn over, clipped to those boxes, with the
// triangles that reach into them. The frame is kept between frames in a texture of the
// window's size that is then copied to the window, where the window does not keep it itself.
// (SDL's software renderer draws frames whole: see the constructor.)
//
// A group whose gathered geometry has stayed the same for a while and covers its box (the
// backdrop under everything else) is drawn once into a texture of that box and from then
// on drawn from it, in one quad, until anything inside it changes.
//
// Where a frame is drawn again in the same few boxes frame after frame (pieces that pulse)
// and its first triangles stay the same (all that lies under them), those triangles are drawn
// once into a picture of the area round those boxes, which from then on stands in for them
// there, until any of them changes or a box falls outside it. Only on a backend that draws
// each pixel alike on any target and under any clip (the game's own rasterizer): the frames
// stay those drawn whole.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <SDL_render.h>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/text_key.h"

typedef struct _TTF_Font TTF_Font;

namespace pf {

class Runtime;
class Emitter;

// How the 320 by 480 content area sits in a window: the largest scale that fits, centred.
struct Letterbox {
  float scale = 1;
  float offsetX = 0, offsetY = 0;
  static Letterbox fit(int windowWidth, int windowHeight, float contentWidth = 320, float contentHeight = 480);
  Point toContent(float px, float py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
};

// Decoded image files and opened fonts. A file's size stays known after its pixels have
// been released (once a renderer has uploaded them).
class ImageCache {
 public:
  ImageCache();
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  // The decoded file, or nullptr when it cannot be read (remembered). A released file is
  // decoded again.
  SDL_Surface* surface(const std::string& fullPath);
  // The file's size in pixels; nothing when it cannot be read.
  std::optional<Point> size(const std::string& fullPath);
  // Frees the decoded pixels, keeping the size.
  void release(const std::string& fullPath);
  // The font file opened at the size; nullptr when it does not open or its face draws
  // nothing (remembered, with why: fontFailure).
  TTF_Font* font(const std::string& file, int pixelSize);
  std::string fontFailure(const std::string& file, int pixelSize) const;

 private:
  struct Entry {
    SDL_Surface* surface = nullptr;
    bool readable = false;
    Point size;
  };
  Entry& load(const std::string& fullPath, bool keepPixels);
  std::map<std::string, Entry, std::less<>> files_;
  struct FontEntry {
    TTF_Font* font = nullptr;
    std::string failure;  // why there is no font
  };
  std::map<std::pair<std::string, int>, FontEntry> fonts_;
};

class Renderer {
 public:
  // Draws with SDL's renderer: on its software renderer frames are drawn whole unless
  // `partialOnSoftware` (right only where nothing drawn is an image copied at another size:
  // shapes, or images at their size).
  Renderer(Runtime& rt, SDL_Renderer* sdl, ImageCache& cache, bool partialOnSoftware = false);
  Renderer(Runtime& rt, std::unique_ptr<Backend> backend, ImageCache& cache);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  // Draws the tree under `root` into the letterbox (on black). Gives false, and leaves the
  // target as it was, when the frame would be the same as the last one drawn.
  bool draw(DisplayObject& root, const Letterbox& box);
  // The next draw draws even when nothing changed.
  void invalidate() { dirty_ = true; }
  // Geometry calls the last drawn frame made.
  int drawCalls() const { return drawCalls_; }
  // Groups the last frame drew from their cached texture.
  int cachedGroups() const { return cachedUsed_; }
  // Groups drawn again from the record of their last drawing (nothing under them changed), and
  // frames known to be the last one again without drawing any of the tree, since the start.
  long replayedGroups() const { return replayedGroups_; }
  long unchangedFrames() const { return unchangedFrames_; }
  // For tests: each group and frame that would be drawn from its record is drawn as well, and
  // compared with it; what differs is counted (a change that marked nothing).
  void checkRecords(bool on) { checkRecords_ = on; }
  long recordsWrong() const { return recordsWrong_; }
  // The first triangles of the frame that the picture under what moves stands in for (0: none).
  std::size_t underTriangles() const { return under_ ? underTris_ : 0; }
  // The area of the window that picture covers.
  SDL_Rect underArea() const { return under_ ? underArea_ : SDL_Rect{0, 0, 0, 0}; }
  // The boxes the last drawn frame drew again (one box over the whole window when it drew
  // all of it), in window pixels.
  const std::vector<SDL_Rect>& redrawn() const { return redrawn_; }
  Backend& backend() const { return *backend_; }

 private:
  // Where an image sits: its texture and its corners in texture coordinates.
  struct Slice {
    Texture* tex = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool own = false;            // a texture of its own (too large for a page)
    std::int64_t usedFrame = 0;  // the last frame that drew it
  };
  struct TextTexture {
    Texture* tex = nullptr;
    int w = 0, h = 0;
    std::int64_t usedFrame = 0;
  };
  struct Run {
    Texture* tex;
    SDL_BlendMode blend;
    int first, count;
    bool operator==(const Run&) const = default;
  };
  // A gathered triangle: where its indices start, what it is drawn with, and its box in
  // whole window pixels.
  struct Tri {
    int first;
    Texture* tex;
    SDL_BlendMode blend;
    int x0, y0, x1, y1;
  };
  // A page of the atlas. Its images stand on a skyline: each run of columns knows how far
  // down the images on it reach, and a new image goes where its bottom ends highest, so that
  // the rows no image has reached (which cost no memory) stay as many as they can.
  struct Page {
    Texture* tex = nullptr;
    int h = 0;  // its height (its width is the page size)
    struct Run {
      int x = 0, w = 0, y = 0;  // columns x to x + w are taken down to row y
    };
    std::vector<Run> sky;
    // Where an image of w by h would go (its top left corner), or false when it fits nowhere.
    bool place(int w, int h, int pageW, int& x, int& y) const;
    void take(int x, int y, int w, int h);
  };
  // A drawn text: its pixel size, wrap width, alignment and box height.
  using TextKeys = TextCacheKey<int, int, int, int>;

  // A group's cached texture and what it was made from.
  struct Cache {
    std::weak_ptr<DisplayObject> owner;  // the group (its address alone may be reused)
    std::uint64_t hash = 0;              // of the group's geometry last frame
    int steady = 0;                      // frames the geometry has stayed the same
    Texture* tex = nullptr;
    std::uint64_t texHash = 0;  // the geometry the texture holds
    int texX = 0, texY = 0, texW = 0, texH = 0;  // where it goes on the window
    int outW = 0, outH = 0;                      // the window it was made for
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // how the texture goes on the frame
    std::int64_t usedFrame = 0;
    bool refused = false;  // its texture could not be composed exactly: drawn as it is
    std::uint64_t refusedHash = 0;  // ... while its geometry stays this
    // Textures made for it and refused: a group refused again and again (a board of tiles with
    // gaps does not cover its box) waits longer before the next is tried.
    int refusals = 0;
  };
  // A group's last drawing: its vertices, its indices from its first vertex, its triangles'
  // runs in order (each a texture and blend mode other than the one before), and the
  // textures' and texts' records it marked used; valid while the group has not changed, for
  // the same placement on the same window, and while no texture or text has been let go.
  struct Record {
    std::uint64_t renderer = 0;
    std::uint64_t drawn = 0;  // the count of all renderers' frames when it was last drawn
    std::uint64_t changedAt = 0;
    std::uint64_t releases = 0;
    Affine t;
    float alpha = 1;
    int outW = 0, outH = 0;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    std::vector<Run> runs;
    std::vector<std::int64_t*> used;
  };
  // A group's records: one for each of the last two renderers that drew it (a screenshot's
  // renderer beside the window's, say).
  struct Records {
    std::array<Record, 2> of;
  };
  Record* recordOf(Group& g) const;
  bool recordFits(const Record& r, const Group& g, const Affine& t, float alpha) const;
  // Records the group's drawing in `rec` (this renderer's record), or in a new place.
  void record(Group& g, Record* rec, const Affine& t, float alpha, std::size_t v0, std::size_t i0, std::size_t r0,
              std::size_t u0);
  void replay(Record& r);
  bool sameAsRecord(const Record& r, std::size_t v0, std::size_t i0, std::size_t r0) const;
  // Marks a texture's or text's record used by this frame (and by the group being drawn).
  void markUsed(std::int64_t& usedFrame) {
    usedFrame = frame_;
    used_.push_back(&usedFrame);
  }
  void listTriangles();
  bool sameTriangle(const Tri& now, const Tri& before) const;
  void damage(const Tri& t);
  void findDamage();
  void present(bool whole, bool direct);
  bool keepFrame();
  void drawObject(DisplayObject& obj, const Affine& parent, float parentAlpha);
  void drawGroup(Group& g, const Affine& t, float alpha);
  std::uint64_t hashSince(std::size_t verts, std::size_t idx, std::size_t runs) const;
  bool buildCache(Cache& c, std::size_t verts, std::size_t idx, std::size_t runs);
  template <class F>
  void eachRunSince(std::size_t idx, std::size_t runs, F&& fn) const;
  void dropCache(Cache& c);
  // The picture under what moves: noted after each frame, made, let go.
  void noteStillHead(bool partial);
  void buildUnder(std::size_t tris, const SDL_Rect& area);
  void dropUnder();
  void letGoUnused();
  void releaseUnused();
  // Whether what the frame `usedFrame` drew last has gone undrawn for a while: for a second,
  // or for as many frames as a second's at the most.
  bool unused(std::int64_t usedFrame) const;
  void destroyRetired();
  void drawImage(DisplayObject& obj, const Affine& t, float alpha, const Slice& s, float f0, float f1);
  void drawText(Text& t, const Affine& tr, float alpha);
  void drawShape(DisplayObject& obj, const Affine& t, float alpha);
  void drawLine(Line& l, const Affine& t, float alpha);
  void drawParticles(Emitter& e, const Affine& parent, float alpha);
  // An image's picture by its runtime's key (by the path only the first time, or for an
  // object of another runtime's tree).
  const Slice& image(const Runtime* owner, int key, const std::string& path, BaseDir dir);
  const Slice& image(const std::string& path, BaseDir dir);
  Slice upload(SDL_Surface* s);
  TextTexture textTexture(const Text& t, int pixelSize, int wrapPx, int boxPx);

  // Gathering: vertices are added, then the triangles that use them (indices from `base`).
  int base() const { return static_cast<int>(verts_.size()); }
  SDL_Vertex& vertex(float x, float y, SDL_Color c, float u = 0, float v = 0);
  void triangles(Texture* tex, SDL_BlendMode blend, std::initializer_list<int> idx);
  void triangle(Texture* tex, SDL_BlendMode blend, int a, int b, int c);
  // A textured quad from four vertices just added; dropped when it changes no pixel.
  void quad(Texture* tex, SDL_BlendMode blend, int first);
  void plain(int a, int b, int c) { triangle(white_.tex, SDL_BLENDMODE_BLEND, a, b, c); }
  bool offscreen(int first, int count, SDL_BlendMode blend) const;
  SDL_BlendMode particleBlend(int mode);

  Runtime& rt_;
  std::unique_ptr<Backend> backend_;
  ImageCache& cache_;
  Letterbox box_;
  int outW_ = 0, outH_ = 0;
  int pageSize_ = 1024;
  std::vector<Page> pages_;
  Slice white_;                    // texture coordinates of a white patch (no texture on software)
  std::map<std::string, Slice, std::less<>> images_[2][2];  // [base dir][@2x]
  struct KeyedSlice {
    Slice slice;
    bool known = false;
  };
  std::vector<KeyedSlice> keyed_[2];  // [@2x], by the runtime's image key
  std::map<TextKeys::Key, TextTexture, TextKeys::Less> texts_;
  int fontsSeen_ = -1;
  std::optional<SDL_BlendMode> screenBlend_;

  std::vector<SDL_Vertex> verts_, lastVerts_;
  std::vector<int> idx_, lastIdx_;
  std::vector<Run> runs_, lastRuns_;
  std::vector<Tri> tris_, lastTris_;
  std::vector<SDL_Rect> damage_, redrawn_;
  std::size_t head_ = 0;               // the first triangles this frame shares with the last
  // The picture of the first `underTris_` triangles, drawn in `underArea_` (window pixels) of a
  // texture of the window's size, of which only that area takes memory.
  Texture* under_ = nullptr;
  std::size_t underTris_ = 0;
  SDL_Rect underArea_{0, 0, 0, 0};
  std::int64_t underUsedFrame_ = 0;  // the last frame drawn from it
  std::array<SDL_Vertex, 4> underQuad_{};
  // The last few frames drawn again in part: the first triangles each kept, and the boxes drawn.
  std::array<std::size_t, 8> stillHeads_{};
  int stillFrames_ = 0;
  SDL_Rect stillArea_{0, 0, 0, 0};
  std::vector<int> clipped_;           // the indices of one run that reach into a box
  Texture* frameTex_ = nullptr;    // the kept frame, where the window's buffer does not keep it
  bool frameKept_ = false;             // the target holds the last frame drawn
  bool lastBig_ = false;               // the last frame changed over half the window or more
  int keptW_ = 0, keptH_ = 0;          // ... at this size
  std::vector<Point> outline_;
  struct ParticleKey {
    int image;  // the runtime's key
    int blend;
    int order;  // of the image's name among all
  };
  std::vector<ParticleKey> particleKeys_;
  bool dirty_ = true;
  int drawCalls_ = 0;
  std::unordered_map<const DisplayObject*, Cache> caches_;
  int cachesLive_ = 0, cachedUsed_ = 0;
  const DisplayObject* root_ = nullptr;  // what the frame draws
  // Group textures let go this frame: the last frame's triangles may name them, so they stay
  // until it is drawn (a texture made meanwhile cannot take one's address).
  std::vector<Texture*> retired_;
  std::int64_t frame_ = 0;
  std::vector<SDL_FPoint> moved_;
  // Records: whose they are, how many times textures or texts were let go (a record made
  // before refers to none of them), the records marked used this frame in drawing order, and
  // how many groups have kept textures of their own this frame.
  std::uint64_t id_ = 0;
  std::uint64_t drawing_ = 0;  // the count of all renderers' frames at this one's frame
  std::uint64_t releases_ = 0;
  std::vector<std::int64_t*> used_;
  // When each of the last frames was drawn (the runtime's clock), by frame number: a screen at
  // rest draws few, and what it no longer shows is let go all the same. (Frames before them
  // are older than the frames counted, and what they drew last is let go by its count.)
  static constexpr std::int64_t kUnusedFrames = 60;
  static constexpr double kUnusedMs = 1000;
  std::array<double, kUnusedFrames + 1> drawnAt_{};
  double lastLetGo_ = 0;
  long textured_ = 0;
  // The last tree drawn, as it was then.
  const DisplayObject* lastRoot_ = nullptr;
  std::uint64_t lastRootChange_ = 0, lastReleases_ = 0;
  int lastOutW_ = 0, lastOutH_ = 0;
  long replayedGroups_ = 0, unchangedFrames_ = 0, recordsWrong_ = 0;
  bool checkRecords_ = false;
};

}  // namespace pf
