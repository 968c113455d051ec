// Drawing kit of the asset generator: the registry that maps every image path
// to the code that draws it, colours, paths, the glossy candy finish, text in
// the bundled fonts and a seeded random source.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "manifest.h"

namespace assetgen {

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb hex(std::uint32_t rgb);
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb lighter(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
inline Rgb darker(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }
void set_rgb(cairo_t* cr, Rgb c, double alpha = 1.0);
void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);
// Makes the gradient `p` with these stops the source (the context keeps it).
void use_gradient(cairo_t* cr, cairo_pattern_t* p, std::initializer_list<std::pair<double, Rgb>> stops);

// Deterministic random numbers (splitmix64); every drawing seeds its own.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();                       // [0, 1)
  double range(double lo, double hi);     // [lo, hi)
  int pick(int lo, int hi);               // lo..hi inclusive
 private:
  std::uint64_t state_;
};
std::uint64_t seed_of(const std::string& name);

// A drawing gets the image's 1x size and the frame index; the context is
// already scaled so that one unit is one 1x pixel.
using DrawFn = std::function<void(cairo_t* cr, double w, double h, int frame)>;

class Art {
 public:
  void add(const std::string& path, DrawFn fn);
  bool has(const std::string& path) const { return draws_.count(path) != 0; }
  std::vector<std::string> paths() const;
  void set_size(const std::string& path, int w, int h, int frames);
  // Draws the image `path` (one frame of it) into the box x, y, w, h.
  void place(cairo_t* cr, const std::string& path, double x, double y, double w, double h,
             int frame = 0) const;
  // Renders the image at `scale` times its 1x size (all frames of a sheet).
  cairo_surface_t* render(const std::string& path, int scale) const;
  const ManifestEntry& entry(const std::string& path) const;

 private:
  std::map<std::string, DrawFn> draws_;
  std::map<std::string, ManifestEntry> sizes_;
};

// A board diagram of the manual (manual_pages.h): its cells, tiles and pieces, from the top
// left corner (x, y), each cell `cell` wide.
struct Board;
void draw_cells(cairo_t* cr, const Art& art, const Board& b, double x, double y, double cell);

// Each group of images registers its drawings.
void add_piece_art(Art& art);
void add_board_art(Art& art);
void add_effect_art(Art& art);
void add_menu_art(Art& art);
void add_manual_art(Art& art);

// ---- paths ----
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
               double turn = 0);
void heart_path(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double turn = 0);
void regular_polygon(cairo_t* cr, double cx, double cy, double r, int sides, double turn,
                     double corner);

// ---- finishes ----
// Fills the current path (kept) as a glossy candy surface lit from the top
// left: shadow, body gradient, rim and a highlight, within the bounds given.
struct Box {
  double x, y, w, h;
};
void glossy(cairo_t* cr, Rgb base, Box bounds, double rim = 1.0, bool shadow = true,
            double shine = 0.75);
// A soft white highlight ellipse clipped to the current path (kept).
void sheen(cairo_t* cr, Box bounds, double strength = 0.75);
// A rounded box shaded from `top` to `bottom`, outlined with `edge`.
struct Shade {
  Rgb rgb;
  double alpha;
};
void gradient_box(cairo_t* cr, Box b, double radius, Shade top, Shade bottom, Shade edge,
                  double edge_width);
// The pest's pair of eyes, `apart` from centre to centre, looking outward.
void pest_eyes(cairo_t* cr, double cx, double cy, double apart, double r);
// A radial glow of colour c fading out at radius r.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha);

// ---- text ----
enum class Face { Slab, SlabBold, Hand, Condensed, Blackletter };
// Loads the bundled fonts from the assets' fonts/ folder; call once.
void load_fonts(const std::string& fonts_dir);
void use_face(cairo_t* cr, Face face, double size);
double text_width(cairo_t* cr, const std::string& s);
// Text centred on cx with its baseline placed so that capitals centre on cy;
// drawn with an outline of `outline` units when above 0.
void centred_text(cairo_t* cr, const std::string& s, double cx, double cy, Rgb fill,
                  Rgb edge = {}, double outline = 0);
// Words wrapped into lines of at most `width`; returns the lines.
std::vector<std::string> wrap_words(cairo_t* cr, const std::string& s, double width);

}  // namespace assetgen
