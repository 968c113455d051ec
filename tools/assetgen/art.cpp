/*
 * Draws the game's pictures with cairo. Drawing functions are registered under a path and given a
 * size in an Art, which then renders each picture as a strip of frames or places one inside a
 * larger drawing. The shape helpers only add to the current path and leave the painting to the
 * caller; the finishes fill a path or paint shapes of their own. Text needs load_fonts once, then
 * use_face on each context before anything is measured or drawn. Random numbers come from a seeded
 * generator, so equal seeds repeat the same sequence.
 */
#include "art.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace assetgen {

// Splits 0xRRGGBB into parts from 0 to 1: 0xff8000 gives 1, 128/255 or about 0.502, and 0.
Rgb hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// A t of 0 gives a and 1 gives b. It is not clamped, so a t outside that range can leave the 0 to
// 1 range of a colour.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void set_rgb(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

// Takes over the caller's pattern: the context holds its own reference once the source is set, so
// the one passed in is released here and must not be used afterwards.
void use_gradient(cairo_t* cr, cairo_pattern_t* p, std::initializer_list<std::pair<double, Rgb>> stops) {
  for (auto& [offset, c] : stops) add_stop(p, offset, c);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// The state moves on by a fixed odd step, wrapping at 64 bits, and the shifts and multiplications
// scramble a copy of it. The output is never fed back into the state.
std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd, so the
// result can be 0 but never reaches 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

// Both ends can come up: for 2 and 5 the remainder by 4 is 0 to 3, giving 2 to 5. hi must not be
// below lo; at lo - 1 the divisor would be zero.
int Rng::pick(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }

// Turns a name into a seed that is the same on each run. Reading bytes as unsigned keeps those
// above 127 from being sign-extended, which would change the result between platforms.
std::uint64_t seed_of(const std::string& name) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// ---- registry ----

void Art::add(const std::string& path, DrawFn fn) {
  if (draws_.count(path)) throw std::logic_error("drawn twice: " + path);
  draws_[path] = std::move(fn);
}

std::vector<std::string> Art::paths() const {
  std::vector<std::string> out;
  for (auto& [p, fn] : draws_) out.push_back(p);
  return out;
}

// Unlike add, a second call for the same path replaces the earlier size. The width covers all
// frames side by side, and frames must be at least 1 because place and render divide by it.
void Art::set_size(const std::string& path, int w, int h, int frames) {
  ManifestEntry e;
  e.kind = "image";
  e.path = path;
  e.width = w;
  e.height = h;
  e.frames = frames;
  sizes_[path] = e;
}

const ManifestEntry& Art::entry(const std::string& path) const {
  auto it = sizes_.find(path);
  if (it == sizes_.end()) throw std::logic_error("no size for " + path);
  return it->second;
}

// Draws one frame into the given box. The drawing function works in the picture's own units and
// the scale fits them to the box: a 30 by 30 frame placed at 60 by 60 is drawn at twice its size.
// The clip keeps strokes and glows from spilling into the neighbouring frame, and the save and
// restore undo it all. A path with a size but no drawing throws from at().
void Art::place(cairo_t* cr, const std::string& path, double x, double y, double w, double h,
                int frame) const {
  const auto& e = entry(path);
  double fw = static_cast<double>(e.width) / e.frames, fh = e.height;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / fw, h / fh);
  cairo_rectangle(cr, 0, 0, fw, fh);
  cairo_clip(cr);
  draws_.at(path)(cr, fw, fh, frame);
  cairo_restore(cr);
}

// The caller owns the returned surface and must destroy it. A picture 120 wide with 4 frames has
// frames of 30, so frame 2 starts at 60; scale multiplies the pixels without changing those units.
cairo_surface_t* Art::render(const std::string& path, int scale) const {
  const auto& e = entry(path);
  auto* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width * scale, e.height * scale);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  double fw = static_cast<double>(e.width) / e.frames;
  for (int f = 0; f < e.frames; ++f) place(cr, path, f * fw, 0, fw, e.height, f);
  cairo_destroy(cr);
  // Finishes pending drawing, so the pixels can be read directly.
  cairo_surface_flush(s);
  return s;
}

// ---- paths ----

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side: 100 by 20 with a radius of 30 gets 10, which makes
  // round ends instead of crossing arcs.
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

// Walks twice as many corners as points, outer and inner by turns, starting straight up when turn
// is 0. Five points give ten corners, 36 degrees apart.
void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
               double turn) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    double a = turn - M_PI / 2 + i * M_PI / points;
    double r = (i % 2 == 0) ? outer : inner;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Runs from the bottom tip up the left side to the notch, then down the right. The right-hand
// curves mirror the left, so a change to one side needs the same change on the other.
void heart_path(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + r * 0.95);
  cairo_curve_to(cr, cx - r * 0.35, cy + r * 0.6, cx - r * 1.05, cy + r * 0.15, cx - r * 0.98, cy - r * 0.35);
  cairo_curve_to(cr, cx - r * 0.92, cy - r * 0.95, cx - r * 0.18, cy - r * 1.02, cx, cy - r * 0.5);
  cairo_curve_to(cr, cx + r * 0.18, cy - r * 1.02, cx + r * 0.92, cy - r * 0.95, cx + r * 0.98, cy - r * 0.35);
  cairo_curve_to(cr, cx + r * 1.05, cy + r * 0.15, cx + r * 0.35, cy + r * 0.6, cx, cy + r * 0.95);
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double turn) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, turn);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Restoring the scale before the caller strokes keeps the line equally wide all round; the path
  // already added keeps its shape.
  cairo_restore(cr);
}

void regular_polygon(cairo_t* cr, double cx, double cy, double r, int sides, double turn,
                     double corner) {
  // Corners rounded by `corner` units: each vertex becomes a small arc.
  cairo_new_sub_path(cr);
  for (int i = 0; i < sides; ++i) {
    double a = turn - M_PI / 2 + i * 2 * M_PI / sides;
    double vx = cx + r * std::cos(a), vy = cy + r * std::sin(a);
    // Pulls the arc's centre in along the corner's ray until it is exactly `corner` from both
    // sides, so the arc meets them without a kink. For a hexagon with r 10 and corner 2 the centre
    // is 10 - 2 / 0.866, about 7.69, from the middle.
    double ax = cx + (r - corner / std::cos(M_PI / sides)) * std::cos(a);
    double ay = cy + (r - corner / std::cos(M_PI / sides)) * std::sin(a);
    double a0 = a - M_PI / sides, a1 = a + M_PI / sides;
    (void)vx;
    (void)vy;
    cairo_arc(cr, ax, ay, corner, a0, a1);
  }
  cairo_close_path(cr);
}

// ---- finishes ----

void glossy(cairo_t* cr, Rgb base, Box b, double rim, bool shadow, double shine) {
  // Each fill and the sheen use up the current path, so a copy is kept, put back before each stage
  // and left in place for the caller on return.
  cairo_path_t* path = cairo_copy_path(cr);
  double s = std::min(b.w, b.h);
  if (shadow) {
    cairo_save(cr);
    // The shift must come before the copy is appended, since the copy's coordinates are read under
    // the transform of that moment.
    cairo_translate(cr, 0, s * 0.05);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  // the gradient is laid out on a unit square stretched over the bounds, so
  // wide bars shade like round pieces
  auto* body = cairo_pattern_create_radial(0.36, 0.3, 0.05, 0.5, 0.5, 0.72);
  cairo_matrix_t unit;
  // A pattern's matrix leads from drawing units to pattern units, hence the inverse scale. With
  // b.x 10 and b.w 200, x = 110 becomes (110 - 10) / 200 = 0.5. The width and height must not be
  // zero.
  cairo_matrix_init_scale(&unit, 1 / b.w, 1 / b.h);
  cairo_matrix_translate(&unit, -b.x, -b.y);
  cairo_pattern_set_matrix(body, &unit);
  add_stop(body, 0, lighter(base, 0.6));
  add_stop(body, 0.45, base);
  add_stop(body, 1, darker(base, 0.45));
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  if (rim > 0) {
    set_rgb(cr, darker(base, 0.55), 0.9);
    cairo_set_line_width(cr, s * 0.06 * rim);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  sheen(cr, b, shine);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

// Lays a tilted highlight and a sparkle over the current path, clipped to it. The path is gone
// afterwards, so a caller that still needs it has to keep a copy, as glossy does.
void sheen(cairo_t* cr, Box b, double strength) {
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_new_path(cr);
  double s = std::min(b.w, b.h);
  ellipse(cr, b.x + b.w * 0.4, b.y + b.h * 0.27, b.w * 0.3, b.h * 0.15, -0.45);
  auto* g = cairo_pattern_create_linear(0, b.y + b.h * 0.1, 0, b.y + b.h * 0.45);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, strength);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.05);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // a small sparkle toward the lower right
  cairo_arc(cr, b.x + b.w * 0.7, b.y + b.h * 0.7, s * 0.045, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, strength * 0.6);
  cairo_fill(cr);
  cairo_restore(cr);
}

void gradient_box(cairo_t* cr, Box b, double radius, Shade top, Shade bottom, Shade edge,
                  double edge_width) {
  rounded_rect(cr, b.x, b.y, b.w, b.h, radius);
  auto* g = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
  add_stop(g, 0, top.rgb, top.alpha);
  add_stop(g, 1, bottom.rgb, bottom.alpha);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  set_rgb(cr, edge.rgb, edge.alpha);
  // The line is centred on the outline, so half its width falls outside the box.
  cairo_set_line_width(cr, edge_width);
  cairo_stroke(cr);
}

void pest_eyes(cairo_t* cr, double cx, double cy, double apart, double r) {
  for (int side : {-1, 1}) {
    double ex = cx + side * apart / 2;
    cairo_arc(cr, ex, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The pupils sit a little outward and down from the middle of each eye; side mirrors the
    // shift.
    cairo_arc(cr, ex + side * r * 0.22, cy + r * 0.2, r * 0.48, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.1, 0, 0.1);
    cairo_fill(cr);
  }
}

// The last stop is fully transparent at the rim, so the disc shows no edge. The context should
// have no open path, or the arc would be joined to it by a line.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
  auto* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  add_stop(g, 0, c, alpha);
  add_stop(g, 0.4, c, alpha * 0.45);
  add_stop(g, 1, c, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// ---- text ----

namespace {
FT_Library ft_library = nullptr;
std::map<Face, cairo_font_face_t*> faces;
}  // namespace

void load_fonts(const std::string& dir) {
  if (!ft_library && FT_Init_FreeType(&ft_library)) throw std::runtime_error("freetype");
  const std::pair<Face, const char*> files[] = {
      {Face::Slab, "RobotoSlab-Regular.otf"},     {Face::SlabBold, "RobotoSlab-Bold.otf"},
      {Face::Hand, "Humor-Sans.ttf"},             {Face::Condensed, "GilliusADF-Cond.otf"},
      {Face::Blackletter, "Blankenburg_UNZ1A.ttf"}};
  for (auto& [face, file] : files) {
    FT_Face ft;
    std::string path = dir + "/" + file;
    if (FT_New_Face(ft_library, path.c_str(), 0, &ft)) throw std::runtime_error("cannot load " + path);
    // Cairo does not take over the FreeType face, which must stay open for as long as the font
    // face is in use.
    faces[face] = cairo_ft_font_face_create_for_ft_face(ft, 0);
  }
}

// Throws if load_fonts has not loaded the face. With hinting off, widths grow in proportion to the
// size, so text keeps its layout at any render scale.
void use_face(cairo_t* cr, Face face, double size) {
  cairo_set_font_face(cr, faces.at(face));
  cairo_set_font_size(cr, size);
  auto* opts = cairo_font_options_create();
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, opts);
  cairo_font_options_destroy(opts);
}

double text_width(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  // The advance, not the inked width, so spaces at the ends count.
  return ext.x_advance;
}

void centred_text(cairo_t* cr, const std::string& s, double cx, double cy, Rgb fill, Rgb edge,
                  double outline) {
  // The height of a capital H sets the baseline for any string, so letters with tails do not shift
  // the line. With capitals 14 high and cy 50 the baseline is at 57.
  cairo_text_extents_t caps;
  cairo_text_extents(cr, "H", &caps);
  double x = cx - text_width(cr, s) / 2, y = cy + caps.height / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, s.c_str());
  if (outline > 0) {
    set_rgb(cr, edge);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline goes first and the fill covers its inner half, so only half of its width shows.
    cairo_stroke_preserve(cr);
  }
  set_rgb(cr, fill);
  cairo_fill(cr);
}

// Fills each line with as many words as fit, measured in the face now set on the context. Line
// breaks and runs of spaces count as one space, and an empty text gives no lines.
std::vector<std::string> wrap_words(cairo_t* cr, const std::string& s, double width) {
  std::vector<std::string> lines;
  std::istringstream words(s);
  std::string word, line;
  while (words >> word) {
    std::string trial = line.empty() ? word : line + " " + word;
    // A word wider than the limit still gets a line to itself, uncut; without the check for an
    // empty line a blank line would be pushed before it.
    if (!line.empty() && text_width(cr, trial) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = trial;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace assetgen
