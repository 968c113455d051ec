// The title backdrop, buttons, panels, boxes, toggles and bars, and the
// promotion tile's frame, close button and ribbons: one family of round
// glossy buttons with white symbols and cream panels with candy-pink rims.
#include <cmath>

#include "art.h"
#include "manual_pages.h"
#include "pieces.h"

namespace assetgen {

namespace {

// Several pictures share these four colours: pink, for one, is the rim of two panels, the caption
// banner, the promotion frame and the logo's badge, so changing a value here shifts all of them
// together.
const Rgb pink = hex(0xe8408a), cream = hex(0xfff6e8), plum = hex(0x5b2166), gold = hex(0xf2b51d);

// ---- symbols, white, drawn in a box of side s centred on (cx, cy) ----

using Symbol = void (*)(cairo_t*, double cx, double cy, double s);

// The symbol fills with whatever source the caller has set. round_button relies on that, since it
// calls one symbol twice, first in a dark tone for the shadow and then in white.
void sym_play(cairo_t* cr, double cx, double cy, double s) {
  regular_polygon(cr, cx + s * 0.06, cy, s * 0.34, 3, M_PI / 2, s * 0.06);
  cairo_fill(cr);
}

// dir is 1 or -1 and multiplies only the x offsets, so the same seven points give an arrow and its
// mirror image. With s = 100 and dir = -1 the tip lies 36 units left of cx and the shaft ends 32
// units right of it.
void arrow(cairo_t* cr, double cx, double cy, double s, int dir) {
  cairo_move_to(cr, cx + dir * s * 0.36, cy);
  cairo_line_to(cr, cx + dir * s * 0.02, cy - s * 0.32);
  cairo_line_to(cr, cx + dir * s * 0.02, cy - s * 0.13);
  cairo_line_to(cr, cx - dir * s * 0.32, cy - s * 0.13);
  cairo_line_to(cr, cx - dir * s * 0.32, cy + s * 0.13);
  cairo_line_to(cr, cx + dir * s * 0.02, cy + s * 0.13);
  cairo_line_to(cr, cx + dir * s * 0.02, cy + s * 0.32);
  cairo_close_path(cr);
  cairo_fill(cr);
}
void sym_right(cairo_t* cr, double cx, double cy, double s) { arrow(cr, cx, cy, s, 1); }
void sym_left(cairo_t* cr, double cx, double cy, double s) { arrow(cr, cx, cy, s, -1); }

void sym_next(cairo_t* cr, double cx, double cy, double s) {
  for (double dx : {-0.14, 0.14}) {
    regular_polygon(cr, cx + dx * s, cy, s * 0.24, 3, M_PI / 2, s * 0.04);
    cairo_fill(cr);
  }
}

// The toothed outline and the hub circle go into one path, and the even-odd rule turns the hub
// into a hole through which the button's face shows.
void sym_gear(cairo_t* cr, double cx, double cy, double s) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Any path left over from earlier would take part in the even-odd fill and punch holes of its
  // own, so the symbol starts from an empty one.
  cairo_new_path(cr);
  const int teeth = 8;
  // Four points make one tooth and its gap, 11.25 degrees apart. Points 0 and 1 lie on the outer
  // radius, 2 and 3 on the inner one, and point 4 starts the next tooth.
  for (int i = 0; i < teeth * 4; ++i) {
    double a = i * 2 * M_PI / (teeth * 4);
    double r = (i % 4 < 2) ? s * 0.37 : s * 0.28;
    cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
  }
  cairo_close_path(cr);
  // After a close the current point is the outline's start, and cairo_arc would draw a line from
  // there to the hub. The new sub-path prevents that.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, s * 0.12, 0, 2 * M_PI);
  cairo_fill(cr);
  // The fill rule is part of the context's state, so it is set back here for the fills that
  // follow, which count on the winding rule.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Squares of 0.19 s stand at a pitch of 0.22 s, which leaves gaps of 0.03 s. The added 0.015 s is
// half a gap and centres the block: it runs from -0.315 s to 0.315 s around cx and cy.
void sym_grid(cairo_t* cr, double cx, double cy, double s) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rounded_rect(cr, cx + (i - 1.5) * s * 0.22 + s * 0.015, cy + (j - 1.5) * s * 0.22 + s * 0.015, s * 0.19, s * 0.19, s * 0.04);
  cairo_fill(cr);
}

void sym_restart(cairo_t* cr, double cx, double cy, double s) {
  cairo_set_line_width(cr, s * 0.11);
  // The arc covers 1.8 pi, or 324 degrees, and leaves a gap of 36 degrees near the top. An arc
  // joins itself to an existing current point by a line, so the path has to be empty on entry;
  // round_button sees to that.
  cairo_arc(cr, cx, cy, s * 0.26, -M_PI * 0.35, M_PI * 1.45);
  cairo_stroke(cr);
  // The arrowhead sits where the arc starts: x and y repeat the arc's radius and start angle, so a
  // change to either above has to be made here too.
  double a = -M_PI * 0.35, x = cx + std::cos(a) * s * 0.26, y = cy + std::sin(a) * s * 0.26;
  cairo_move_to(cr, x + s * 0.17, y - s * 0.02);
  cairo_line_to(cr, x - s * 0.05, y - s * 0.16);
  cairo_line_to(cr, x - s * 0.02, y + s * 0.12);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// One outline draws roof, walls and door. The door is a notch, 0.14 s wide, that the outline walks
// around from the bottom edge, so the button's colour shows through it.
void sym_home(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx, cy - s * 0.34);
  cairo_line_to(cr, cx + s * 0.36, cy - s * 0.02);
  cairo_line_to(cr, cx + s * 0.25, cy - s * 0.02);
  cairo_line_to(cr, cx + s * 0.25, cy + s * 0.3);
  cairo_line_to(cr, cx + s * 0.07, cy + s * 0.3);
  cairo_line_to(cr, cx + s * 0.07, cy + s * 0.1);
  cairo_line_to(cr, cx - s * 0.07, cy + s * 0.1);
  cairo_line_to(cr, cx - s * 0.07, cy + s * 0.3);
  cairo_line_to(cr, cx - s * 0.25, cy + s * 0.3);
  cairo_line_to(cr, cx - s * 0.25, cy - s * 0.02);
  cairo_line_to(cr, cx - s * 0.36, cy - s * 0.02);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void sym_cross(cairo_t* cr, double cx, double cy, double s) {
  cairo_set_line_width(cr, s * 0.14);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // sd flips the slope: -1 gives the diagonal that rises to the right, 1 the one that falls. Both
  // lines are in one path and are stroked together.
  for (int sd : {-1, 1}) {
    cairo_move_to(cr, cx - s * 0.22, cy - sd * s * 0.22);
    cairo_line_to(cr, cx + s * 0.22, cy + sd * s * 0.22);
  }
  cairo_stroke(cr);
}

void speaker_body(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx - s * 0.34, cy - s * 0.1);
  cairo_line_to(cr, cx - s * 0.2, cy - s * 0.1);
  cairo_line_to(cr, cx - s * 0.02, cy - s * 0.28);
  cairo_line_to(cr, cx - s * 0.02, cy + s * 0.28);
  cairo_line_to(cr, cx - s * 0.2, cy + s * 0.1);
  cairo_line_to(cr, cx - s * 0.34, cy + s * 0.1);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void sym_speaker_on(cairo_t* cr, double cx, double cy, double s) {
  speaker_body(cr, cx, cy, s);
  cairo_set_line_width(cr, s * 0.07);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each wave is stroked before the next begins, because a second arc in the same path would be
  // tied to the end of the first by a line. The angles of 0.8 either way open the waves about 46
  // degrees above and below the horizontal.
  for (double r : {0.14, 0.26}) {
    cairo_arc(cr, cx + s * 0.02, cy, s * r, -0.8, 0.8);
    cairo_stroke(cr);
  }
}

void sym_speaker_off(cairo_t* cr, double cx, double cy, double s) {
  speaker_body(cr, cx, cy, s);
  cairo_set_line_width(cr, s * 0.07);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int sd : {-1, 1}) {
    cairo_move_to(cr, cx + s * 0.1, cy - sd * s * 0.12);
    cairo_line_to(cr, cx + s * 0.32, cy + sd * s * 0.12);
  }
  cairo_stroke(cr);
}

void bulb(cairo_t* cr, double cx, double cy, double s, bool lit) {
  if (lit) glow(cr, cx, cy - s * 0.08, s * 0.45, hex(0xfff6a0), 0.9);
  // The glass runs clockwise over the top from 144 to 396 degrees, which leaves it open at the
  // bottom. The two lines and the close then draw the neck, 0.18 s wide at its foot.
  cairo_arc(cr, cx, cy - s * 0.08, s * 0.2, M_PI * 0.8, M_PI * 2.2);
  cairo_line_to(cr, cx + s * 0.09, cy + s * 0.16);
  cairo_line_to(cr, cx - s * 0.09, cy + s * 0.16);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  rounded_rect(cr, cx - s * 0.09, cy + s * 0.19, s * 0.18, s * 0.06, s * 0.02);
  rounded_rect(cr, cx - s * 0.07, cy + s * 0.27, s * 0.14, s * 0.05, s * 0.02);
  cairo_fill(cr);
  if (lit) {
    cairo_set_line_width(cr, s * 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Five rays fan out around straight up, 0.6 radians apart, so the outer two lean about 69
    // degrees to either side. They start 0.28 s from the centre of the glass, whose radius is 0.2
    // s, and so stand clear of it.
    for (int i = -2; i <= 2; ++i) {
      double a = -M_PI / 2 + i * 0.6;
      cairo_move_to(cr, cx + std::cos(a) * s * 0.28, cy - s * 0.08 + std::sin(a) * s * 0.28);
      cairo_line_to(cr, cx + std::cos(a) * s * 0.38, cy - s * 0.08 + std::sin(a) * s * 0.38);
    }
    cairo_stroke(cr);
  }
}
void sym_light_on(cairo_t* cr, double cx, double cy, double s) { bulb(cr, cx, cy, s, true); }
void sym_light_off(cairo_t* cr, double cx, double cy, double s) { bulb(cr, cx, cy, s, false); }

// The cuff is a separate shape that ends at -0.19 s, while the hand begins at -0.15 s. The gap of
// 0.04 s between them keeps the two apart at small sizes.
void sym_thumb(cairo_t* cr, double cx, double cy, double s) {
  rounded_rect(cr, cx - s * 0.32, cy - s * 0.04, s * 0.13, s * 0.34, s * 0.03);
  cairo_fill(cr);
  cairo_move_to(cr, cx - s * 0.15, cy - s * 0.04);
  cairo_line_to(cr, cx - s * 0.02, cy - s * 0.2);
  cairo_line_to(cr, cx - s * 0.02, cy - s * 0.34);
  cairo_curve_to(cr, cx + s * 0.1, cy - s * 0.36, cx + s * 0.1, cy - s * 0.2, cx + s * 0.06, cy - s * 0.1);
  cairo_line_to(cr, cx + s * 0.28, cy - s * 0.1);
  cairo_curve_to(cr, cx + s * 0.36, cy - s * 0.1, cx + s * 0.36, cy + s * 0.02, cx + s * 0.3, cy + s * 0.04);
  cairo_curve_to(cr, cx + s * 0.34, cy + s * 0.1, cx + s * 0.32, cy + s * 0.16, cx + s * 0.26, cy + s * 0.18);
  cairo_curve_to(cr, cx + s * 0.3, cy + s * 0.26, cx + s * 0.24, cy + s * 0.3, cx + s * 0.18, cy + s * 0.3);
  cairo_line_to(cr, cx - s * 0.15, cy + s * 0.3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void sym_bird(cairo_t* cr, double cx, double cy, double s) {
  // a round little songbird of our own, facing right
  cairo_arc(cr, cx - s * 0.02, cy + s * 0.04, s * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, cx + s * 0.16, cy - s * 0.14, s * 0.12, 0, 2 * M_PI);
  cairo_fill(cr);
  // Beak and tail are left open on purpose of brevity: cairo_fill closes an open sub-path by
  // itself, so three points are enough for a triangle.
  cairo_move_to(cr, cx + s * 0.26, cy - s * 0.18);
  cairo_line_to(cr, cx + s * 0.4, cy - s * 0.12);
  cairo_line_to(cr, cx + s * 0.26, cy - s * 0.08);
  cairo_fill(cr);
  cairo_move_to(cr, cx - s * 0.2, cy + s * 0.02);
  cairo_line_to(cr, cx - s * 0.42, cy - s * 0.12);
  cairo_line_to(cr, cx - s * 0.3, cy + s * 0.16);
  cairo_fill(cr);
}

// ---- the button family ----

void round_button(cairo_t* cr, double w, double h, Rgb base, Symbol sym) {
  // The smaller side sets the scale, so the button stays a circle, centred, in an image that is
  // not square. At 100 by 100 the rim's radius is 46, the coloured face's about 40.5, and the
  // symbol's box is 80 wide.
  double s = std::min(w, h), cx = w / 2, cy = h / 2, r = s * 0.46;
  // The shadow is the rim's own disc moved down by 2 percent. It reaches 0.48 s below the centre,
  // which still fits in the half side of 0.5 s.
  cairo_arc(cr, cx, cy + s * 0.02, r, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set_rgb(cr, hex(0xfff2c0));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r * 0.88, 0, 2 * M_PI);
  glossy(cr, base, {cx - r * 0.88, cy - r * 0.88, r * 1.76, r * 1.76}, 0.6, false);
  cairo_new_path(cr);
  // The first pass of the symbol is its shadow, shifted right and down. The save and restore undo
  // the shift and also any line width or cap that the symbol set.
  cairo_save(cr);
  cairo_translate(cr, s * 0.015, s * 0.025);
  set_rgb(cr, darker(base, 0.6), 0.6);
  sym(cr, cx, cy, s * 0.8);
  cairo_restore(cr);
  // The current path is not covered by cairo_save and cairo_restore, so it is cleared by hand
  // before the second pass.
  cairo_new_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  sym(cr, cx, cy, s * 0.8);
  cairo_new_path(cr);
  // The face's circle is laid down once more for the sheen, which comes last so that it passes
  // over the white symbol as well as the face.
  cairo_arc(cr, cx, cy, r * 0.88, 0, 2 * M_PI);
  sheen(cr, {cx - r * 0.88, cy - r * 0.88, r * 1.76, r * 1.76}, 0.45);
  cairo_new_path(cr);
}

// The lambda holds copies of the colour and the symbol, because references to these parameters
// would dangle once button has returned. The int that every drawing function receives is not used
// here.
DrawFn button(Rgb base, Symbol sym) {
  return [base, sym](cairo_t* cr, double w, double h, int) { round_button(cr, w, h, base, sym); };
}

// ---- panels and bars ----

void panel(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, Rgb rim, double radius) {
  // The margin and the rim grow with the panel but have a floor, so that small panels keep both.
  // For 200 by 100 the margin m is 4, and b is 4 + max(3, 2.5) = 7, which leaves a rim 3 wide.
  double m = std::min(w, h) * 0.02 + 2;
  rounded_rect(cr, m, m + 2, w - 2 * m, h - 2 * m - 1, radius);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  cairo_fill(cr);
  rounded_rect(cr, m, m, w - 2 * m, h - 2 * m - 2, radius);
  set_rgb(cr, rim);
  cairo_fill(cr);
  double b = m + std::max(3.0, std::min(w, h) * 0.025);
  rounded_rect(cr, b, b, w - 2 * b, h - 2 * b - 2, radius * 0.8);
  auto* g = cairo_pattern_create_linear(0, b, 0, h - b);
  add_stop(g, 0, top);
  add_stop(g, 1, bottom);
  cairo_set_source(cr, g);
  // The path is kept because the thin light line below is stroked along the same inner edge.
  cairo_fill_preserve(cr);
  // The context holds its own reference to a pattern set as its source, so dropping this one at
  // once frees nothing that is still in use.
  cairo_pattern_destroy(g);
  set_rgb(cr, lighter(rim, 0.6));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // a gloss band across the rim's top
  rounded_rect(cr, m + 2, m + 1, w - 2 * m - 4, std::min(h * 0.3, 40.0), radius);
  // The white fades to nothing over the band's own height, so the band shows no hard lower edge.
  // That needs the same min(h * 0.3, 40) in both places.
  auto* s = cairo_pattern_create_linear(0, m, 0, m + std::min(h * 0.3, 40.0));
  cairo_pattern_add_color_stop_rgba(s, 0, 1, 1, 1, 0.5);
  cairo_pattern_add_color_stop_rgba(s, 1, 1, 1, 1, 0);
  cairo_set_source(cr, s);
  cairo_fill(cr);
  cairo_pattern_destroy(s);
}

DrawFn panel_art(Rgb top, Rgb bottom, Rgb rim, double radius) {
  return [=](cairo_t* cr, double w, double h, int) { panel(cr, w, h, top, bottom, rim, radius); };
}

// A corner radius of about half the height turns the ends of the groove into half circles.
void draw_indent(cairo_t* cr, double w, double h) {
  gradient_box(cr, {0.5, 0.5, w - 1, h - 1}, h / 2, {{0.08, 0.02, 0.12}, 0.55},
               {{0.3, 0.12, 0.38}, 0.9}, {{1, 1, 1}, 0.5}, 1);
}

void draw_hudbox(cairo_t* cr, double w, double h) {
  // frosted glass, light enough for the yellow tint of a met objective
  gradient_box(cr, {1, 1, w - 2, h - 2}, 6, {{1, 1, 1}, 0.5}, {{1, 1, 1}, 0.22}, {{1, 1, 1}, 0.9}, 1.2);
}

void draw_bonus_panel(cairo_t* cr, double w, double h) {
  // white: the completion tally tints each row its own colour
  gradient_box(cr, {1, 1, w - 2, h - 2}, h / 2, {{1, 1, 1}, 1}, {{0.78, 0.78, 0.8}, 1},
               {{0.5, 0.5, 0.55}, 1}, 1);
  rounded_rect(cr, 4, 2.5, w - 8, h * 0.38, h * 0.2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  cairo_fill(cr);
}

void draw_drop_bar(cairo_t* cr, double w, double h) {
  // the caption banner: a ribbon with folded tails
  Rgb c = pink;
  // The tails are drawn before the banner, which then covers their inner ends: they reach 26 units
  // in from each side, while the banner begins at 16.
  for (int sd : {-1, 1}) {
    double x0 = sd < 0 ? 0 : w, x1 = sd < 0 ? 26 : w - 26;
    cairo_move_to(cr, x0, h * 0.3);
    cairo_line_to(cr, x1, h * 0.3);
    cairo_line_to(cr, x1, h * 0.95);
    cairo_line_to(cr, x0, h * 0.95);
    // Subtracting sd * 10 moves the point inwards on both sides: to x = 10 on the left, where sd
    // is -1, and to w - 10 on the right.
    cairo_line_to(cr, x0 - sd * 10, h * 0.62);  // the notch
    cairo_close_path(cr);
    set_rgb(cr, darker(c, 0.35));
    cairo_fill(cr);
  }
  rounded_rect(cr, 16, 2, w - 32, h * 0.78, 6);
  glossy(cr, c, {16, 2, w - 32, h * 0.78}, 0.5, false);
  cairo_new_path(cr);
  // The stitching runs 3 units inside the banner's top and bottom edges and 4 inside its ends.
  rounded_rect(cr, 20, 5, w - 40, h * 0.78 - 6, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, (const double[]){3, 2}, 2, 0);
  cairo_stroke(cr);
  // The dash pattern stays with the context until it is changed, so it is switched off for later
  // strokes.
  cairo_set_dash(cr, nullptr, 0, 0);
}

void draw_check(cairo_t* cr, double w, double h) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The same tick is stroked twice, a wide dark line and then a narrower bright one on top, which
  // leaves a dark border of 0.07 h on each side. cairo_stroke uses up the path, so each pass
  // builds it again.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_move_to(cr, w * 0.12, h * 0.55);
    cairo_line_to(cr, w * 0.4, h * 0.85);
    cairo_line_to(cr, w * 0.9, h * 0.15);
    // The comma makes both calls a single statement under the if. With a semicolon in its place
    // the else below would no longer belong to any if.
    if (pass == 0) cairo_set_source_rgb(cr, 0.05, 0.3, 0.05), cairo_set_line_width(cr, h * 0.32);
    else cairo_set_source_rgb(cr, 0.35, 0.9, 0.25), cairo_set_line_width(cr, h * 0.18);
    cairo_stroke(cr);
  }
}

void level_tile(cairo_t* cr, double w, double h, bool open) {
  Rgb c = open ? hex(0xff5fa2) : hex(0x8a8494);
  rounded_rect(cr, 2, 2, w - 4, h - 4, w * 0.2);
  glossy(cr, c, {2, 2, w - 4, h - 4}, 0.8, true, 0.35);
  cairo_new_path(cr);

  rounded_rect(cr, 6, 6, w - 12, h - 12, w * 0.14);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // An open tile ends with its face and inner line; what follows draws the padlock of a locked
  // one.
  if (open) return;
  double cx = w / 2, cy = h / 2 + 3, s = w;  // padlock
  cairo_set_line_width(cr, s * 0.07);
  cairo_set_source_rgb(cr, 0.86, 0.86, 0.9);
  // The half circle runs from the left over the top to the right and is carried on down the right
  // leg. The left leg is a separate line, since the arc has to begin at its upper end.
  cairo_arc(cr, cx, cy - s * 0.08, s * 0.13, M_PI, 2 * M_PI);
  cairo_line_to(cr, cx + s * 0.13, cy);
  cairo_move_to(cr, cx - s * 0.13, cy);
  cairo_line_to(cr, cx - s * 0.13, cy - s * 0.08);
  cairo_stroke(cr);
  // The lock's body is drawn after the shackle and starts 0.02 s above cy, where the two legs end,
  // so it hides their cut ends.
  rounded_rect(cr, cx - s * 0.2, cy - s * 0.02, s * 0.4, s * 0.28, s * 0.05);
  glossy(cr, gold, {cx - s * 0.2, cy - s * 0.02, s * 0.4, s * 0.28}, 0.6, false);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy + s * 0.1, s * 0.04, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.25, 0.15, 0.02);
  cairo_fill(cr);
}

void draw_wide_settings(cairo_t* cr, double w, double h) {
  Rgb c = hex(0x3d7fe0);
  rounded_rect(cr, 1, 1, w - 2, h - 2, h / 2);
  glossy(cr, c, {1, 1, w - 2, h - 2}, 0.6);
  cairo_new_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The gear takes the left end and the word is centred a little right of the middle to make room
  // for it. At 160 by 40 the gear is centred at x = 26 in a box of 32, and the word at x = 94.
  sym_gear(cr, h * 0.65, h / 2, h * 0.8);
  use_face(cr, Face::SlabBold, h * 0.55);
  centred_text(cr, "OPTIONS", w / 2 + h * 0.35, h / 2, {1, 1, 1}, darker(c, 0.5), 1.2);
}

void draw_maker_logo(cairo_t* cr, double w, double h) {
  // The disc spans 0.04 h to 0.68 h, which leaves the bottom of the image for the word centred at
  // 0.86 h.
  double r = h * 0.32;
  cairo_arc(cr, w / 2, h * 0.36, r, 0, 2 * M_PI);
  glossy(cr, plum, {w / 2 - r, h * 0.36 - r, 2 * r, 2 * r}, 0.6, false);
  cairo_new_path(cr);
  use_face(cr, Face::SlabBold, h * 0.42);
  centred_text(cr, "Q", w / 2, h * 0.36, {1, 1, 1});
  use_face(cr, Face::SlabBold, h * 0.22);
  centred_text(cr, "QUORVANE", w / 2, h * 0.86, {1, 1, 1}, plum, 1.2);
}

// ---- promotion tile ----

void draw_promote_frame(cairo_t* cr, double w, double h) {
  // With two nested rectangles in one path, the even-odd rule fills only the band between them, so
  // the middle of the frame stays transparent.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  rounded_rect(cr, 0.5, 0.5, w - 1, h - 1, 9);
  rounded_rect(cr, 6, 6, w - 12, h - 12, 4);
  glossy(cr, pink, {0, 0, w, h}, 0.6, false, 0.2);
  cairo_new_path(cr);
  // The winding rule has to be back before the stars are filled: this setting would otherwise
  // outlast the function.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  rounded_rect(cr, 6, 6, w - 12, h - 12, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The stars sit 3.2 units in from each corner with an outer radius of 3, so they stay inside
  // both the image and the band, which is 6 wide.
  for (double x : {3.2, w - 3.2}) for (double y : {3.2, h - 3.2}) {
    star_path(cr, x, y, 3, 1.2, 5);
    set_rgb(cr, hex(0xffe070));
    cairo_fill(cr);
  }
}

void draw_ribbon(cairo_t* cr, double w, double h, const std::string& word, Rgb c) {
  // a sash across the top-left corner
  double len = w * 1.3, band = h * 0.3;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  // cairo turns path points into device space as they are added. The band is therefore built under
  // the rotation, which is then undone: the band keeps its slant, while the gloss is given a box
  // in upright coordinates.
  cairo_save(cr);
  cairo_translate(cr, w * 0.38, h * 0.38);
  cairo_rotate(cr, -M_PI / 4);
  cairo_rectangle(cr, -len / 2, -band / 2, len, band);
  cairo_restore(cr);
  glossy(cr, c, {0, 0, w * 0.76, h * 0.76}, 0.8, false, 0.3);
  cairo_new_path(cr);
  // This ends the clip to the image. The word and the stitches then set up the same shift and
  // rotation again for themselves.
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, w * 0.38, h * 0.38);
  cairo_rotate(cr, -M_PI / 4);
  use_face(cr, Face::SlabBold, h * 0.19);
  centred_text(cr, word, 0, 0, {1, 1, 1}, darker(c, 0.55), 1.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_set_line_width(cr, 0.8);
  cairo_set_dash(cr, (const double[]){2, 1.5}, 2, 0);
  // The stitches lie at 0.38 of the band's height from its middle, just inside the edges at 0.5.
  // Both lines share one path and one stroke.
  for (double y : {-band * 0.38, band * 0.38}) {
    cairo_move_to(cr, -len / 2, y);
    cairo_line_to(cr, len / 2, y);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_restore(cr);
}

// ---- title ----

void draw_backdrop(cairo_t* cr, double w, double h) {
  use_gradient(cr, cairo_pattern_create_linear(0, 0, 0, h),
               {{0, hex(0x2a0f4f)}, {0.55, hex(0x7a2a8c)}, {1, hex(0xe0609a)}});
  cairo_paint(cr);
  // One generator feeds the bokeh, the twinkles and the sprinkles in turn. An extra draw, or a
  // change in a loop's count, alters everything random that is painted after it.
  Rng rng(seed_of("backdrop"));
  for (int i = 0; i < 60; ++i) {  // soft bokeh
    // Declarators in one statement are evaluated from left to right, so x, y and r take their
    // numbers in a fixed order. As arguments of a single call their order would be up to the
    // compiler.
    double x = rng.range(0, w), y = rng.range(0, h * 0.8), r = rng.range(6, 34);
    Rgb c = lighter(piece_colours()[rng.pick(0, 5)].rgb, 0.5);
    glow(cr, x, y, r, c, rng.range(0.12, 0.3));
  }
  for (int i = 0; i < 90; ++i) {  // twinkles
    double x = rng.range(0, w), y = rng.range(0, h * 0.7), r = rng.range(0.6, 2.2);
    star_path(cr, x, y, r * 2.2, r * 0.6, 4);
    cairo_set_source_rgba(cr, 1, 1, 1, rng.range(0.4, 0.9));
    cairo_fill(cr);
  }
  // rolling candy hills
  const Rgb hills[] = {hex(0xb84b9e), hex(0xf07aa8), hex(0xffb0c8)};
  for (int k = 0; k < 3; ++k) {
    // The hills go from back to front, at 0.72, 0.81 and 0.90 of the height, and each covers the
    // foot of the one before it.
    double base = h * (0.72 + k * 0.09);
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= 40; ++x) {
      double t = x / 40.0;
      // Two waves are added so that the crest looks uneven. Hill k has 1 + k / 2 full periods of
      // the larger wave and its own phase, so the three outlines do not run parallel.
      cairo_line_to(cr, t * w, base - std::sin(t * M_PI * (2 + k) + k * 1.7) * h * 0.035 - h * 0.02 * std::cos(t * 7 + k));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    // The two waves together rise at most 0.055 h above base, so a gradient that starts 0.06 h
    // above it covers the highest crest.
    auto* g = cairo_pattern_create_linear(0, base - h * 0.06, 0, h);
    add_stop(g, 0, lighter(hills[k], 0.15));
    add_stop(g, 1, darker(hills[k], 0.25));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 40; ++i) {  // sugar sprinkles on the hills (no piece shapes)
    // A sprinkle reaches 4 units from its middle plus about 1 for the round cap, so margins of 10
    // and 12 keep it whole inside the picture. Half a turn is enough for the angle, as a line
    // looks the same when turned by pi.
    double x = rng.range(10, w - 10), y = rng.range(h * 0.8, h - 12), a = rng.range(0, M_PI);
    Rgb c = lighter(piece_colours()[rng.pick(0, 5)].rgb, 0.45);
    cairo_move_to(cr, x - std::cos(a) * 4, y - std::sin(a) * 4);
    cairo_line_to(cr, x + std::cos(a) * 4, y + std::sin(a) * 4);
    set_rgb(cr, c, 0.85);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  }
}

// The title's turning ring: an engraved band of pale gold with a line of beads and twelve
// four-pointed sparkles. It is ornament only: no piece shape and no piece colour, and it is
// faint enough that, seen through the board's holes, it reads as part of the backdrop.
void draw_jewel_ring(cairo_t* cr, double w, double h) {
  // Everything is measured from the smaller side. The outermost line ends at about 0.453 s, so the
  // ring keeps clear of the image's edge at 0.5 s whatever angle it is turned to.
  const double cx = w / 2, cy = h / 2, s = std::min(w, h), R = s * 0.42;
  const Rgb pale = hex(0xffe9b0), deep = hex(0xc98a3a);
  // The band: a soft wide stroke between two fine lines.
  cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
  set_rgb(cr, pale, 0.16);
  cairo_set_line_width(cr, s * 0.06);
  cairo_stroke(cr);
  // The fine lines run exactly along the two edges of the wide stroke, whose width of 0.06 s
  // reaches 0.03 s to either side of R. Width and offsets have to change together.
  for (double k : {-0.03, 0.03}) {
    cairo_arc(cr, cx, cy, R + k * s, 0, 2 * M_PI);
    set_rgb(cr, deep, 0.45);
    cairo_set_line_width(cr, s * 0.006);
    cairo_stroke(cr);
  }
  // Beads along the middle of the band.
  const int beads = 48;
  for (int i = 0; i < beads; ++i) {
    const double a = i * 2 * M_PI / beads;
    cairo_arc(cr, cx + std::cos(a) * R, cy + std::sin(a) * R, s * 0.006, 0, 2 * M_PI);
    set_rgb(cr, pale, 0.5);
    cairo_fill(cr);
  }
  // Sparkles on the band, small and thin.
  const int sparkles = 12;
  for (int i = 0; i < sparkles; ++i) {
    // The half step puts the sparkles at 15, 45, 75 degrees and so on. The beads are 7.5 degrees
    // apart, so each sparkle lies centred on a bead.
    const double a = (i + 0.5) * 2 * M_PI / sparkles;
    const double x = cx + std::cos(a) * R, y = cy + std::sin(a) * R;
    star_path(cr, x, y, s * 0.032, s * 0.007, 4, a);
    set_rgb(cr, {1, 0.97, 0.88}, 0.55);
    cairo_fill(cr);
  }
}

// The house ad's picture: the title's ring holding a small round board of the game's pieces,
// a line piece, a wrapper and the colour bomb among them, on the board's plum.
void draw_ad_board(cairo_t* cr, const Art& art, double w, double h) {
  const double cx = w / 2, cy = h / 2, s = std::min(w, h);
  draw_jewel_ring(cr, w, h);
  // The plum disc fills the ring's middle: its radius of 0.385 s, with half of the outline's width
  // added, just meets the ring's inner line at 0.39 s.
  cairo_arc(cr, cx, cy, s * 0.385, 0, 2 * M_PI);
  set_rgb(cr, plum, 0.9);
  cairo_fill_preserve(cr);
  set_rgb(cr, hex(0xffe9b0), 0.7);
  cairo_set_line_width(cr, s * 0.012);
  cairo_stroke(cr);
  // The corner cells are holes because the disc is round. A full corner would lie 0.442 s from the
  // centre, beyond the radius of 0.385 s; without them the farthest corner of a tile is at 0.364
  // s. A larger cell or board needs this sum done again.
  static const Board board{{"- e b d -", "c a1 f c2 a", "b d z e f", "a f e2 b c", "- c a1h d -"}};
  const double cell = s * 0.125;
  draw_cells(cr, art, board, cx - cell * 2.5, cy - cell * 2.5, cell);
}

// The title's pest, as a crest rather than a creature at the window: a pale outline with
// closed, smiling eyes, so that nothing of it looks out through the board.
void draw_title_pest(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2, s = std::min(w, h);
  const Rgb line = hex(0xf4dcff), fill = hex(0xb88ad8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Wings: outlines with a faint wash.
  for (int sd : {-1, 1})
    for (int k : {-1, 1}) {
      // The product sd * k flips the tilt from one wing to the next, so the four mirror each other
      // across both axes.
      ellipse(cr, cx + sd * s * 0.2, cy + k * s * 0.1, s * 0.2, s * 0.1, sd * k * 0.5);
      set_rgb(cr, fill, 0.12);
      cairo_fill_preserve(cr);
      set_rgb(cr, line, 0.45);
      cairo_set_line_width(cr, s * 0.008);
      cairo_stroke(cr);
    }
  // The body: a soft disc with a ring.
  const double r = s * 0.2, by = cy + s * 0.04;
  cairo_arc(cr, cx, by, r, 0, 2 * M_PI);
  set_rgb(cr, fill, 0.22);
  cairo_fill_preserve(cr);
  set_rgb(cr, line, 0.55);
  cairo_set_line_width(cr, s * 0.012);
  cairo_stroke(cr);
  for (int i = 0; i < 5; ++i) {  // spots, as faint rings
    // Steps of 1.25 radians are close to a fifth of a turn, which spreads the five spots almost
    // evenly. The farthest edge of a spot is at most 0.162 s from the body's centre, inside its
    // radius of 0.2 s.
    const double a = -0.3 + i * 1.25, x = cx + std::cos(a) * r * 0.6, y = by + s * 0.02 + std::sin(a) * r * 0.6;
    cairo_arc(cr, x, y, s * 0.022, 0, 2 * M_PI);
    set_rgb(cr, line, 0.35);
    cairo_set_line_width(cr, s * 0.006);
    cairo_stroke(cr);
  }
  for (int sd : {-1, 1}) {  // antennae
    cairo_move_to(cr, cx + sd * s * 0.06, cy - s * 0.12);
    cairo_curve_to(cr, cx + sd * s * 0.08, cy - s * 0.25, cx + sd * s * 0.18, cy - s * 0.26, cx + sd * s * 0.2, cy - s * 0.3);
    set_rgb(cr, line, 0.5);
    cairo_set_line_width(cr, s * 0.01);
    cairo_stroke(cr);
    cairo_arc(cr, cx + sd * s * 0.2, cy - s * 0.3, s * 0.018, 0, 2 * M_PI);
    set_rgb(cr, line, 0.5);
    cairo_fill(cr);
  }
  // Closed eyes and a small smile: curved strokes only.
  set_rgb(cr, line, 0.6);
  cairo_set_line_width(cr, s * 0.012);
  for (int sd : {-1, 1}) {
    // With y pointing down, an arc from 0.2 to pi - 0.2 passes through the bottom, so it hangs
    // like a closed lid. The smile below uses the same trick.
    cairo_arc(cr, cx + sd * s * 0.07, cy - s * 0.06, s * 0.035, 0.2, M_PI - 0.2);
    cairo_stroke(cr);
  }
  cairo_arc(cr, cx, cy + s * 0.03, s * 0.05, 0.4, M_PI - 0.4);
  cairo_stroke(cr);
}

void draw_logo(cairo_t* cr, double w, double h) {
  use_face(cr, Face::SlabBold, h * 0.72);
  std::string word = "Pirrowen";
  // The width depends on the face and size chosen above, so use_face has to come first.
  double tw = text_width(cr, word), badge = h * 0.42;
  // Word and badge are centred as a group. With h = 100, w = 400 and a word 200 wide, the badge's
  // radius is 42 and x is (400 - 200 - 88.2) / 2 = 55.9.
  double x = (w - tw - badge * 2.1) / 2, base = h * 0.74;
  cairo_move_to(cr, x, base);
  cairo_text_path(cr, word.c_str());
  // The word's outline is needed again for the sheen, after cairo_fill has used up the current
  // path, so a copy is kept. The copy belongs to this function and has to be destroyed here.
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  set_rgb(cr, plum);
  cairo_set_line_width(cr, h * 0.12);
  // The stroke comes before the fill, which then covers its inner half. What remains is a plum
  // border of 0.06 h around the letters, which keep their full shape.
  cairo_stroke_preserve(cr);
  use_gradient(cr, cairo_pattern_create_linear(0, h * 0.15, 0, base),
               {{0, hex(0xfff3a0)}, {0.5, hex(0xffb020)}, {1, hex(0xff5fa2)}});
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  // cairo_append_path copies the points into the context, so the saved path can go before the
  // sheen is drawn.
  cairo_path_destroy(path);
  sheen(cr, {x, h * 0.1, tw, h * 0.8}, 0.5);
  cairo_new_path(cr);
  // The badge's centre is 1.15 radii past the end of the word, which leaves 0.15 of a radius
  // between them, part of it taken by the plum rim.
  double bx = x + tw + badge * 1.15, by = h * 0.5;
  cairo_arc(cr, bx, by, badge, 0, 2 * M_PI);
  set_rgb(cr, plum);
  cairo_set_line_width(cr, h * 0.08);
  cairo_stroke_preserve(cr);
  glossy(cr, pink, {bx - badge, by - badge, 2 * badge, 2 * badge}, 0.4, false);
  cairo_new_path(cr);
  use_face(cr, Face::SlabBold, h * 0.55);
  centred_text(cr, "2", bx, by, {1, 1, 1}, plum, h * 0.05);
}

}  // namespace

// Nothing is drawn in this function itself: each call pairs an image's path with a function that
// can draw it at the width and height it is given. The paths are the link to whoever loads the
// images, so a renamed one has to change there too.
void add_menu_art(Art& art) {
  const Rgb green = hex(0x34b83a), blue = hex(0x2f7be0), purple = hex(0x8a3fd0), orange = hex(0xf08a1a),
            red = hex(0xe0303a), teal = hex(0x1aa8a0), sky = hex(0x3ab0f0), grey = hex(0x8a8494),
            yellow = hex(0xf0b81a);
  art.add("skins/btnplay.png", button(green, sym_play));
  art.add("skins/btnnext.png", button(green, sym_next));
  art.add("skins/btnsettings.png", button(blue, sym_gear));
  art.add("skins/btnsettings2.png", [](cairo_t* cr, double w, double h, int) { draw_wide_settings(cr, w, h); });
  art.add("skins/btnlevel.png", button(purple, sym_grid));
  art.add("skins/btnrestart.png", button(orange, sym_restart));
  art.add("skins/homebtn.png", button(blue, sym_home));
  // Unlike homebtn.png, this one carries a left arrow and not the house.
  art.add("skins/homebtn2.png", button(blue, sym_left));
  art.add("skins/rightarrow.png", button(blue, sym_right));
  art.add("skins/exit.png", button(red, sym_cross));
  // The same red cross is registered under two paths, so a change to one of these lines should be
  // made to the other.
  art.add("exit.png", button(red, sym_cross));
  art.add("skins/speakon.png", button(teal, sym_speaker_on));
  art.add("skins/speakoff.png", button(grey, sym_speaker_off));
  art.add("skins/lighton.png", button(yellow, sym_light_on));
  art.add("skins/lightoff.png", button(grey, sym_light_off));
  art.add("skins/fblike.png", button(hex(0x3b5bb8), sym_thumb));
  art.add("skins/twit.png", button(sky, sym_bird));
  art.add("skins/quorvane2.png", [](cairo_t* cr, double w, double h, int) { draw_maker_logo(cr, w, h); });
  art.add("skins/hudbox2.png", [](cairo_t* cr, double w, double h, int) { draw_hudbox(cr, w, h); });
  art.add("skins/checked.png", [](cairo_t* cr, double w, double h, int) { draw_check(cr, w, h); });
  art.add("skins/indent.png", [](cairo_t* cr, double w, double h, int) { draw_indent(cr, w, h); });
  art.add("skins/dropbarbig.png", [](cairo_t* cr, double w, double h, int) { draw_drop_bar(cr, w, h); });
  art.add("skins/bonuspanel.png", [](cairo_t* cr, double w, double h, int) { draw_bonus_panel(cr, w, h); });
  art.add("skins/bigwhitebox.png", panel_art({1, 1, 1}, hex(0xf4ecf4), pink, 16));
  art.add("skins/menuback.png", panel_art(cream, hex(0xffe2c8), pink, 22));
  art.add("skins/menubacklevel.png", panel_art(hex(0xeaf4ff), hex(0xc8dcff), hex(0x6a5ad8), 22));
  art.add("skins/optionsback.png", panel_art(hex(0xf6ecff), hex(0xdcc8f4), plum, 22));
  art.add("skins/tunlocked2.png", [](cairo_t* cr, double w, double h, int) { level_tile(cr, w, h, true); });
  art.add("skins/tlocked.png", [](cairo_t* cr, double w, double h, int) { level_tile(cr, w, h, false); });
  art.add("promoteframe.png", [](cairo_t* cr, double w, double h, int) { draw_promote_frame(cr, w, h); });
  const std::pair<const char*, Rgb> ribbons[] = {
      {"new", green}, {"hot", red}, {"sale", orange}, {"free", blue}};
  for (auto& [word, colour] : ribbons) {
    std::string upper;
    // The shift works for the letters a to z alone: 'n' becomes 'N', but a digit, a blank or a
    // capital in a new ribbon word would turn into some other character.
    for (const char* p = word; *p; ++p) upper += static_cast<char>(*p - 'a' + 'A');
    // The word also forms the file's name in small letters, as in promote_new.png. Both captures
    // are copies, because upper and the ribbon table are gone when this function returns.
    art.add(std::string("promote_") + word + ".png", [upper, c = colour](cairo_t* cr, double w, double h, int) {
      draw_ribbon(cr, w, h, upper, c);
    });
  }
  art.add("menuscreen/bg3.jpg", [](cairo_t* cr, double w, double h, int) { draw_backdrop(cr, w, h); });
  art.add("menuscreen/jewels.png", [](cairo_t* cr, double w, double h, int) { draw_jewel_ring(cr, w, h); });
  art.add("menuscreen/pest.png", [](cairo_t* cr, double w, double h, int) { draw_title_pest(cr, w, h); });
  art.add("menuscreen/logo.png", [](cairo_t* cr, double w, double h, int) { draw_logo(cr, w, h); });
  // The ad board draws pieces that the Art object holds, so its function keeps a pointer to it.
  // The object has to stay alive at the same address for as long as that function may be called.
  const Art* pieces = &art;
  art.add("menuscreen/adboard.png", [pieces](cairo_t* cr, double w, double h, int) { draw_ad_board(cr, *pieces, w, h); });
}

}  // namespace assetgen
