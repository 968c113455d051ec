// The pieces: six colours that also differ in shape, each as a plain piece,
// a line piece (stripes along the line it clears, upright as drawn: the game
// turns it for a row), a wrapper, a mystery box, a bear with its bloom and a
// star; and the colour bomb, a chocolate ball unlike any colour.
#include <cmath>

#include "art.h"
#include "pieces.h"

namespace assetgen {

// Built on the first call and kept for the whole run, so the references handed out stay valid. The
// table must keep at least six entries, because draw_colour_bomb picks them by index 0 to 5.
const std::vector<PieceColour>& piece_colours() {
  static const std::vector<PieceColour> colours = {
      {'a', hex(0x1f6bff)},  // blue drop
      {'b', hex(0xffd21f)},  // yellow ball
      {'c', hex(0xff7a12)},  // orange square
      {'d', hex(0xe0202c)},  // red heart
      {'e', hex(0xb03ad9)},  // purple diamond
      {'f', hex(0x2fbf1f)},  // green triangle
  };
  return colours;
}

// An id that is not in the table gives mid grey instead of an error.
Rgb colour_of(char id) {
  for (auto& c : piece_colours())
    if (c.id == id) return c.rgb;
  return {0.5, 0.5, 0.5};
}

// Only lays down the path, dropping any earlier one; the caller fills or clips it. The reach
// differs by shape: the drop's tip lies at 1.02 r, the ball's edge at 0.93 r. 'f' has no case of
// its own and shares the default with unknown ids.
void piece_shape(cairo_t* cr, char id, double cx, double cy, double r) {
  cairo_new_path(cr);
  switch (id) {
    case 'a':  // drop: a round belly narrowing to a point on top
      // Four curves run clockwise from the tip and back. The left control points mirror the right
      // ones, so a change on one side needs its twin on the other.
      cairo_move_to(cr, cx, cy - r * 1.02);
      cairo_curve_to(cr, cx + r * 0.25, cy - r * 0.55, cx + r * 0.9, cy - r * 0.15, cx + r * 0.86, cy + r * 0.3);
      cairo_curve_to(cr, cx + r * 0.82, cy + r * 0.8, cx + r * 0.4, cy + r * 1.0, cx, cy + r * 1.0);
      cairo_curve_to(cr, cx - r * 0.4, cy + r * 1.0, cx - r * 0.82, cy + r * 0.8, cx - r * 0.86, cy + r * 0.3);
      cairo_curve_to(cr, cx - r * 0.9, cy - r * 0.15, cx - r * 0.25, cy - r * 0.55, cx, cy - r * 1.02);
      cairo_close_path(cr);
      break;
    case 'b':
      cairo_arc(cr, cx, cy, r * 0.93, 0, 2 * M_PI);
      break;
    case 'c':
      rounded_rect(cr, cx - r * 0.84, cy - r * 0.84, r * 1.68, r * 1.68, r * 0.34);
      break;
    case 'd':
      heart_path(cr, cx, cy + r * 0.03, r * 1.0);
      break;
    case 'e':
      regular_polygon(cr, cx, cy, r * 1.06, 4, 0, r * 0.14);
      break;
    default:
      // A triangle's centre lies nearer its base than its tip, hence the shift down. With the tip
      // up and before rounding, it spans from 1.03 r above cy (1.3 - 0.27) to 0.92 r below (0.65 +
      // 0.27).
      regular_polygon(cr, cx, cy + r * 0.27, r * 1.3, 3, 0, r * 0.26);
      break;
  }
}

namespace {

struct Geometry {
  double cx, cy, r;
  Box box;
};

// Centres a square on the image, sized by the shorter side. For w = 100, h = 80 and fill = 0.9, r
// is 36 and the box starts at (14, 4) with sides of 72.
Geometry fit(double w, double h, double fill) {
  double r = std::min(w, h) / 2 * fill;
  return {w / 2, h / 2, r, {w / 2 - r, h / 2 - r, 2 * r, 2 * r}};
}

void draw_plain(cairo_t* cr, char id, const Geometry& g) {
  piece_shape(cr, id, g.cx, g.cy, g.r);
  glossy(cr, colour_of(id), g.box);
  // Without this the caller's next arc would be joined by a line to the silhouette; draw_wrapper
  // adds its ring right after this call.
  cairo_new_path(cr);
}

void draw_line_piece(cairo_t* cr, char id, const Geometry& g) {
  Rgb c = colour_of(id);
  piece_shape(cr, id, g.cx, g.cy, g.r);
  glossy(cr, c, g.box);
  cairo_save(cr);
  // The clip takes the path still current after glossy, so nothing may clear it in between.
  // Clipping also uses that path up, so the rectangles below start a fresh one.
  cairo_clip(cr);
  for (int i = -1; i <= 1; ++i) {
    double x = g.cx + i * g.r * 0.55;
    // With r = 100 the stripes cover -68 to -42, -13 to 13 and 42 to 68 across, measured from the
    // centre. They are taller than the piece, and the clip trims them.
    cairo_rectangle(cr, x - g.r * 0.13, g.cy - g.r * 1.2, g.r * 0.26, g.r * 2.4);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
  cairo_fill(cr);
  cairo_restore(cr);
  // arrowheads at both ends say which way the blast runs
  set_rgb(cr, darker(c, 0.6), 0.9);
  // Drawn after the restore, so the clip no longer holds: on the square, whose edge lies at 0.84
  // r, the tips at 1.0 r stick out.
  for (int s : {-1, 1}) {
    double tip = g.cy + s * g.r * 1.0, base = g.cy + s * g.r * 0.66;
    cairo_move_to(cr, g.cx, tip);
    cairo_line_to(cr, g.cx - g.r * 0.3, base);
    cairo_line_to(cr, g.cx + g.r * 0.3, base);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  // The clip used up the first silhouette, so it is built again for a sheen that also covers the
  // stripes and arrowheads.
  piece_shape(cr, id, g.cx, g.cy, g.r);
  sheen(cr, g.box, 0.45);
  cairo_new_path(cr);
}

void draw_wrapper(cairo_t* cr, char id, const Geometry& g) {
  Rgb c = colour_of(id);
  Rgb paper = lighter(c, 0.12);
  // the twisted ends of the wrapper, left and right
  for (int s : {-1, 1}) {
    // The inner end at 0.45 r is later hidden by the sweet, drawn at 0.74 r. The outer end at 1.08
    // r still fits the image: with the fill of 0.92 it reaches 0.99 of half the shorter side.
    double x0 = g.cx + s * g.r * 0.45, x1 = g.cx + s * g.r * 1.08;
    cairo_move_to(cr, x0, g.cy - g.r * 0.12);
    cairo_line_to(cr, x1, g.cy - g.r * 0.75);
    cairo_curve_to(cr, x1 - s * g.r * 0.15, g.cy - g.r * 0.25, x1 - s * g.r * 0.15, g.cy + g.r * 0.25, x1, g.cy + g.r * 0.75);
    cairo_line_to(cr, x0, g.cy + g.r * 0.12);
    cairo_close_path(cr);
    // On the left side x1 is smaller than x0, so min and abs keep the box's corner at its left and
    // its width positive.
    glossy(cr, paper, {std::min(x0, x1), g.cy - g.r * 0.75, std::abs(x1 - x0), g.r * 1.5}, 1.2, false);
    cairo_new_path(cr);
    set_rgb(cr, darker(c, 0.4), 0.6);
    cairo_set_line_width(cr, g.r * 0.07);
    // Three creases fan out from the knot: the outer ones start 0.09 r off the middle and end 0.39
    // r off it.
    for (double k : {-0.3, 0.0, 0.3}) {
      cairo_move_to(cr, x0 + s * g.r * 0.12, g.cy + k * g.r * 0.3);
      cairo_line_to(cr, x1 - s * g.r * 0.1, g.cy + k * g.r * 1.3);
    }
    cairo_stroke(cr);
  }
  Geometry in{g.cx, g.cy, g.r * 0.74, {g.cx - g.r * 0.74, g.cy - g.r * 0.74, g.r * 1.48, g.r * 1.48}};
  draw_plain(cr, id, in);
  // the cellophane: a bright ring around the sweet
  cairo_arc(cr, g.cx, g.cy, g.r * 0.8, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  cairo_set_line_width(cr, g.r * 0.09);
  cairo_stroke(cr);
  // Cairo's angles run clockwise on screen from the right, so 1.05 to 1.45 pi is the upper left of
  // the ring, where this thicker highlight lies.
  cairo_arc(cr, g.cx, g.cy, g.r * 0.8, M_PI * 1.05, M_PI * 1.45);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_width(cr, g.r * 0.2);
  cairo_stroke(cr);
}

void draw_mystery(cairo_t* cr, char id, double w, double h) {
  Rgb c = colour_of(id);
  double s = std::min(w, h);
  Box b{s * 0.06, s * 0.1, s * 0.88, s * 0.84};
  rounded_rect(cr, b.x, b.y, b.w, b.h, s * 0.16);
  glossy(cr, c, b);
  cairo_save(cr);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_rectangle(cr, w / 2 - s * 0.08, 0, s * 0.16, h);
  // Both ribbons go into one path and are filled once; two fills at 0.85 alpha would leave a more
  // opaque patch where they cross.
  cairo_rectangle(cr, 0, h / 2 - s * 0.04, w, s * 0.16);
  cairo_fill(cr);
  cairo_restore(cr);
  // the bow on top
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  for (int sd : {-1, 1}) {
    ellipse(cr, w / 2 + sd * s * 0.14, s * 0.12, s * 0.15, s * 0.08, sd * 0.5);
    cairo_fill(cr);
  }
  use_face(cr, Face::SlabBold, s * 0.62);
  centred_text(cr, "?", w / 2, h / 2 + s * 0.06, {1, 1, 1}, darker(c, 0.6), s * 0.12);
}

void draw_bear(cairo_t* cr, char id, double w, double h) {
  Rgb c = colour_of(id);
  double s = std::min(w, h), cx = w / 2, cy = h / 2 + s * 0.05;
  for (int sd : {-1, 1}) {
    // The ears come before the head, which covers their inner edge: their centres lie 0.42 s from
    // the head's, less than the two radii together (0.38 s + 0.15 s).
    double ex = cx + sd * s * 0.3, ey = cy - s * 0.3, er = s * 0.15;
    cairo_arc(cr, ex, ey, er, 0, 2 * M_PI);
    glossy(cr, c, {ex - er, ey - er, 2 * er, 2 * er}, 1, false);
    cairo_new_path(cr);
    cairo_arc(cr, ex, ey, er * 0.55, 0, 2 * M_PI);
    set_rgb(cr, lighter(c, 0.55));
    cairo_fill(cr);
  }
  double r = s * 0.38;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  glossy(cr, c, {cx - r, cy - r, 2 * r, 2 * r});
  cairo_new_path(cr);
  ellipse(cr, cx, cy + s * 0.13, s * 0.19, s * 0.14);
  set_rgb(cr, lighter(c, 0.7));
  cairo_fill(cr);
  // This dark colour stays set for the eyes, the nose and the mouth line, until the white of the
  // eye glints replaces it.
  cairo_set_source_rgb(cr, 0.1, 0.07, 0.06);
  for (int sd : {-1, 1}) {
    cairo_arc(cr, cx + sd * s * 0.13, cy - s * 0.04, s * 0.05, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  ellipse(cr, cx, cy + s * 0.09, s * 0.07, s * 0.05);
  cairo_fill(cr);
  cairo_set_line_width(cr, s * 0.025);
  cairo_move_to(cr, cx, cy + s * 0.13);
  cairo_line_to(cr, cx, cy + s * 0.18);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  for (int sd : {-1, 1}) {
    // Both glints are shifted to the right, not mirrored, so the light seems to fall on the two
    // eyes from one side.
    cairo_arc(cr, cx + sd * s * 0.13 + s * 0.015, cy - s * 0.055, s * 0.017, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void draw_bloom(cairo_t* cr, char id, double w, double h) {
  Rgb c = colour_of(id);
  double s = std::min(w, h), cx = w / 2, cy = h / 2;
  glow(cr, cx, cy, s * 0.5, lighter(c, 0.5), 0.7);
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3;
    // Each petal is turned to lie along its spoke and spans 0.02 s to 0.42 s from the centre. The
    // disc drawn last, 0.13 s in radius, hides where the petals meet.
    ellipse(cr, cx + std::cos(a) * s * 0.22, cy + std::sin(a) * s * 0.22, s * 0.2, s * 0.13, a);
    glossy(cr, lighter(c, 0.25), {cx - s * 0.45, cy - s * 0.45, s * 0.9, s * 0.9}, 0.6, false);
    cairo_new_path(cr);
  }
  double r = s * 0.13;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  glossy(cr, hex(0xffd84a), {cx - r, cy - r, 2 * r, 2 * r}, 0.6, false);
  cairo_new_path(cr);
}

void draw_star(cairo_t* cr, char id, double w, double h) {
  double s = std::min(w, h), cx = w / 2, cy = h / 2 + s * 0.03;
  star_path(cr, cx, cy, s * 0.48, s * 0.22, 5);
  cairo_set_source_rgb(cr, 0.95, 0.72, 0.1);
  cairo_set_line_width(cr, s * 0.09);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The path is kept so that glossy can fill it. The fill covers the inner half of this 0.09 s
  // line and leaves a gold rim about 0.045 s wide outside.
  cairo_stroke_preserve(cr);
  glossy(cr, colour_of(id), {cx - s * 0.45, cy - s * 0.45, s * 0.9, s * 0.9}, 0.5, false);
  cairo_new_path(cr);
  star_path(cr, cx, cy, s * 0.48, s * 0.22, 5);
  cairo_set_source_rgb(cr, 1, 0.86, 0.3);
  cairo_set_line_width(cr, s * 0.03);
  cairo_stroke(cr);
}

void draw_colour_bomb(cairo_t* cr, double w, double h) {
  double s = std::min(w, h), cx = w / 2, cy = h / 2, r = s * 0.44;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  glossy(cr, hex(0x5a3420), {cx - r, cy - r, 2 * r, 2 * r});
  cairo_new_path(cr);
  // The seed is a fixed text and takes no frame number, so the sprinkles stay in place across the
  // pirate's frames.
  Rng rng(seed_of("colour bomb"));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, s * 0.055);
  for (int i = 0; i < 26; ++i) {
    // The square root spreads the sprinkles evenly by area: a draw of 0.25 gives half the greatest
    // distance, and that inner circle holds a quarter of the area. The order of the draws fixes
    // the pattern.
    double a = rng.range(0, 2 * M_PI), d = std::sqrt(rng.uniform()) * r * 0.8;
    double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d, t = rng.range(0, M_PI);
    set_rgb(cr, lighter(piece_colours()[i % 6].rgb, 0.2));
    cairo_move_to(cr, x - std::cos(t) * s * 0.04, y - std::sin(t) * s * 0.04);
    cairo_line_to(cr, x + std::cos(t) * s * 0.04, y + std::sin(t) * s * 0.04);
    cairo_stroke(cr);
  }
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  sheen(cr, {cx - r, cy - r, 2 * r, 2 * r}, 0.6);
  cairo_new_path(cr);
}

// The earlier screens' colour bomb: the bomb as a pirate's head, a hat over it and a patch on
// one eye, rocking from side to side over four frames; the open eye shuts on the third.
void draw_pirate(cairo_t* cr, double w, double h, int frame) {
  const double s = std::min(w, h), cx = w / 2, cy = h / 2;
  // Radians, about 8 degrees each way. The upright pose comes twice, so the fourth frame leads
  // back to the first without a jump.
  const double turns[] = {-0.14, 0, 0.14, 0};
  cairo_save(cr);
  // Moves the origin to the centre, turns, and moves it back, so that the head rocks about its
  // middle and not about the image's corner.
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, turns[frame % 4]);
  cairo_translate(cr, -cx, -cy);
  draw_colour_bomb(cr, w, h);
  // The hat: a black crown with a brim, and a white skull mark.
  const double top = cy - s * 0.46, brim = cy - s * 0.16;
  cairo_move_to(cr, cx - s * 0.42, brim);
  // A curve with both control points at `top` rises only three quarters of the way there, so the
  // crown peaks 0.385 s above the centre, not 0.46 s.
  cairo_curve_to(cr, cx - s * 0.3, top, cx + s * 0.3, top, cx + s * 0.42, brim);
  cairo_curve_to(cr, cx + s * 0.2, brim - s * 0.08, cx - s * 0.2, brim - s * 0.08, cx - s * 0.42, brim);
  cairo_close_path(cr);
  set_rgb(cr, hex(0x1b1b22));
  cairo_fill_preserve(cr);
  set_rgb(cr, hex(0xd9b44a));
  cairo_set_line_width(cr, s * 0.03);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy - s * 0.3, s * 0.055, 0, 2 * M_PI);
  set_rgb(cr, hex(0xf4f1e8));
  cairo_fill(cr);
  // The patch and its band.
  cairo_set_line_width(cr, s * 0.035);
  set_rgb(cr, hex(0x111111));
  cairo_move_to(cr, cx - s * 0.4, cy - s * 0.12);
  cairo_line_to(cr, cx + s * 0.38, cy + s * 0.12);
  // The round line ends set by draw_colour_bomb still hold here, and for the shut eye below.
  cairo_stroke(cr);
  ellipse(cr, cx - s * 0.14, cy - s * 0.02, s * 0.1, s * 0.085);
  cairo_fill(cr);
  // The open eye, shut on the third frame.
  if (frame % 4 == 2) {
    // Uses the colour and line width left over from the patch and its band.
    cairo_move_to(cr, cx + s * 0.07, cy + s * 0.0);
    cairo_line_to(cr, cx + s * 0.21, cy + s * 0.0);
    cairo_stroke(cr);
  } else {
    cairo_arc(cr, cx + s * 0.14, cy, s * 0.075, 0, 2 * M_PI);
    set_rgb(cr, hex(0xffffff));
    cairo_fill(cr);
    cairo_arc(cr, cx + s * 0.15, cy + s * 0.01, s * 0.035, 0, 2 * M_PI);
    set_rgb(cr, hex(0x111111));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace

// Registers seven images for each colour and two that have none. Suffixes follow the id directly:
// for 'b', candyb.png is the plain piece, candybb.png the bear and candybbb.png the bloom. The
// lambdas capture id by value, so each keeps its own after the loop has moved on.
void add_piece_art(Art& art) {
  for (auto& pc : piece_colours()) {
    char id = pc.id;
    std::string base = std::string("movingimg/candy") + id;
    art.add(base + ".png", [id](cairo_t* cr, double w, double h, int) { draw_plain(cr, id, fit(w, h, 0.9)); });
    art.add(base + "1.png", [id](cairo_t* cr, double w, double h, int) { draw_line_piece(cr, id, fit(w, h, 0.9)); });
    art.add(base + "2.png", [id](cairo_t* cr, double w, double h, int) { draw_wrapper(cr, id, fit(w, h, 0.92)); });
    art.add(base + "m.png", [id](cairo_t* cr, double w, double h, int) { draw_mystery(cr, id, w, h); });
    art.add(base + "b.png", [id](cairo_t* cr, double w, double h, int) { draw_bear(cr, id, w, h); });
    art.add(base + "bb.png", [id](cairo_t* cr, double w, double h, int) { draw_bloom(cr, id, w, h); });
    art.add(std::string("movingimg/egg") + id + ".png",
            [id](cairo_t* cr, double w, double h, int) { draw_star(cr, id, w, h); });
  }
  art.add("movingimg/candyz.png", [](cairo_t* cr, double w, double h, int) { draw_colour_bomb(cr, w, h); });
  art.add("movingimg/pirate.png", [](cairo_t* cr, double w, double h, int frame) { draw_pirate(cr, w, h, frame); });
}

}  // namespace assetgen
