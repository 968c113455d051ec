// Particle and burst images. Those the game tints (the green and red sparks,
// the yellow-to-red dust, the dark snow on dark pulp) are kept pale so that a
// tint shows; the untinted ones carry their own colour.
#include <cmath>

#include "art.h"

namespace assetgen {

namespace {

// Entry i of `pale` colours entry i of `spots`, so both tables and the loop's 5 must change
// together. A spot holds x as a fraction of the width, y of the height and the radius of the
// shorter side.
void draw_coloured_stars(cairo_t* cr, double w, double h) {
  const Rgb pale[] = {hex(0xffffff), hex(0xfff3b0), hex(0xd8f0ff), hex(0xffd8ee), hex(0xe6ffd8)};
  const double spots[][3] = {{0.5, 0.5, 0.34}, {0.2, 0.22, 0.15}, {0.8, 0.25, 0.13},
                             {0.22, 0.8, 0.12}, {0.8, 0.78, 0.16}};
  double s = std::min(w, h);
  glow(cr, w / 2, h / 2, s * 0.5, {1, 1, 1}, 0.5);
  for (int i = 0; i < 5; ++i) {
    double x = spots[i][0] * w, y = spots[i][1] * h, r = spots[i][2] * s;
    star_path(cr, x, y, r, r * 0.45, 5, i * 0.3);
    set_rgb(cr, pale[i]);
    // Preserving the path lets the stroke below outline the same star; cairo_fill would clear it
    // and leave nothing to stroke.
    cairo_fill_preserve(cr);
    set_rgb(cr, darker(pale[i], 0.25), 0.6);
    cairo_set_line_width(cr, s * 0.015);
    cairo_stroke(cr);
  }
}

void draw_snowflake(cairo_t* cr, double w, double h) {
  double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.45;
  glow(cr, cx, cy, r, {1, 1, 1}, 0.45);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, r * 0.09);
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3, ca = std::cos(a), sa = std::sin(a);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + ca * r, cy + sa * r);
    for (double t : {0.45, 0.72}) {
      // A branch shortens the further out it starts: 0.35 r long at t = 0.45 but 0.16 r at t =
      // 0.72. t must stay below 0.95 or the length turns negative and the branch points back
      // inwards.
      double bx = cx + ca * r * t, by = cy + sa * r * t, l = r * (0.95 - t) * 0.7;
      for (int sd : {-1, 1}) {
        double b = a + sd * 0.8;
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, bx + std::cos(b) * l, by + std::sin(b) * l);
      }
    }
  }
  cairo_stroke(cr);
}

// Piles nine faint glows around the centre. A puff's offset is at most 0.18 of the shorter side
// and its radius at most 0.32, so together they reach 0.5, just the edge. The draws from `rng`
// happen in a fixed order, and adding one would shift the puffs that follow.
void draw_smoke(cairo_t* cr, double w, double h, std::uint64_t seed, double grey) {
  Rng rng(seed);
  double s = std::min(w, h);
  for (int i = 0; i < 9; ++i) {
    double a = rng.range(0, 2 * M_PI), d = rng.range(0, s * 0.18);
    double x = w / 2 + std::cos(a) * d, y = h / 2 + std::sin(a) * d, r = s * rng.range(0.22, 0.32);
    glow(cr, x, y, r, {grey, grey, grey}, 0.32);
  }
}

void draw_berry(cairo_t* cr, double w, double h) {
  double s = std::min(w, h);
  glow(cr, w / 2, h / 2, s * 0.5, {1, 1, 1}, 0.9);
  cairo_arc(cr, w / 2, h / 2, s * 0.22, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
}

// The circle stays the current path for glossy, whose box is the square around it. The path is
// cleared afterwards so that it cannot join whatever is drawn next.
void draw_ball(cairo_t* cr, double w, double h) {
  double r = std::min(w, h) * 0.45;
  cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
  glossy(cr, hex(0xff5aa8), {w / 2 - r, h / 2 - r, 2 * r, 2 * r}, 0.6, false);
  cairo_new_path(cr);
}

void draw_rays(cairo_t* cr, double w, double h) {
  double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.5;
  for (int i = 0; i < 16; ++i) {
    // Sixteen rays stand 22.5 degrees apart. Even ones have the full length and a half-angle of
    // 0.09, odd ones three quarters of the length and 0.05, so long and short rays alternate.
    double a = i * M_PI / 8, half = (i % 2) ? 0.05 : 0.09, len = (i % 2) ? 0.75 : 1.0;
    // The gradient ends at this ray's own length, so that short rays fade to nothing at their tips
    // too; that is why one is made per ray.
    auto* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r * len);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.75, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.5, 0);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r * len, a - half, a + half);
    cairo_close_path(cr);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the source, so ours is dropped here; otherwise a
    // pattern would leak per ray.
    cairo_pattern_destroy(g);
  }
  glow(cr, cx, cy, r * 0.4, {1, 1, 0.9}, 0.9);
}

// Paints four nested flames on the same base line with k = 1, 0.78, 0.56 and 0.34, from red
// outside to near white inside. The largest must come first or it would cover the others. For a
// 100 by 100 image and size 0.9, the base is at y = 85 and the outer tip at 85 - 81 = 4.
void draw_fire(cairo_t* cr, double w, double h, double lick, double size) {
  // a flame rising from the bottom; `lick` bends its tip
  double cx = w / 2, base = h * 0.85, s = std::min(w, h) * size;
  const Rgb layers[] = {hex(0xff3a10), hex(0xff9a1a), hex(0xffe860), hex(0xffffe0)};
  for (int i = 0; i < 4; ++i) {
    double k = 1.0 - i * 0.22;
    cairo_move_to(cr, cx + lick * s * 0.25 * k, base - s * 0.9 * k);
    // The first curve runs from the tip down the right side to the base centre, the second back up
    // the left side. Both use the same tip, and its sideways shift shrinks with k, so the inner
    // flames lean in proportion.
    cairo_curve_to(cr, cx + s * 0.35 * k, base - s * 0.45 * k, cx + s * 0.38 * k, base, cx, base);
    cairo_curve_to(cr, cx - s * 0.38 * k, base, cx - s * 0.35 * k, base - s * 0.45 * k,
                   cx + lick * s * 0.25 * k, base - s * 0.9 * k);
    cairo_close_path(cr);
    set_rgb(cr, layers[i], 0.9);
    cairo_fill(cr);
  }
}

void draw_fireball(cairo_t* cr, double w, double h) {
  double s = std::min(w, h);
  glow(cr, w / 2, h / 2, s * 0.5, hex(0xff7a10), 0.8);
  cairo_save(cr);
  // Moving the centre to the origin, turning and moving back rotates the flame about the middle of
  // the image, while draw_fire keeps using plain image coordinates. The tip ends up pointing to
  // the upper left.
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, -M_PI / 4);
  cairo_translate(cr, -w / 2, -h / 2);
  draw_fire(cr, w, h, 0, 1.0);
  cairo_restore(cr);
  // Painted after the restore, so 0.55 is measured on the unturned image: a little to the lower
  // right, towards the base of the flame.
  glow(cr, w * 0.55, h * 0.55, s * 0.22, {1, 1, 0.85}, 1);
}

// Draws a feather centred on (x, y), turned by `turn` radians. The shape is built around the
// origin, and the save and restore keep one feather's turn from affecting the next. The shaft runs
// to 0.6 len, which is 0.1 len beyond the vane.
void feather(cairo_t* cr, double x, double y, double len, double turn, Rgb c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, turn);
  cairo_move_to(cr, 0, -len / 2);
  cairo_curve_to(cr, len * 0.22, -len * 0.2, len * 0.2, len * 0.25, 0, len / 2);
  cairo_curve_to(cr, -len * 0.2, len * 0.25, -len * 0.22, -len * 0.2, 0, -len / 2);
  cairo_close_path(cr);
  glossy(cr, c, {-len * 0.22, -len / 2, len * 0.44, len}, 0.6, false);
  cairo_new_path(cr);
  set_rgb(cr, darker(c, 0.4));
  cairo_set_line_width(cr, len * 0.025);
  cairo_move_to(cr, 0, -len / 2);
  cairo_line_to(cr, 0, len * 0.6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// Registers a drawer under each path; the pixel size arrives as w and h when a drawer is called. A
// path added here needs a manifest line as well, since main counts a drawn but unlisted path as a
// problem.
void add_effect_art(Art& art) {
  art.add("effects/colored_stars.png", [](cairo_t* cr, double w, double h, int) { draw_coloured_stars(cr, w, h); });
  art.add("effects/snow.png", [](cairo_t* cr, double w, double h, int) { draw_snowflake(cr, w, h); });
  art.add("effects/smoke.png", [](cairo_t* cr, double w, double h, int) { draw_smoke(cr, w, h, seed_of("smoke"), 0.92); });
  art.add("effects/smoke4.png", [](cairo_t* cr, double w, double h, int) { draw_smoke(cr, w, h, seed_of("smoke4"), 0.6); });
  art.add("effects/berry.png", [](cairo_t* cr, double w, double h, int) { draw_berry(cr, w, h); });
  art.add("effects/ball.png", [](cairo_t* cr, double w, double h, int) { draw_ball(cr, w, h); });
  art.add("effects/rays.png", [](cairo_t* cr, double w, double h, int) { draw_rays(cr, w, h); });
  art.add("effects/fireball3.png", [](cairo_t* cr, double w, double h, int) { draw_fireball(cr, w, h); });
  art.add("effects/feathers.png", [](cairo_t* cr, double w, double h, int) {
    feather(cr, w * 0.38, h * 0.45, h * 0.6, -0.5, hex(0xf3dfb8));
    feather(cr, w * 0.62, h * 0.5, h * 0.55, 0.6, hex(0xb07a40));
    feather(cr, w * 0.5, h * 0.62, h * 0.45, 0.1, hex(0x8a5a2b));
  });
  const double licks[] = {-0.6, -0.2, 0.3, 0.7};
  // `licks` is local to this function, so each drawer copies its own value and index. The files
  // are numbered from 1, and the size alternates between 0.85 and 0.9.
  for (int i = 0; i < 4; ++i)
    art.add("effects/flame" + std::to_string(i + 1) + ".png", [lick = licks[i], i](cairo_t* cr, double w, double h, int) {
      draw_fire(cr, w, h, lick, 0.85 + 0.05 * (i % 2));
    });
  art.add("effects/flame_sparks.png", [](cairo_t* cr, double w, double h, int) {
    glow(cr, w / 2, h / 2, std::min(w, h) * 0.5, hex(0xffc040), 1);
    star_path(cr, w / 2, h / 2, w * 0.4, w * 0.1, 4);
    cairo_set_source_rgb(cr, 1, 1, 0.85);
    cairo_fill(cr);
  });
}

}  // namespace assetgen
