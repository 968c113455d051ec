// What a frame is drawn with: SDL's renderer (a GPU's through OpenGL, or SDL's own software
// one), or the game's own rasterizer on the window's surface or on a surface in memory.
//
// The renderer gathers a frame into triangles and hands them here run by run; what it needs
// of a backend is this small set: textures for images, text and kept frames, a target, a
// clip, clearing and filling, triangles, reading a target back, and presenting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SDL_render.h>
#include <SDL_video.h>

namespace pf {

// An image, a text or a kept frame, as the backend holds it.
class Texture {
 public:
  virtual ~Texture() = default;
  int w = 0, h = 0;
};

class Backend {
 public:
  // How the last frame is had when the next is drawn only where it changed.
  enum class Keeping {
    Window,   // the window (or surface) keeps what was drawn on it
    Texture,  // the window's buffer is gone after presenting: a texture of its size keeps the frame
    Nothing,  // frames are drawn whole
  };
  virtual ~Backend() = default;

  // A texture of w by h pixels (its contents undefined until drawn or updated); a target
  // texture can be drawn on. nullptr when it cannot be made.
  virtual Texture* create(int w, int h, bool target) = 0;
  // A texture holding a surface's pixels.
  virtual Texture* fromSurface(SDL_Surface* s) = 0;
  // Writes RGBA32 pixels (`pitch` in bytes) into a part of a texture.
  virtual void update(Texture* t, const SDL_Rect& part, const void* rgba32, int pitch) = 0;
  virtual void destroy(Texture* t) = 0;
  // The largest texture side.
  virtual int maxTextureSize() const = 0;

  // The window's (or surface's) size in pixels; false when it has none.
  virtual bool outputSize(int& w, int& h) = 0;
  // The target drawn on: nullptr for the window.
  virtual Texture* target() const = 0;
  virtual bool setTarget(Texture* t) = 0;
  virtual void clip(const SDL_Rect* r) = 0;
  // The whole target set to a colour (the clip left out).
  virtual void clear(SDL_Color c) = 0;
  // A box inside the clip set to a colour, nothing blended.
  virtual void fill(const SDL_Rect& r, SDL_Color c) = 0;
  // Triangles in their vertex colours, textured by `t` when it is not null.
  virtual void geometry(Texture* t, SDL_BlendMode blend, const SDL_Vertex* verts, int nverts, const int* idx,
                        int count) = 0;
  // The whole target as RGBA32 pixels, row after row.
  virtual bool read(std::vector<std::uint32_t>& rgba32) = 0;
  // Whether every pixel of the target is opaque (false when it cannot be read). A backend
  // that holds its pixels answers without a copy of them.
  virtual bool opaque();
  // A texture of the target's size copied over the whole target as it is.
  virtual void copy(Texture* t) = 0;
  virtual bool supports(SDL_BlendMode m) = 0;

  virtual Keeping keeping() const = 0;
  // Shapes are drawn untextured (otherwise they share the images' runs through a white patch).
  virtual bool plainShapes() const = 0;
  // Everything asked so far is drawn (a backend may gather draws to draw them at once; the
  // vertices and pictures they name must stay as they are until then).
  virtual void finish() {}
  // The frame drawn is shown; `boxes` are where it changed (one box over all of it when it
  // was drawn whole).
  virtual void present(const std::vector<SDL_Rect>& boxes) = 0;
  // Presenting waits for the display's own refresh (so frames already come on its beat).
  virtual bool presentsInStep() const { return false; }
  // Each pixel of a triangle comes out the same on any target and under any clip, and a target
  // texture put down at its own size gives back its pixels: a part of a frame drawn ahead into
  // a texture can stand in for drawing it again.
  virtual bool drawsAlike() const { return false; }
};

// SDL's renderer (not owned). On SDL's software renderer frames are drawn whole unless
// `partialOnSoftware` (right only where nothing drawn is an image copied at another size:
// there it copies a scaled image as a rectangle whose sampling moves when the copy is clipped).
std::unique_ptr<Backend> sdlBackend(SDL_Renderer* r, bool partialOnSoftware = false);
// The game's own rasterizer on a window's surface (nullptr when the window's pixels are not
// 32 bits), or on a 32-bit surface (not owned); `smooth` filters images drawn at another size.
std::unique_ptr<Backend> windowRaster(SDL_Window* w, bool smooth);
std::unique_ptr<Backend> surfaceRaster(SDL_Surface* s, bool smooth);

}  // namespace pf
