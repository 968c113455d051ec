// Tiles, blockers, collectibles and hazards of the board: the tile and its
// flash, the dark-pulp blob, crate, icing, net, the scarab in its four states
// and in flight, the crown, keys and the gold frame, the caged orb, the
// falcon, the dynamite and the pest's overlay.
#include <cmath>

#include "art.h"

namespace assetgen {

namespace {

// Shared by the keys, the crown, the keyhole, the frame and the orb's cage, so a change here
// recolours them together.
const Rgb gold = hex(0xf2b51d);

// Draws `paint` as a flat silhouette of colour c at alpha a.
template <class F>
void silhouette(cairo_t* cr, Rgb c, double a, F paint) {
  // The painting goes into a temporary group, where overlapping parts merge into one shape.
  // Painted straight on with a see-through colour, the overlaps would come out darker.
  cairo_push_group(cr);
  paint();
  cairo_pattern_t* shape = cairo_pop_group(cr);
  set_rgb(cr, c, a);
  // The mask uses only the group's alpha, so whatever colours `paint` chose are dropped.
  cairo_mask(cr, shape);
  // cairo_pop_group hands the pattern to the caller, who has to release it.
  cairo_pattern_destroy(shape);
}

// The scarab seen from above; `hits` 4..1 shows as gems on its shell and
// cracks for the hits taken; `open` spreads its wings for flight.
void scarab(cairo_t* cr, double cx, double cy, double s, int hits, bool open) {
  Rgb shell = hex(0x1aa88a), dark = hex(0x0b3b40);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  set_rgb(cr, dark);
  cairo_set_line_width(cr, s * 0.045);
  for (int side : {-1, 1})
    for (int k = 0; k < 3; ++k) {  // legs
      double y = cy - s * 0.08 + k * s * 0.16;
      cairo_move_to(cr, cx + side * s * 0.18, y);
      // The knee shifts with the row: the front leg bends 0.06 s up, the rear one 0.04 s down
      // (-0.06 + 2 * 0.05), which fans the legs out.
      cairo_line_to(cr, cx + side * s * 0.4, y - s * 0.06 + k * s * 0.05);
      cairo_line_to(cr, cx + side * s * 0.46, y + s * 0.06);
    }
  // The six legs were gathered in one path and are stroked together.
  cairo_stroke(cr);
  if (open) {
    for (int side : {-1, 1}) {
      // The wings come before the head and shell, so the body covers their roots. The turn of 0.5
      // changes sign with the side to mirror them.
      ellipse(cr, cx + side * s * 0.3, cy - s * 0.02, s * 0.26, s * 0.12, side * -0.5);
      cairo_set_source_rgba(cr, 0.85, 0.95, 1, 0.55);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 0.3, 0.5, 0.6, 0.8);
      cairo_set_line_width(cr, s * 0.02);
      cairo_stroke(cr);
    }
  }
  ellipse(cr, cx, cy - s * 0.3, s * 0.13, s * 0.1);  // head
  set_rgb(cr, dark);
  cairo_fill(cr);
  ellipse(cr, cx, cy + s * 0.06, s * 0.24, s * 0.32);
  glossy(cr, shell, {cx - s * 0.24, cy - s * 0.26, s * 0.48, s * 0.64}, 1.0, false);
  // glossy leaves its path in place. Without this the shell's ellipse would be outlined again by
  // the stroke of the wing seam.
  cairo_new_path(cr);
  set_rgb(cr, dark, 0.8);
  cairo_set_line_width(cr, s * 0.025);
  cairo_move_to(cr, cx, cy - s * 0.24);
  cairo_line_to(cr, cx, cy + s * 0.37);
  cairo_stroke(cr);
  // Zero stands for a scarab without gems or cracks, as in flight. Going on would draw 4 - 0 = 4
  // cracks.
  if (hits <= 0) return;
  for (int i = 0; i < hits; ++i) {  // gems: one a hit left
    // Gems fill two columns from the top: even `i` goes left, odd right, and i / 2 is the row. The
    // fourth (i = 3) sits right, in the second row, at cy + 0.12 s.
    double gx = cx + ((i % 2) ? 1 : -1) * s * 0.11, gy = cy - s * 0.08 + (i / 2) * s * 0.2;
    cairo_arc(cr, gx, gy, s * 0.055, 0, 2 * M_PI);
    glossy(cr, hex(0xffc83a), {gx - s * 0.055, gy - s * 0.055, s * 0.11, s * 0.11}, 0.6, false);
    cairo_new_path(cr);
  }
  set_rgb(cr, hex(0xf4fff8), 0.85);
  cairo_set_line_width(cr, s * 0.02);
  // The fixed seed makes the states agree: the picture with 3 hits left has one crack, and the one
  // with 2 left repeats that crack and adds another. Drawing a random number before this loop's
  // own would move them all.
  Rng rng(seed_of("scarab cracks"));
  for (int i = 0; i < 4 - hits; ++i) {  // cracks: one a hit taken
    double x = cx + rng.range(-0.18, 0.18) * s, y = cy + rng.range(-0.1, 0.3) * s;
    cairo_move_to(cr, x, y);
    // Each step goes down by at least 0.02 s while drifting sideways, so a crack never turns back
    // up.
    for (int k = 0; k < 3; ++k) {
      x += rng.range(-0.07, 0.07) * s;
      y += rng.range(0.02, 0.07) * s;
      cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
  }
}

// The falcon's colours: a candy chestnut, a cream face and a golden beak, shaded, outlined
// and shadowed as the pieces are.
const Rgb falcon_brown = hex(0xc0601c), falcon_cream = hex(0xfff0d6), falcon_gold = hex(0xffc21f);

// The rim factor that gives a part of side `part` the pieces' outline, in a picture of side `s`
// (a piece fills nine tenths of its picture and its rim is a sixteenth of that).
double piece_rim(double part, double s) { return 0.9 * s / part; }

// The falcon's head facing out of the picture, radius r round (cx, cy), in a picture of side s:
// a round chestnut head with a cream face, big eyes ringed in gold and a hooked beak.
void falcon_head(cairo_t* cr, double cx, double cy, double r, double s) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // The rim factor grows as the part shrinks. In the flying falcon r is 0.15 s, so the head is 0.3
  // s across and the factor is 0.9 / 0.3 = 3.
  glossy(cr, falcon_brown, {cx - r, cy - r, 2 * r, 2 * r}, piece_rim(2 * r, s));
  cairo_new_path(cr);
  ellipse(cr, cx, cy + r * 0.3, r * 0.72, r * 0.52);  // the pale cheeks and throat
  set_rgb(cr, falcon_cream);
  cairo_fill(cr);
  for (int side : {-1, 1}) {  // the dark stripe under each eye that marks a falcon
    cairo_move_to(cr, cx + side * r * 0.12, cy);
    cairo_curve_to(cr, cx + side * r * 0.3, cy + r * 0.5, cx + side * r * 0.5, cy + r * 0.62, cx + side * r * 0.58, cy + r * 0.48);
    cairo_curve_to(cr, cx + side * r * 0.66, cy + r * 0.3, cx + side * r * 0.7, cy + r * 0.1, cx + side * r * 0.62, cy - r * 0.04);
    cairo_close_path(cr);
    set_rgb(cr, darker(falcon_brown, 0.45));
    cairo_fill(cr);
  }
  for (int side : {-1, 1}) {
    // Three discs on top of each other make an eye: gold ring, dark pupil at 0.62 of its radius,
    // white glint.
    const double ex = cx + side * r * 0.36, ey = cy - r * 0.04, er = r * 0.3;
    cairo_arc(cr, ex, ey, er, 0, 2 * M_PI);
    set_rgb(cr, falcon_gold);
    cairo_fill(cr);
    cairo_arc(cr, ex, ey, er * 0.62, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.1, 0.06, 0.04);
    cairo_fill(cr);
    // The glint's offset is not multiplied by `side`: both eyes catch the light on the upper left,
    // like the glossy surfaces.
    cairo_arc(cr, ex - er * 0.2, ey - er * 0.22, er * 0.24, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, r * 0.16);
  set_rgb(cr, darker(falcon_brown, 0.55));
  for (int side : {-1, 1}) {  // a hunter's brows, low toward the beak
    cairo_move_to(cr, cx + side * r * 0.08, cy - r * 0.2);
    cairo_line_to(cr, cx + side * r * 0.66, cy - r * 0.42);
  }
  cairo_stroke(cr);
  // The beak comes last because it overlaps the face, the stripes and the inner ends of the brows.
  cairo_move_to(cr, cx - r * 0.22, cy + r * 0.2);
  cairo_curve_to(cr, cx - r * 0.16, cy + r * 0.02, cx + r * 0.16, cy + r * 0.02, cx + r * 0.22, cy + r * 0.2);
  cairo_curve_to(cr, cx + r * 0.2, cy + r * 0.46, cx + r * 0.08, cy + r * 0.66, cx, cy + r * 0.74);
  cairo_curve_to(cr, cx - r * 0.08, cy + r * 0.6, cx - r * 0.2, cy + r * 0.46, cx - r * 0.22, cy + r * 0.2);
  cairo_close_path(cr);
  // Half the usual outline, because a full one would take up much of a part only 0.44 r wide. The
  // box ends at cy + 0.74 r, the beak's point.
  glossy(cr, falcon_gold, {cx - r * 0.22, cy + r * 0.05, r * 0.44, r * 0.69}, piece_rim(r * 0.44, s) * 0.5, false);
  cairo_new_path(cr);
}

// Adds a wing to the path: from the shoulder (x0, y0) out to its tip (x1, y1) along the leading
// edge, then back to the body (x2, y2) along a trailing edge of `tips` rounded feather tips.
void wing_path(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, int tips, double bulge) {
  // Only adds to the path, so the caller can collect both wings before filling. `tips` must be at
  // least 1: with 0 the trailing edge never reaches the body.
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, y0 - bulge * 0.6, x0 + (x1 - x0) * 0.8, y1 - bulge * 0.4, x1, y1);
  for (int k = 1; k <= tips; ++k) {
    // The straight line from tip to body is cut into equal parts. With 3 tips the first feather
    // covers 0 to 1/3 and the last ends at 1, exactly on (x2, y2).
    const double t0 = (k - 1.0) / tips, t1 = static_cast<double>(k) / tips;
    const double xa = x1 + (x2 - x1) * t0, ya = y1 + (y2 - y1) * t0;
    const double xb = x1 + (x2 - x1) * t1, yb = y1 + (y2 - y1) * t1;
    // Both control points lie `bulge` below the line, so a feather hangs three quarters of `bulge`
    // below it at its middle.
    cairo_curve_to(cr, xa, ya + bulge, xb, yb + bulge, xb, yb);
  }
  cairo_close_path(cr);
}

// The falcon in flight, seen from the front; `phase` 0..3 beats the wings.
void falcon(cairo_t* cr, double cx, double cy, double s, int phase) {
  // Heights of the wing tips relative to the centre. y grows downward, so -0.3 is wings up and
  // 0.14 wings down; phases 1 and 3 pass the same height.
  static const double lift[] = {-0.3, -0.08, 0.14, -0.08};
  // Reach of the wing tips to each side. It differs between phases 1 and 3, so the upstroke is not
  // a copy of the downstroke.
  static const double spread[] = {0.44, 0.46, 0.42, 0.4};
  // Phases past 3 wrap round, 4 giving 0 again; a negative phase would index outside the tables.
  const double l = lift[phase % 4], sp = spread[phase % 4];
  for (int side : {-1, 1})
    wing_path(cr, cx + side * s * 0.08, cy - s * 0.1, cx + side * s * sp, cy + l * s, cx + side * s * 0.08,
              cy + s * 0.12, 3, s * 0.07);
  // Both wings are finished as one path. The box does not depend on the phase, so the shading
  // stays put while the wings beat.
  glossy(cr, falcon_brown, {cx - s * 0.5, cy - s * 0.32, s, s * 0.5}, piece_rim(s * 0.5, s));
  cairo_new_path(cr);
  cairo_move_to(cr, cx - s * 0.08, cy + s * 0.16);  // the tail, fanned
  cairo_line_to(cr, cx - s * 0.17, cy + s * 0.4);
  cairo_curve_to(cr, cx - s * 0.06, cy + s * 0.46, cx + s * 0.06, cy + s * 0.46, cx + s * 0.17, cy + s * 0.4);
  cairo_line_to(cr, cx + s * 0.08, cy + s * 0.16);
  cairo_close_path(cr);
  glossy(cr, darker(falcon_brown, 0.15), {cx - s * 0.17, cy + s * 0.16, s * 0.34, s * 0.3}, piece_rim(s * 0.3, s),
         false);
  cairo_new_path(cr);
  ellipse(cr, cx, cy + s * 0.05, s * 0.13, s * 0.2);  // the body with its cream breast
  // Tail and body turn the shadow off, as they lie on parts of the same bird; only the wings and
  // the head keep theirs.
  glossy(cr, falcon_brown, {cx - s * 0.13, cy - s * 0.15, s * 0.26, s * 0.4}, piece_rim(s * 0.26, s), false);
  cairo_new_path(cr);
  ellipse(cr, cx, cy + s * 0.09, s * 0.08, s * 0.13);
  set_rgb(cr, falcon_cream);
  cairo_fill(cr);
  // Drawn last, so that the head covers the top of the body.
  falcon_head(cr, cx, cy - s * 0.2, s * 0.15, s);
}

// Draws a gold key of size `s`, bow to the left and teeth to the right before turning by `turn`
// radians. The outline is built in turned coordinates but finished in the upright ones, so the
// light comes from the top left at any angle.
void key_shape(cairo_t* cr, double cx, double cy, double s, double turn) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, turn);
  cairo_new_path(cr);
  cairo_arc(cr, -s * 0.24, 0, s * 0.19, 0, 2 * M_PI);
  // Starts a separate outline; otherwise a line would join the two circles.
  cairo_new_sub_path(cr);
  // Running against the outer circle, this one cancels its winding count and leaves the hole of
  // the bow.
  cairo_arc_negative(cr, -s * 0.24, 0, s * 0.08, 0, -2 * M_PI);
  rounded_rect(cr, -s * 0.08, -s * 0.06, s * 0.52, s * 0.12, s * 0.03);
  cairo_rectangle(cr, s * 0.26, s * 0.04, s * 0.07, s * 0.13);
  cairo_rectangle(cr, s * 0.36, s * 0.04, s * 0.07, s * 0.09);
  // The path survives the restore with its points already turned, as it is not part of the saved
  // state. The fill rule is part of it and so has to be set afterwards.
  cairo_restore(cr);
  // Under the even-odd rule the strips where the teeth overlap the shaft would become holes.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  glossy(cr, gold, {cx - s * 0.45, cy - s * 0.45, s * 0.9, s * 0.9}, 0.8);
  cairo_new_path(cr);
}

// Uses the same inset and corner radius as the tile flash registered below; change both together
// or the flash will not match the tile's outline.
void draw_tile(cairo_t* cr, double w, double h) {
  // Light glass so that the layer shading (a darker tint) reads on it.
  gradient_box(cr, {1, 1, w - 2, h - 2}, w * 0.16, {{1, 1, 1}, 0.55}, {{0.85, 0.9, 1}, 0.4},
               {{1, 1, 1}, 0.8}, 1.2);
}

// Builds a closed lumpy outline from nine points at equal angles whose distances from the centre
// vary between 0.36 and 0.46 of the shorter side. The fixed seed gives the same blob on every run.
void draw_pulp_blob(cairo_t* cr, double w, double h) {
  double s = std::min(w, h), cx = w / 2, cy = h / 2;
  cairo_new_path(cr);
  Rng rng(seed_of("pulp blob"));
  const int n = 9;
  std::vector<double> rr(n);
  for (auto& r : rr) r = s * rng.range(0.36, 0.46);
  // Runs one step past the last point: i = 0 only sets the start, and i = 9 curves back to it
  // through rr[9 % 9].
  for (int i = 0; i <= n; ++i) {
    double a0 = (i - 1) * 2 * M_PI / n, a1 = i * 2 * M_PI / n;
    // Adding n - 1 instead of subtracting 1 keeps the index from going negative at i = 0, where it
    // gives 8.
    double r0 = rr[(i + n - 1) % n], r1 = rr[i % n];
    double x1 = cx + std::cos(a1) * r1, y1 = cy + std::sin(a1) * r1;
    if (i == 0) {
      cairo_move_to(cr, x1, y1);
      continue;
    }
    // The control points sit 0.2 radians either side of the middle angle and 8 per cent beyond the
    // mean radius, so the outline swells between its points.
    double am = (a0 + a1) / 2, rm = (r0 + r1) / 2 * 1.08;
    cairo_curve_to(cr, cx + std::cos(am - 0.2) * rm, cy + std::sin(am - 0.2) * rm,
                   cx + std::cos(am + 0.2) * rm, cy + std::sin(am + 0.2) * rm, x1, y1);
  }
  cairo_close_path(cr);
  glossy(cr, hex(0x4a1f5e), {cx - s * 0.45, cy - s * 0.45, s * 0.9, s * 0.9});
  cairo_new_path(cr);
}

void draw_crate(cairo_t* cr, double w, double h) {
  Rgb wood = hex(0xc58a45), dark = hex(0x6b4420);
  rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, 3);
  glossy(cr, wood, {1.5, 1.5, w - 3, h - 3}, 1.0);
  cairo_new_path(cr);
  set_rgb(cr, dark, 0.7);
  cairo_set_line_width(cr, 0.8);
  // Three grooves make four planks. With h = 36 the spacing is 33 / 4 = 8.25, so they lie at 9.75,
  // 18 and 26.25.
  for (int i = 1; i < 4; ++i) {  // planks
    cairo_move_to(cr, 4, 1.5 + i * (h - 3) / 4);
    cairo_line_to(cr, w - 4, 1.5 + i * (h - 3) / 4);
  }
  cairo_stroke(cr);
  set_rgb(cr, lighter(wood, 0.15));
  cairo_set_line_width(cr, w * 0.12);
  cairo_move_to(cr, 5, 5);
  cairo_line_to(cr, w - 5, h - 5);
  cairo_move_to(cr, w - 5, 5);
  cairo_line_to(cr, 5, h - 5);
  // Keeps the cross in the path. The inner border is added to it and the thin dark stroke below
  // draws both, giving the braces a centre line.
  cairo_stroke_preserve(cr);
  set_rgb(cr, dark, 0.6);
  cairo_set_line_width(cr, 0.8);
  rounded_rect(cr, 4, 4, w - 8, h - 8, 2);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.35, 0.3, 0.28);
  // Same corners as the ends of the braces, which the nails seem to hold.
  for (double x : {5.0, w - 5}) for (double y : {5.0, h - 5}) {  // nails
    cairo_arc(cr, x, y, 1.1, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void draw_icing(cairo_t* cr, double w, double h) {
  // a square of cake under a thick drip of frosting with sprinkles
  rounded_rect(cr, 2, 3, w - 4, h - 5, 4);
  glossy(cr, hex(0xb9773f), {2, 3, w - 4, h - 5});
  cairo_new_path(cr);
  cairo_move_to(cr, 2, 8);
  cairo_curve_to(cr, 2, 3, 4, 2, 8, 2);
  cairo_line_to(cr, w - 8, 2);
  cairo_curve_to(cr, w - 4, 2, w - 2, 3, w - 2, 8);
  // Depth of each drip as a share of the height, listed from left to right.
  const double drips[] = {0.9, 0.72, 0.58, 0.8, 0.62, 0.86};
  // Counts down because the outline has reached the right edge and must return to the left one.
  for (int i = 5; i >= 0; --i) {
    double x0 = 2 + (w - 4) * (i + 1) / 6.0, x1 = 2 + (w - 4) * i / 6.0, y = h * drips[i];
    // `y` is the control height, not the lowest point. A drip of 0.8 between two joints at 0.45
    // bottoms out near 0.25 * 0.45 + 0.75 * 0.8 = 0.71 of the height.
    cairo_curve_to(cr, x0, y, x1, y, x1, h * 0.45);
  }
  cairo_close_path(cr);
  glossy(cr, hex(0xfff4fa), {2, 2, w - 4, h * 0.8}, 0.5, false);
  cairo_new_path(cr);
  Rng rng(seed_of("icing sprinkles"));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.3);
  const Rgb sprinkle[] = {hex(0xff4f8b), hex(0x4fb8ff), hex(0xffd84a), hex(0x7ee05a)};
  for (int i = 0; i < 12; ++i) {
    // The height stops at 0.45 h, where the drips join, so the sprinkles are centred on frosting
    // and not on cake. Half a turn covers every direction, since a sprinkle looks the same from
    // both ends.
    double x = rng.range(6, w - 6), y = rng.range(5, h * 0.45), t = rng.range(0, M_PI);
    set_rgb(cr, sprinkle[i % 4]);
    cairo_move_to(cr, x - std::cos(t) * 1.4, y - std::sin(t) * 1.4);
    cairo_line_to(cr, x + std::cos(t) * 1.4, y + std::sin(t) * 1.4);
    cairo_stroke(cr);
  }
}

void draw_net(cairo_t* cr, double w, double h) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The first pass lays a wide dark line, the second a narrower pale one on top, which leaves 0.6
  // units of dark edge on each side of a cord.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) cairo_set_source_rgba(cr, 0.15, 0.1, 0.05, 0.55), cairo_set_line_width(cr, 2.6);
    else cairo_set_source_rgba(cr, 0.93, 0.85, 0.66, 1), cairo_set_line_width(cr, 1.4);
    // The clip holds only for the cords. Left on, it would cut away the outer half of the border
    // stroked after the restore.
    cairo_save(cr);
    rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, 5);
    cairo_clip(cr);
    // Seven cords run each way at 45 degrees, w / 4.2 apart; the ends that reach past the border
    // are clipped.
    for (int i = -3; i <= 3; ++i) {
      double o = i * w / 4.2;
      cairo_move_to(cr, w / 2 + o - h / 2, 0);
      cairo_line_to(cr, w / 2 + o + h / 2, h);
      cairo_move_to(cr, w / 2 + o + h / 2, 0);
      cairo_line_to(cr, w / 2 + o - h / 2, h);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, 5);
    cairo_stroke(cr);
  }
  cairo_set_source_rgba(cr, 0.6, 0.45, 0.25, 1);
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {  // knots where the cords cross
      // Cords i and j meet halfway between their offsets, hence 8.4, twice the 4.2 used above. For
      // i = 1, j = 0 the knot is w / 8.4 right of the centre and as far above it. A new spacing
      // must go into both places.
      double x = w / 2 + (i + j) * w / 8.4, y = h / 2 + (j - i) * w / 8.4;
      // Leaves out crossings within 3 units of the edge, where a knot would sit on the border or
      // outside it.
      if (x > 3 && x < w - 3 && y > 3 && y < h - 3) {
        cairo_arc(cr, x, y, 1.3, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    }
}

// Positions are shares of the shorter side counted from the top left corner, so a picture that is
// not square keeps its spare room at the right or the bottom.
void draw_crown(cairo_t* cr, double w, double h) {
  double s = std::min(w, h);
  cairo_move_to(cr, s * 0.1, s * 0.78);
  cairo_line_to(cr, s * 0.06, s * 0.3);
  cairo_line_to(cr, s * 0.3, s * 0.52);
  cairo_line_to(cr, s * 0.5, s * 0.16);
  cairo_line_to(cr, s * 0.7, s * 0.52);
  cairo_line_to(cr, s * 0.94, s * 0.3);
  cairo_line_to(cr, s * 0.9, s * 0.78);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  glossy(cr, gold, {s * 0.06, s * 0.16, s * 0.88, s * 0.62});
  cairo_new_path(cr);
  // The band hides the straight lower edge of the body: it runs from 0.72 to 0.86 while the body
  // ends at 0.78.
  rounded_rect(cr, s * 0.1, s * 0.72, s * 0.8, s * 0.14, s * 0.04);
  glossy(cr, darker(gold, 0.1), {s * 0.1, s * 0.72, s * 0.8, s * 0.14}, 0.8, false);
  cairo_new_path(cr);
  const Rgb jewels[] = {hex(0xe0202c), hex(0x1f6bff), hex(0x2fbf1f)};
  for (int i = 0; i < 3; ++i) {
    double x = s * (0.3 + i * 0.2), y = s * 0.79;
    cairo_arc(cr, x, y, s * 0.045, 0, 2 * M_PI);
    glossy(cr, jewels[i], {x - s * 0.05, y - s * 0.05, s * 0.1, s * 0.1}, 0.4, false);
    cairo_new_path(cr);
  }
  for (double x : {0.06, 0.5, 0.94}) {
    // Puts each ball 0.02 above its point: the middle point is at 0.16, the outer two at 0.3. The
    // comparison is exact because both sides are the same literal.
    double y = x == 0.5 ? 0.14 : 0.28;
    cairo_arc(cr, s * x, s * y, s * 0.05, 0, 2 * M_PI);
    glossy(cr, hex(0xfff1a8), {s * (x - 0.05), s * (y - 0.05), s * 0.1, s * 0.1}, 0.4, false);
    cairo_new_path(cr);
  }
}

void draw_keyhole(cairo_t* cr, double w, double h) {
  rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, 5);
  glossy(cr, gold, {1.5, 1.5, w - 3, h - 3});
  cairo_new_path(cr);
  // Engraved line three units inside the edge of the plate.
  rounded_rect(cr, 4.5, 4.5, w - 9, h - 9, 3);
  set_rgb(cr, darker(gold, 0.35), 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_arc(cr, w / 2, h * 0.42, w * 0.12, 0, 2 * M_PI);
  cairo_move_to(cr, w / 2 - w * 0.06, h * 0.45);
  cairo_line_to(cr, w / 2 - w * 0.1, h * 0.74);
  cairo_line_to(cr, w / 2 + w * 0.1, h * 0.74);
  cairo_line_to(cr, w / 2 + w * 0.06, h * 0.45);
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgb(cr, 0.16, 0.1, 0.03);
  cairo_fill(cr);
}

void draw_frame(cairo_t* cr, double w, double h) {
  // the opened gold frame: an ornate border round the piece it holds
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Under the even-odd rule the second rectangle cuts the opening out of the first, leaving a band
  // five units wide. With the winding rule the middle could be filled in.
  rounded_rect(cr, 1, 1, w - 2, h - 2, 6);
  rounded_rect(cr, 6, 6, w - 12, h - 12, 3);
  glossy(cr, gold, {1, 1, w - 2, h - 2});
  cairo_new_path(cr);
  // Back to cairo's default rule before the ornaments are drawn.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // 3.5 is the middle of the band, which spans 1 to 6, so gems and stars sit centred on it.
  for (double x : {3.5, w - 3.5}) for (double y : {3.5, h - 3.5}) {
    cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
    glossy(cr, hex(0xe0202c), {x - 2.6, y - 2.6, 5.2, 5.2}, 0.5, false);
    cairo_new_path(cr);
  }
  // One pass puts a star at the middle of each of the four sides; another fraction in the list
  // would add four more.
  for (double t : {0.5}) {
    for (auto [x, y] : {std::pair{w * t, 3.5}, {w * t, h - 3.5}, {3.5, h * t}, {w - 3.5, h * t}}) {
      star_path(cr, x, y, 2.8, 1.2, 4);
      set_rgb(cr, hex(0xfff1a8));
      cairo_fill(cr);
    }
  }
}

void draw_orb(cairo_t* cr, double w, double h) {
  double s = std::min(w, h), cx = w / 2, cy = h / 2, r = s * 0.44;
  glow(cr, cx, cy, s * 0.5, hex(0x7ff6ff), 0.5);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // The inner circle is moved to the upper left, which places the bright spot there and makes the
  // disc read as a ball.
  use_gradient(cr, cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r),
               {{0, hex(0xe8ffff)}, {0.5, hex(0x35c9e8)}, {1, hex(0x10508a)}});
  cairo_fill(cr);
  // the cage: golden meridians and a belt
  set_rgb(cr, darker(gold, 0.1));
  cairo_set_line_width(cr, s * 0.05);
  for (double k : {-0.6, 0.0, 0.6}) {
    ellipse(cr, cx, cy, r * std::abs(std::cos(k * 1.3)) + 0.01, r);
    cairo_stroke(cr);
  }
  // Flattened to 0.3 of the radius, the belt looks like a level ring seen at a slant.
  ellipse(cr, cx, cy, r, r * 0.3);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, s * 0.06);
  // Keeps the circle in the path, because sheen clips its highlight to it.
  cairo_stroke_preserve(cr);
  sheen(cr, {cx - r, cy - r, 2 * r, 2 * r}, 0.8);
  cairo_new_path(cr);
}

void draw_orb_swirl(cairo_t* cr, double w, double h) {
  double cx = w / 2, cy = h / 2, s = std::min(w, h);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    // Three arms a third of a turn apart, about 2.09 radians. An arm ends at a + 1.9, so a gap of
    // about 0.19 remains before the next begins.
    double a = i * 2 * M_PI / 3;
    cairo_set_source_rgba(cr, 0.9, 1, 1, 0.95);
    cairo_set_line_width(cr, s * 0.07);
    cairo_arc(cr, cx, cy, s * 0.4, a, a + 1.2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, s * 0.04);
    // Starts 0.2 radians before the outer arc ends, so the two overlap and read as one spiral.
    cairo_arc(cr, cx, cy, s * 0.28, a + 1.0, a + 1.9);
    cairo_stroke(cr);
    // The sparkle sits on the end of the outer arc; its angle and radius must follow those of that
    // arc.
    star_path(cr, cx + std::cos(a + 1.2) * s * 0.4, cy + std::sin(a + 1.2) * s * 0.4, s * 0.09, s * 0.03, 4);
    cairo_fill(cr);
  }
}

void draw_orb_bubble(cairo_t* cr, double w, double h) {
  double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.47;
  // The gradient begins at 0.6 r. Inside that circle its first, fully clear stop holds, so
  // whatever is in the bubble stays visible.
  auto* g = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
  // Offset 0.85 counts from the inner circle, so this stop lies at 0.6 + 0.4 * 0.85 = 0.94 of the
  // radius, close to the rim.
  cairo_pattern_add_color_stop_rgba(g, 0.85, 0.8, 1, 1, 0.5);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.9);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_set_line_width(cr, r * 0.12);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Angles grow clockwise on screen, so 1.1 to 1.45 pi is the upper left; the small dot opposite
  // balances it.
  cairo_arc(cr, cx, cy, r * 0.78, M_PI * 1.1, M_PI * 1.45);
  cairo_stroke(cr);
  cairo_arc(cr, cx + r * 0.45, cy + r * 0.45, r * 0.08, 0, 2 * M_PI);
  cairo_fill(cr);
}

void draw_falcon_face(cairo_t* cr, double w, double h) {
  // the falcon perched on the piece it rides: its head on top and a wing folded down each side
  // of the piece's edge, feathers out; the game turns it, so the head circles the piece
  const double cx = w / 2, cy = h / 2, s = std::min(w, h);
  // The wing runs from about 70 degrees above the horizontal, beside the head, to about 3 degrees
  // above it.
  const double outer = s * 0.5, inner = s * 0.39, from = -M_PI / 2 + 0.35, to = -0.05;
  for (int side : {-1, 1}) {
    const int lobes = 3;
    // Turns radius and angle into a point and mirrors x for the left side, so both wings share the
    // same numbers.
    auto at = [&](double r, double a) { return std::pair{cx + side * r * std::cos(a), cy + r * std::sin(a)}; };
    auto [x0, y0] = at(inner, from);
    cairo_move_to(cr, x0, y0);
    for (int k = 0; k <= lobes; ++k) {  // the feathered outer edge
      // With three lobes the feather ends fall at about -70, -48, -25 and -3 degrees.
      const double a = from + (to - from) * k / lobes;
      auto [x, y] = at(outer, a);
      if (k == 0) {
        cairo_line_to(cr, x, y);
        continue;
      }
      const double ap = from + (to - from) * (k - 1) / lobes;
      // The control points lie 14 per cent further out, at 0.2 and 0.9 of the lobe instead of
      // evenly placed, so the feathers lean toward the wing tip.
      auto [xa, ya] = at(outer * 1.14, ap + (a - ap) * 0.2);
      auto [xb, yb] = at(outer * 1.14, ap + (a - ap) * 0.9);
      cairo_curve_to(cr, xa, ya, xb, yb, x, y);
    }
    auto [xt, yt] = at(inner * 1.05, to + 0.12);  // the wing's tip, tucked in
    cairo_line_to(cr, xt, yt);
    // Goes back along the inner circle in 12 short lines, ending where the outline began. Using
    // `at` spares a separate arc direction for the mirrored wing.
    for (int k = 12; k >= 0; --k) {  // the inner edge along the piece
      auto [x, y] = at(inner, from + (to - from) * k / 12);
      cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // Each wing gets a box on its own side, so each is lit from its own top left.
    const double left = side > 0 ? cx + inner * std::cos(to) * 0.2 : cx - outer * 1.1;
    glossy(cr, falcon_brown, {left, cy - outer, outer * 0.9, outer * 1.4}, piece_rim(outer * 0.9, s));
    cairo_new_path(cr);
  }
  // Centre height and radius are both 0.19 s, so the head just touches the top of the picture. It
  // covers the upper ends of the wings.
  falcon_head(cr, cx, s * 0.19, s * 0.19, s);
}

void draw_dynamite(cairo_t* cr, double w, double h) {
  // three red sticks bound across the lower part, the fuse up the right side
  Rgb red = hex(0xd8282a);
  // Three sticks share the lower half less 1.5 units kept free below. With h = 40 each is (40 - 20
  // - 1.5) / 3, about 6.2 high.
  double top = h * 0.5, stick = (h - top - 1.5) / 3;
  for (int i = 0; i < 3; ++i) {
    double y = top + i * stick;
    rounded_rect(cr, 3, y, w - 6, stick, stick / 2);
    glossy(cr, red, {3, y, w - 6, stick}, 0.8, false);
    cairo_new_path(cr);
  }
  set_rgb(cr, hex(0x3a2a1a));
  // The bands reach half a unit past the sticks at top and bottom, so they seem to wrap round.
  for (double x : {w * 0.3, w * 0.7}) {
    cairo_rectangle(cr, x - 1.2, top - 0.5, 2.4, 3 * stick + 1);
  }
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The fuse starts one unit inside the top stick, so no gap shows between them.
  cairo_move_to(cr, w - 6, top + 1);
  cairo_curve_to(cr, w - 2, top - 5, w - 8, h * 0.2, w - 4, h * 0.12);
  cairo_stroke(cr);
  // Glow and spark share the fuse's end point; move the three together.
  glow(cr, w - 4, h * 0.12, 4, hex(0xffd040), 1.0);
  star_path(cr, w - 4, h * 0.12, 3.2, 1.1, 5);
  cairo_set_source_rgb(cr, 1, 1, 0.8);
  cairo_fill(cr);
}

void draw_pest_bubbles(cairo_t* cr, double w, double h) {
  const double xs[] = {0.1, 0.3, 0.5, 0.7, 0.9}, rs[] = {0.3, 0.45, 0.35, 0.5, 0.3};
  for (int i = 0; i < 5; ++i) {
    // Radii are shares of the height and positions shares of the width. Taking r from the height
    // rests the bubbles on one line: with h = 10 and r = 3 the centre is at 6.8 and the bottom at
    // 9.8.
    double x = w * xs[i], r = h * rs[i], y = h - r - 0.2;
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  }
}

void draw_pest_wing(cairo_t* cr, double w, double h) {
  double cx = w / 2, cy = h / 2, s = std::min(w, h);
  for (int side : {-1, 1})
    for (int k = 0; k < 2; ++k) {
      // Adding pi and flipping the sign mirrors the angle: k = 0 gives the upper wing on both
      // sides, k = 1 the lower.
      double a = side * (k == 0 ? -0.55 : 0.55) + (side < 0 ? M_PI : 0);
      // The centre lies 0.26 s out and the half length is 0.24 s, so a wing spans 0.02 to 0.5 s
      // from the middle and its root nearly touches the centre.
      ellipse(cr, cx + std::cos(a) * s * 0.26, cy + std::sin(a) * s * 0.26, s * 0.24, s * 0.12, a);
      cairo_set_source_rgba(cr, 0.8, 0.95, 1, 0.5);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 0.25, 0.45, 0.55, 0.9);
      cairo_set_line_width(cr, s * 0.012);
      cairo_stroke(cr);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + std::cos(a) * s * 0.46, cy + std::sin(a) * s * 0.46);
      cairo_stroke(cr);
    }
}

void draw_pest_frame(cairo_t* cr, double w, double h) {
  // a spiky purple ring: the pest's grip on its piece
  double cx = w / 2, cy = h / 2, s = std::min(w, h);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  star_path(cr, cx, cy, s * 0.5, s * 0.42, 16);
  // Keeps a line from joining the star to the circle. The circle's radius of 0.36 s is less than
  // the star's inner 0.42 s, so the ring is nowhere broken.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, s * 0.36, 0, 2 * M_PI);
  glossy(cr, hex(0x7a2bb0), {0, 0, w, h}, 0.8, false);
  cairo_new_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  pest_eyes(cr, cx, s * 0.12, s * 0.26, s * 0.085);  // peering over the top
}

}  // namespace

// Only registers the drawings; they run later, when an image is placed or rendered. The functions
// therefore hold no reference to anything local here.
void add_board_art(Art& art) {
  art.add("movingimg/jelly2.png", [](cairo_t* cr, double w, double h, int) { draw_tile(cr, w, h); });
  art.add("movingimg/pulp.png", [](cairo_t* cr, double w, double h, int) {
    // the tile flash: plain white, the game tints it
    rounded_rect(cr, 1, 1, w - 2, h - 2, w * 0.16);
    // Same box and corners as draw_tile.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
  });
  art.add("movingimg/jelly.png", [](cairo_t* cr, double w, double h, int) { draw_pulp_blob(cr, w, h); });
  art.add("movingimg/twirl2.png", [](cairo_t* cr, double w, double h, int) { draw_crate(cr, w, h); });
  art.add("movingimg/icing.png", [](cairo_t* cr, double w, double h, int) { draw_icing(cr, w, h); });
  art.add("movingimg/net2.png", [](cairo_t* cr, double w, double h, int) { draw_net(cr, w, h); });
  // Four pictures by hits left: worm4 has four gems and no crack, worm1 one gem and three cracks.
  // `hits` is captured by value, since the loop is over when the drawing runs.
  for (int hits = 1; hits <= 4; ++hits)
    art.add("movingimg/worm" + std::to_string(hits) + ".png", [hits](cairo_t* cr, double w, double h, int) {
      scarab(cr, w / 2, h / 2 + 1, std::min(w, h), hits, false);
    });
  art.add("movingimg/scarabfly.png", [](cairo_t* cr, double w, double h, int) {
    scarab(cr, w / 2, h / 2, std::min(w, h) * 0.95, 0, true);
  });
  art.add("movingimg/scarabshadow.png", [](cairo_t* cr, double w, double h, int) {
    // Same centre, size and pose as scarabfly.png, so the shadow fits the flying scarab; change
    // the two together.
    silhouette(cr, {0, 0, 0}, 1, [&] { scarab(cr, w / 2, h / 2, std::min(w, h) * 0.95, 0, true); });
  });
  art.add("movingimg/ing.png", [](cairo_t* cr, double w, double h, int) { draw_crown(cr, w, h); });
  art.add("movingimg/key.png", [](cairo_t* cr, double w, double h, int) {
    // Turned 45 degrees anticlockwise, teeth end up, the key lies along the diagonal, which leaves
    // room for a size above 1.
    key_shape(cr, w / 2, h / 2, std::min(w, h) * 1.05, -M_PI / 4);
  });
  art.add("movingimg/key2.png", [](cairo_t* cr, double w, double h, int) {
    // A smaller, level key in the lower part of the picture.
    key_shape(cr, w / 2, h * 0.76, std::min(w, h) * 0.72, 0);
  });
  art.add("movingimg/keyhole.png", [](cairo_t* cr, double w, double h, int) { draw_keyhole(cr, w, h); });
  art.add("movingimg/boneframe.png", [](cairo_t* cr, double w, double h, int) { draw_frame(cr, w, h); });
  art.add("movingimg/orb.png", [](cairo_t* cr, double w, double h, int) { draw_orb(cr, w, h); });
  art.add("movingimg/orb2.png", [](cairo_t* cr, double w, double h, int) { draw_orb_swirl(cr, w, h); });
  art.add("movingimg/orbbubble.png", [](cairo_t* cr, double w, double h, int) { draw_orb_bubble(cr, w, h); });
  art.add("movingimg/parrotface4.png", [](cairo_t* cr, double w, double h, int) { draw_falcon_face(cr, w, h); });
  art.add("movingimg/parrotshadow.png", [](cairo_t* cr, double w, double h, int) {
    // The shadow has a single pose, phase 0 with the wings up, whichever frame the falcon shows.
    silhouette(cr, {0, 0, 0}, 1, [&] { falcon(cr, w / 2, h / 2, std::min(w, h), 0); });
  });
  art.add("movingimg/parrotsheet.png", [](cairo_t* cr, double w, double h, int frame) {
    // The frame index is the wing phase, so the first four frames make one full beat.
    falcon(cr, w / 2, h / 2, std::min(w, h), frame);
  });
  art.add("movingimg/dynamite2.png", [](cairo_t* cr, double w, double h, int) { draw_dynamite(cr, w, h); });
  art.add("movingimg/pestbubbles.png", [](cairo_t* cr, double w, double h, int) { draw_pest_bubbles(cr, w, h); });
  art.add("movingimg/pestwing.png", [](cairo_t* cr, double w, double h, int) { draw_pest_wing(cr, w, h); });
  art.add("movingimg/pestframe2.png", [](cairo_t* cr, double w, double h, int) { draw_pest_frame(cr, w, h); });
}

}  // namespace assetgen
