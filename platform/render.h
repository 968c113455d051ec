// Drawing the display tree with SDL2: every image, shape and line becomes triangles sent
// through SDL_RenderGeometry, with transforms computed here; text is rendered with SDL_ttf
// into cached textures.
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>

#include "platform/display.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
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

// Decoded image files and opened fonts, shared by every renderer of a runtime.
class ImageCache {
 public:
  ImageCache();
  ~ImageCache();
  // The decoded file, or nullptr when it cannot be read (remembered).
  SDL_Surface* surface(const std::string& fullPath);
  TTF_Font* font(const std::string& file, int pixelSize);

 private:
  std::map<std::string, SDL_Surface*> surfaces_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::set<std::string> failedFonts_;  // fonts already reported missing
};

class Renderer {
 public:
  Renderer(Runtime& rt, SDL_Renderer* sdl, ImageCache& cache);
  ~Renderer();
  // Clears to black and draws the tree under `root` into the letterbox.
  void draw(DisplayObject& root, const Letterbox& box);
  SDL_Renderer* sdl() const { return sdl_; }

 private:
  struct TextTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };
  void drawObject(DisplayObject& obj, const Affine& parent, float parentAlpha);
  void drawImage(DisplayObject& obj, const Affine& t, float alpha, SDL_Texture* tex, float u0, float u1);
  void drawText(Text& t, const Affine& tr, float alpha);
  void drawShape(DisplayObject& obj, const Affine& t, float alpha);
  void drawLine(Line& l, const Affine& t, float alpha);
  void drawParticles(Emitter& e, const Affine& parent, float alpha);
  SDL_Texture* texture(const std::string& path, BaseDir dir);
  TextTexture textTexture(const Text& t, int pixelSize, int wrapPx);

  Runtime& rt_;
  SDL_Renderer* sdl_;
  ImageCache& cache_;
  Letterbox box_;
  std::map<std::string, SDL_Texture*> textures_;
  std::map<std::string, TextTexture> texts_;
};

}  // namespace pf
