#include "platform/render.h"

#include <cstdio>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/particles.h"
#include "platform/runtime.h"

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
std::vector<Point> roundedOutline(const Bounds& b, float radius, int perCorner) {
  std::vector<Point> pts;
  float r = std::min({radius, b.width() / 2, b.height() / 2});
  if (r <= 0) {
    return {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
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
  return pts;
}

std::vector<Point> ellipseOutline(const Bounds& b, int segments) {
  std::vector<Point> pts;
  float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
  float rx = b.width() / 2, ry = b.height() / 2;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return pts;
}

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
  for (auto& [k, s] : surfaces_)
    if (s) SDL_FreeSurface(s);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

SDL_Surface* ImageCache::surface(const std::string& fullPath) {
  auto it = surfaces_.find(fullPath);
  if (it != surfaces_.end()) return it->second;
  SDL_Surface* s = IMG_Load(fullPath.c_str());
  // Said once: the failure is cached with the path, and the game draws on without the image.
  if (!s) std::fprintf(stderr, "image: cannot load %s (%s)\n", fullPath.c_str(), IMG_GetError());
  if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = conv;
  }
  surfaces_[fullPath] = s;
  return s;
}

TTF_Font* ImageCache::font(const std::string& file, int pixelSize) {
  auto key = std::make_pair(file, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  // Said once per file: texts in it are drawn with nothing.
  if (!f && !file.empty() && failedFonts_.insert(file).second)
    std::fprintf(stderr, "font: cannot load %s (%s)\n", file.c_str(), TTF_GetError());
  fonts_[key] = f;
  return f;
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer(Runtime& rt, SDL_Renderer* sdl, ImageCache& cache) : rt_(rt), sdl_(sdl), cache_(cache) {}

Renderer::~Renderer() {
  for (auto& [k, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [k, t] : texts_)
    if (t.tex) SDL_DestroyTexture(t.tex);
}

void Renderer::draw(DisplayObject& root, const Letterbox& box) {
  box_ = box;
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  // Shapes and lines carry no texture: their alpha blends by the renderer's own mode.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  Affine screen{box.scale, 0, 0, box.scale, box.offsetX, box.offsetY};
  drawObject(root, screen, 1);
  // Clock texts change every second; do not keep every one of them.
  if (texts_.size() > 1500) {
    for (auto& [k, t] : texts_)
      if (t.tex) SDL_DestroyTexture(t.tex);
    texts_.clear();
  }
}

SDL_Texture* Renderer::texture(const std::string& path, BaseDir dir) {
  std::string full = rt_.resolvePath(path, dir);
  std::string chosen = full;
  if (box_.scale >= 2) {
    std::string hi = twoX(full);
    if (cache_.surface(hi)) chosen = hi;
  }
  auto it = textures_.find(chosen);
  if (it != textures_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* s = cache_.surface(chosen)) {
    tex = SDL_CreateTextureFromSurface(sdl_, s);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  textures_[chosen] = tex;
  return tex;
}

void Renderer::drawObject(DisplayObject& obj, const Affine& parent, float parentAlpha) {
  if (!obj.isVisible) return;
  float alpha = parentAlpha * obj.alpha;
  if (alpha <= 0) return;
  Affine t = parent * obj.localTransform();
  switch (obj.kind()) {
    case DisplayObject::Kind::Group: {
      auto& g = static_cast<Group&>(obj);
      // Copy: nothing changes the tree while drawing, but keep the loop plain.
      for (auto& c : g.children()) drawObject(*c, t, alpha);
      break;
    }
    case DisplayObject::Kind::Image: {
      auto& im = static_cast<Image&>(obj);
      drawImage(obj, t, alpha, texture(im.path, im.baseDir), 0, 1);
      break;
    }
    case DisplayObject::Kind::Sprite: {
      auto& sp = static_cast<Sprite&>(obj);
      int n = std::max(1, sp.sheet.numFrames);
      float f = static_cast<float>(std::clamp(sp.sheetFrame(), 1, n) - 1);
      drawImage(obj, t, alpha, texture(sp.sheet.path, sp.sheet.baseDir), f / static_cast<float>(n),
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

void Renderer::drawImage(DisplayObject& obj, const Affine& t, float alpha, SDL_Texture* tex, float u0, float u1) {
  if (!tex) return;
  Bounds b = obj.localBox();
  if (b.empty) return;
  SDL_Vertex v[4];
  const float lx[4] = {b.xMin, b.xMax, b.xMax, b.xMin};
  const float ly[4] = {b.yMin, b.yMin, b.yMax, b.yMax};
  const float u[4] = {u0, u1, u1, u0};
  const float w[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Point p = t.apply(lx[i], ly[i]);
    v[i].position = {p.x, p.y};
    v[i].color = toColor(paintAt(obj.fill, b, lx[i], ly[i]), alpha);
    v[i].tex_coord = {u[i], w[i]};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
}

Renderer::TextTexture Renderer::textTexture(const Text& t, int pixelSize, int wrapPx) {
  std::string file = rt_.fontFile(t.font);
  std::string key = file + '\x1f' + std::to_string(pixelSize) + '\x1f' + std::to_string(wrapPx) + '\x1f' +
                    std::to_string(static_cast<int>(t.align)) + '\x1f' + t.text;
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  TextTexture out;
  TTF_Font* f = cache_.font(file, pixelSize);
  if (f && !t.text.empty()) {
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    if (wrapPx > 0 || t.text.find('\n') != std::string::npos) {
      TTF_SetFontWrappedAlign(f, t.align == Text::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                 : t.align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_LEFT);
      s = TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), white, static_cast<Uint32>(std::max(0, wrapPx)));
    } else {
      s = TTF_RenderUTF8_Blended(f, t.text.c_str(), white);
    }
    if (s) {
      out.tex = SDL_CreateTextureFromSurface(sdl_, s);
      if (out.tex) SDL_SetTextureBlendMode(out.tex, SDL_BLENDMODE_BLEND);
      out.w = s->w;
      out.h = s->h;
      SDL_FreeSurface(s);
    }
  }
  texts_[key] = out;
  return out;
}

void Renderer::drawText(Text& t, const Affine& tr, float alpha) {
  float s = box_.scale;
  int px = std::max(1, static_cast<int>(std::lround(t.size * s)));
  int wrap = t.boxWidth > 0 ? static_cast<int>(std::lround(t.boxWidth * s)) : 0;
  TextTexture tt = textTexture(t, px, wrap);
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
  auto quad = [&](float dx, float dy, const Color& c, float a) {
    SDL_Vertex v[4];
    const float lx[4] = {x0 + dx, x0 + w + dx, x0 + w + dx, x0 + dx};
    const float ly[4] = {y0 + dy, y0 + dy, y0 + h + dy, y0 + h + dy};
    const float u[4] = {0, 1, 1, 0};
    const float vv[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      Point p = tr.apply(lx[i], ly[i]);
      v[i].position = {p.x, p.y};
      v[i].color = toColor(c, a);
      v[i].tex_coord = {u[i], vv[i]};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, tt.tex, v, 4, idx, 6);
  };
  if (t.embossed) {
    quad(1, 1, Color{1, 1, 1, 1}, alpha * 0.6f);
    quad(-1, -1, Color{0, 0, 0, 1}, alpha * 0.6f);
  }
  Color c = t.fill.kind == Paint::Kind::Solid ? t.fill.color : mix(t.fill.color, t.fill.to, 0.5f);
  quad(0, 0, c, alpha);
}

void Renderer::drawShape(DisplayObject& obj, const Affine& t, float alpha) {
  Bounds b = obj.localBox();
  if (b.empty) return;
  float s = box_.scale;
  std::vector<Point> outline;
  switch (obj.kind()) {
    case DisplayObject::Kind::Rect: outline = roundedOutline(b, 0, 1); break;
    case DisplayObject::Kind::RoundedRect: {
      float r = static_cast<RoundedRect&>(obj).radius;
      int per = std::clamp(static_cast<int>(r * s / 2), 3, 16);
      outline = roundedOutline(b, r, per);
      break;
    }
    default: {
      float r = std::max(b.width(), b.height()) / 2;
      int segs = std::clamp(static_cast<int>(r * s), 16, 96);
      outline = ellipseOutline(b, segs);
      break;
    }
  }
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  auto vertex = [&](float lx, float ly, const Color& c) {
    Point p = t.apply(lx, ly);
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = toColor(c, alpha);
    v.tex_coord = {0, 0};
    verts.push_back(v);
    return static_cast<int>(verts.size()) - 1;
  };
  // Fill: a fan from the centre.
  Color centreFill = paintAt(obj.fill, b, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  if (obj.fill.color.a > 0 || (obj.fill.kind == Paint::Kind::Gradient && obj.fill.to.a > 0)) {
    int c = vertex((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, centreFill);
    int first = -1, prev = -1;
    for (auto& p : outline) {
      int v = vertex(p.x, p.y, paintAt(obj.fill, b, p.x, p.y));
      if (prev >= 0) idx.insert(idx.end(), {c, prev, v});
      if (first < 0) first = v;
      prev = v;
    }
    if (first >= 0 && prev != first) idx.insert(idx.end(), {c, prev, first});
  }
  // Stroke: a band centred on the outline.
  if (obj.strokeWidth > 0 && obj.stroke.a > 0) {
    float half = obj.strokeWidth / 2;
    float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    std::size_t n = outline.size();
    std::vector<int> inner(n), outer(n);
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
      outer[i] = vertex(p.x + nx * half, p.y + ny * half, obj.stroke);
      inner[i] = vertex(p.x - nx * half, p.y - ny * half, obj.stroke);
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = (i + 1) % n;
      idx.insert(idx.end(), {outer[i], outer[j], inner[j], outer[i], inner[j], inner[i]});
    }
  }
  if (!idx.empty())
    SDL_RenderGeometry(sdl_, nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void Renderer::drawLine(Line& l, const Affine& t, float alpha) {
  if (l.points.size() < 2 || l.strokeWidth <= 0) return;
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  SDL_Color col = toColor(l.stroke, alpha);
  float half = l.strokeWidth / 2;
  auto vertex = [&](float lx, float ly) {
    Point p = t.apply(lx, ly);
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = col;
    v.tex_coord = {0, 0};
    verts.push_back(v);
    return static_cast<int>(verts.size()) - 1;
  };
  for (std::size_t i = 0; i + 1 < l.points.size(); ++i) {
    const Point& a = l.points[i];
    const Point& b = l.points[i + 1];
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) continue;
    float nx = -dy / len * half, ny = dx / len * half;
    // Extend each segment by half the width so that joints close.
    float ex = dx / len * half * (i > 0 ? 1 : 0), ey = dy / len * half * (i > 0 ? 1 : 0);
    int v0 = vertex(a.x - ex + nx, a.y - ey + ny);
    int v1 = vertex(b.x + nx, b.y + ny);
    int v2 = vertex(b.x - nx, b.y - ny);
    int v3 = vertex(a.x - ex - nx, a.y - ey - ny);
    idx.insert(idx.end(), {v0, v1, v2, v0, v2, v3});
  }
  if (!idx.empty())
    SDL_RenderGeometry(sdl_, nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void Renderer::drawParticles(Emitter& e, const Affine& parent, float alpha) {
  if (e.particles.empty()) return;
  // One batch for each image and blend mode.
  struct Batch {
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
  };
  std::map<std::pair<std::string, int>, Batch> batches;
  for (const Particle& p : e.particles) {
    const ParticleType& t = *p.type;
    if (t.images.empty()) continue;
    float a = std::clamp(p.alpha, 0.0f, 1.0f) * alpha;
    if (a <= 0 || p.scale <= 0) continue;
    const std::string& img = t.images[static_cast<std::size_t>(p.image) % t.images.size()];
    Batch& b = batches[{img, static_cast<int>(t.blend)}];
    float hw = t.width * p.scale * e.xScale / 2, hh = t.height * p.scale * e.yScale / 2;
    float r = p.rotation * kPi / 180, cs = std::cos(r), sn = std::sin(r);
    SDL_Color col = toColor(Color{std::clamp(p.color.r, 0.0f, 1.0f), std::clamp(p.color.g, 0.0f, 1.0f),
                                  std::clamp(p.color.b, 0.0f, 1.0f), 1},
                            a);
    int base = static_cast<int>(b.verts.size());
    const float cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      Point q = parent.apply(p.x + cx[i] * cs - cy[i] * sn, p.y + cx[i] * sn + cy[i] * cs);
      SDL_Vertex vx;
      vx.position = {q.x, q.y};
      vx.color = col;
      vx.tex_coord = {u[i], v[i]};
      b.verts.push_back(vx);
    }
    b.idx.insert(b.idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  for (auto& [key, b] : batches) {
    SDL_Texture* tex = texture(key.first, BaseDir::Resource);
    if (!tex) continue;
    auto mode = static_cast<BlendMode>(key.second);
    if (mode == BlendMode::Normal) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    } else {
      // Screen lightens what lies below by the source's colour; where the renderer cannot
      // compose it, additive is the nearest.
      static const SDL_BlendMode screen =
          SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                     SDL_BLENDOPERATION_ADD);
      if (mode != BlendMode::Screen || SDL_SetTextureBlendMode(tex, screen) != 0)
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
    }
    SDL_RenderGeometry(sdl_, tex, b.verts.data(), static_cast<int>(b.verts.size()), b.idx.data(),
                       static_cast<int>(b.idx.size()));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
}

}  // namespace pf
