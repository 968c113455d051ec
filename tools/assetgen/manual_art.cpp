// The 24 how-to-play pages: each a title, one or two small board diagrams
// drawn with the game's own piece images, and a short caption.
#include <cmath>
#include <sstream>

#include "art.h"
#include "manual_pages.h"

namespace assetgen {

namespace {

const Rgb ink = hex(0x4a1f4f), rim = hex(0xe8408a);

// Splits each row at whitespace, so a run of spaces counts as one gap. An empty square therefore
// needs a token of its own, "-" or ".", to keep the columns aligned.
std::vector<std::vector<std::string>> cells_of(const Board& b) {
  std::vector<std::vector<std::string>> out;
  for (auto& row : b.rows) {
    std::istringstream in(row);
    std::vector<std::string> cells;
    std::string c;
    while (in >> c) cells.push_back(c);
    out.push_back(cells);
  }
  return out;
}

std::string piece(const std::string& tail) { return "movingimg/candy" + tail + ".png"; }

// Draws one square from its token, peeling off the marks from the outside in: a final "!", a
// leading digit with "|", then one character with ":". So "2|n:ab!" means a ring, two layers, over
// = "n" and the image candyab.png. The token is taken by value because it is cut down on the way.
void draw_cell(cairo_t* cr, const Art& art, std::string t, double x, double y, double s) {
  bool ring = !t.empty() && t.back() == '!';
  if (ring) t.pop_back();
  // "-" leaves a hole without even the tile, while "." goes on to draw the tile and then no piece.
  if (t == "-") return;
  int layers = 0;
  if (t.size() > 2 && t[1] == '|') layers = t[0] - '0', t = t.substr(2);
  art.place(cr, "movingimg/jelly2.png", x - s * 0.03, y - s * 0.03, s * 1.06, s * 1.06);
  if (layers > 0) {
    rounded_rect(cr, x + s * 0.03, y + s * 0.03, s * 0.94, s * 0.94, s * 0.15);
    // Each layer darkens the tile: alpha is 0.47 for one, 0.69 for two and 0.91 for three.
    cairo_set_source_rgba(cr, 0.12, 0.02, 0.15, 0.25 + 0.22 * layers);
    cairo_fill(cr);
  }
  double in = s * 0.06, p = s - 2 * in;
  // Draws an image centred in the square, k times the inner size p, which is 0.88 of the cell. The
  // shift dy is a fraction of the cell and is applied before the turn, so it stays vertical at any
  // angle.
  auto put = [&](const std::string& path, double k = 1.0, double turn = 0, double dy = 0) {
    cairo_save(cr);
    cairo_translate(cr, x + s / 2, y + s / 2 + dy * s);
    cairo_rotate(cr, turn);
    art.place(cr, path, -p * k / 2, -p * k / 2, p * k, p * k);
    cairo_restore(cr);
  };
  std::string over;
  if (t.size() > 2 && t[1] == ':') over = t.substr(0, 1), t = t.substr(2);
  // The first match wins, so fixed symbols and the "s" and "$" prefixes are tested before the
  // general piece names. A three-character token ending in "1h" has no image of its own: it drops
  // the "h" and turns the remaining image by a quarter.
  if (t == ".") {
  } else if (t == "z") put(piece("z"), 1.1);
  else if (t == "#") put("movingimg/twirl2.png", 1.05);
  else if (t == "i") put("movingimg/icing.png", 1.05);
  else if (t == "*") put("movingimg/ing.png");
  else if (t == "K") put("movingimg/keyhole.png", 1.05);
  else if (t == "o") {
    put("movingimg/orb.png", 0.95);
    put("movingimg/orb2.png", 0.8);
  } else if (t[0] == 's') put("movingimg/worm" + t.substr(1) + ".png", 1.05);
  else if (t[0] == '$') put("movingimg/egg" + t.substr(1) + ".png", 1.05);
  else if (over == "O") {
    // These overlays have their own branches because the order matters: the orb goes behind the
    // piece and its second part in front.
    put("movingimg/orb.png", 1.05);
    put(piece(t), 0.8);
    put("movingimg/orb2.png", 1.0);
  } else if (over == "F") {
    put(piece(t), 0.7);
    put("movingimg/boneframe.png", 1.15);
  } else if (t.size() == 3 && t.substr(1) == "1h") put(piece(t.substr(0, 2)), 1, M_PI / 2);
  else if (t.size() >= 2 && t[1] == 'm') put(piece(t), 0.75);
  else if (t.size() >= 2 && t[1] == 'b') put(piece(t), 1.1);
  else put(piece(t), (over == "k" || over == "d") ? 0.9 : over == "p" ? 0.8 : 1.0, 0,
           (over == "k" || over == "d") ? -0.1 : 0);
  // The remaining overlays go on top of the piece already drawn. For "k" and "d" that piece was
  // shrunk to 0.9 and raised by a tenth of the cell, which leaves more of the lower part to the
  // overlay.
  if (over == "n") put("movingimg/net2.png", 1.12);
  if (over == "k") put("movingimg/key2.png", 1.05, 0, 0.06);
  if (over == "f") put("movingimg/parrotface4.png", 1.0);
  if (over == "d") {
    put("movingimg/dynamite2.png", 1.05);
    use_face(cr, Face::SlabBold, s * 0.3);
    centred_text(cr, "9", x + s * 0.5, y + s * 0.72, {1, 1, 1}, {0.2, 0, 0}, s * 0.06);
  }
  if (over == "p") {
    rounded_rect(cr, x + s * 0.2, y + s * 0.55, s * 0.6, s * 0.33, s * 0.04);
    cairo_set_source_rgba(cr, 0.2, 0.8, 0.1, 0.75);
    cairo_fill(cr);
    put("movingimg/pestframe2.png", 1.1);
    use_face(cr, Face::SlabBold, s * 0.3);
    centred_text(cr, "3", x + s * 0.5, y + s * 0.7, {1, 1, 1}, {0.2, 0, 0.2}, s * 0.06);
  }
  if (ring) {
    cairo_arc(cr, x + s / 2, y + s / 2, s * 0.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.9, 0.1, 0.95);
    cairo_set_line_width(cr, s * 0.08);
    cairo_stroke(cr);
  }
}

struct Layout {
  double x, y, cell;
};

}  // namespace

// Stands outside the unnamed namespaces so that other files can link to it, unlike draw_cell. (x,
// y) is the top left corner of the first square.
void draw_cells(cairo_t* cr, const Art& art, const Board& b, double x, double y, double cell) {
  auto cells = cells_of(b);
  for (size_t r = 0; r < cells.size(); ++r)
    for (size_t c = 0; c < cells[r].size(); ++c) draw_cell(cr, art, cells[r][c], x + c * cell, y + r * cell, cell);
}

namespace {

// Paints from back to front. The boards must be laid out before the beams and arrows, which look
// up their board's position and cell size in `at` by index; that index is not checked.
void draw_page(cairo_t* cr, const Art& art, const Page& pg, int number, double w, double h) {
  auto* bg = cairo_pattern_create_linear(0, 0, 0, h);
  add_stop(bg, 0, hex(0xfff8ee));
  add_stop(bg, 1, hex(0xffe6ef));
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);
  rounded_rect(cr, 4, 4, w - 8, h - 8, 14);
  set_rgb(cr, rim);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  rounded_rect(cr, 12, 12, w - 24, 36, 10);
  glossy(cr, rim, {12, 12, w - 24, 36}, 0.5, false, 0.35);
  cairo_new_path(cr);
  use_face(cr, Face::SlabBold, 17);
  centred_text(cr, pg.title, w / 2, 30, {1, 1, 1}, darker(rim, 0.5), 2);

  // boards: one centred, or two side by side with an arrow between
  std::vector<Layout> at;
  double top = 60, area = 190;
  size_t n = pg.boards.size();
  // Two boards share the width left after 12 at either side and 34 in the middle: at w = 300 each
  // gets 121. The arrow between them is 20 wide and fits that gap.
  double avail = n == 2 ? (w - 24 - 34) / 2 : w - 40;
  for (size_t i = 0; i < n; ++i) {
    auto cells = cells_of(pg.boards[i]);
    size_t cols = 0;
    for (auto& r : cells) cols = std::max(cols, r.size());
    // The tightest of width, height and the cap of 40 decides. At w = 300, a single board of 9
    // columns and 7 rows gets min(28.9, 27.1, 40) = 27.1.
    double cell = std::min({avail / cols, area / cells.size(), 40.0});
    double bw = cell * cols, bh = cell * cells.size();
    double cx = n == 2 ? (i == 0 ? 12 + avail / 2 : w - 12 - avail / 2) : w / 2;
    Layout l{cx - bw / 2, top + (area - bh) / 2, cell};
    rounded_rect(cr, l.x - 5, l.y - 5, bw + 10, bh + 10, 8);
    cairo_set_source_rgba(cr, 0.35, 0.12, 0.42, 0.85);
    cairo_fill(cr);
    draw_cells(cr, art, pg.boards[i], l.x, l.y, cell);
    at.push_back(l);
  }
  if (n == 2) {
    double ax = w / 2, ay = top + area / 2;
    cairo_move_to(cr, ax - 12, ay - 9);
    cairo_line_to(cr, ax + 8, ay);
    cairo_line_to(cr, ax - 12, ay + 9);
    cairo_close_path(cr);
    set_rgb(cr, rim);
    cairo_fill(cr);
  }
  for (auto& b : pg.beams) {
    const Layout& l = at[b.board];
    // Both end cells are included, so c0 = 1 and c1 = 3 cover three columns, drawn in by 1 on each
    // side. c0 and r0 must be the smaller ends.
    rounded_rect(cr, l.x + b.c0 * l.cell + 1, l.y + b.r0 * l.cell + 1, (b.c1 - b.c0 + 1) * l.cell - 2,
                 (b.r1 - b.r0 + 1) * l.cell - 2, l.cell * 0.25);
    cairo_set_source_rgba(cr, 1, 0.95, 0.4, 0.45);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 0.85, 0.1, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  for (auto& a : pg.arrows) {  // a two-headed swap arrow between cell centres
    const Layout& l = at[a.board];
    double x0 = l.x + (a.c0 + 0.5) * l.cell, y0 = l.y + (a.r0 + 0.5) * l.cell;
    double x1 = l.x + (a.c1 + 0.5) * l.cell, y1 = l.y + (a.r1 + 0.5) * l.cell;
    double ang = std::atan2(y1 - y0, x1 - x0), hs = l.cell * 0.28;
    // The first pass lays down the whole arrow wide and dark, the second a thinner white one over
    // it, leaving a dark outline. Finishing both heads within a pass keeps the dark shapes from
    // covering white ones.
    for (int pass = 0; pass < 2; ++pass) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_width(cr, pass == 0 ? l.cell * 0.2 : l.cell * 0.09);
      if (pass == 0) set_rgb(cr, ink); else cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
      cairo_stroke(cr);
      // The second head adds M_PI to face the other way. Each tip lies 0.6 hs beyond its cell
      // centre, and the back corners are 2.5 radians either side of the pointing direction.
      for (auto [x, y, d] : {std::tuple{x1, y1, ang}, {x0, y0, ang + M_PI}}) {
        cairo_move_to(cr, x + std::cos(d) * hs * 0.6, y + std::sin(d) * hs * 0.6);
        cairo_line_to(cr, x + std::cos(d + 2.5) * hs, y + std::sin(d + 2.5) * hs);
        cairo_line_to(cr, x + std::cos(d - 2.5) * hs, y + std::sin(d - 2.5) * hs);
        cairo_close_path(cr);
        if (pass == 0) {
          cairo_set_line_width(cr, l.cell * 0.1);
          cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
      }
    }
  }

  // caption
  use_face(cr, Face::Slab, 13);
  // The caption starts at 280 below boards. A page without boards starts it at 200, since
  // draw_goals fills the space above from y = 72.
  double y = pg.boards.empty() ? 200 : top + area + 30;
  for (auto& line : wrap_words(cr, pg.caption, w - 44)) {
    cairo_move_to(cr, 22, y);
    set_rgb(cr, ink);
    cairo_show_text(cr, line.c_str());
    y += 17.5;
  }
  use_face(cr, Face::Slab, 10);
  // The total is fixed text, so it has to be changed by hand when the number of pages changes.
  std::string folio = std::to_string(number) + " / 24";
  cairo_move_to(cr, w - 20 - text_width(cr, folio), h - 14);
  set_rgb(cr, rim);
  cairo_show_text(cr, folio.c_str());
}

// Fills two columns row by row: goal 3 lands at x = 155, y = 128. The columns are 125 apart and
// the boxes 118 wide, leaving a gap of 7.
void draw_goals(cairo_t* cr, const Art& art) {
  // the last page: the goal boxes as they stand over a level, a met one tinted and ticked
  const auto& goals = manual_goals();
  for (size_t i = 0; i < goals.size(); ++i) {
    const GoalBox& g = goals[i];
    double x = 30 + (i % 2) * 125, y = 76 + (i / 2) * 52;
    cairo_save(cr);
    rounded_rect(cr, x - 4, y - 4, 118, 42, 8);
    cairo_set_source_rgba(cr, 0.35, 0.12, 0.42, 0.9);
    cairo_fill(cr);
    art.place(cr, "skins/hudbox2.png", x, y + 8, 110, 26);
    use_face(cr, Face::Slab, 10);
    centred_text(cr, g.label, x + 55, y + 2, {1, 1, 1});
    use_face(cr, Face::SlabBold, 12);
    centred_text(cr, g.value, x + 55, y + 21, g.met ? Rgb{1, 1, 0} : Rgb{1, 1, 1});
    if (g.met) art.place(cr, "skins/checked.png", x + 2, y + 14, 16, 12);
    cairo_restore(cr);
  }
}

}  // namespace

// The drawers run later and reach the piece images through this pointer, so `art` must stay at the
// same address for as long as they may be called.
void add_manual_art(Art& art) {
  const Art* book_art = &art;
  for (size_t i = 0; i < manual_pages().size(); ++i) {
    art.add("manual/ins_page" + std::to_string(i + 1) + ".jpg", [book_art, i](cairo_t* cr, double w, double h, int) {
      const Page& pg = manual_pages()[i];
      draw_page(cr, *book_art, pg, static_cast<int>(i) + 1, w, h);
      // Has to follow draw_page, whose background covers the whole page.
      if (pg.boards.empty()) draw_goals(cr, *book_art);
    });
  }
}

}  // namespace assetgen
