// The 24 how-to-play pages: each a title, one or two small board diagrams
// drawn with the game's own piece images, and a short caption.
#include <cmath>
#include <sstream>

#include "art.h"

namespace assetgen {

namespace {

// A diagram board: rows from the top, cells separated by blanks.
//   a..f       plain piece          a1 / a1h  line piece (column / row)
//   a2 wrapper   z colour bomb   am mystery box   ab bear   abb bloom   $a star
//   #  crate   i  icing   s1..s4 scarab   *  crown   K  closed gold frame
//   o  caged orb   .  empty tile   -  hole (no tile)
//   prefixes: 1| 2| 3|  dark pulp layers on the tile;  n: net  k: key  f: falcon
//             p: pest  d: dynamite  O: orb key  F: opened gold frame
//   suffix !   marks the cell with a ring
struct Board {
  std::vector<std::string> rows;
};

struct Arrow {
  int board, c0, r0, c1, r1;
};

struct Beam {  // a highlight across cells c0..c1, r0..r1 of a board
  int board, c0, r0, c1, r1;
};

struct Page {
  std::string title;
  std::vector<Board> boards;  // one, or two shown as before -> after
  std::vector<Arrow> arrows;
  std::vector<Beam> beams;
  std::string caption;
};

const Rgb ink = hex(0x4a1f4f), rim = hex(0xe8408a);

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

void draw_cell(cairo_t* cr, const Art& art, std::string t, double x, double y, double s) {
  bool ring = !t.empty() && t.back() == '!';
  if (ring) t.pop_back();
  if (t == "-") return;
  int layers = 0;
  if (t.size() > 2 && t[1] == '|') layers = t[0] - '0', t = t.substr(2);
  art.place(cr, "movingimg/jelly2.png", x - s * 0.03, y - s * 0.03, s * 1.06, s * 1.06);
  if (layers > 0) {
    rounded_rect(cr, x + s * 0.03, y + s * 0.03, s * 0.94, s * 0.94, s * 0.15);
    cairo_set_source_rgba(cr, 0.12, 0.02, 0.15, 0.25 + 0.22 * layers);
    cairo_fill(cr);
  }
  double in = s * 0.06, p = s - 2 * in;
  auto put = [&](const std::string& path, double k = 1.0, double turn = 0, double dy = 0) {
    cairo_save(cr);
    cairo_translate(cr, x + s / 2, y + s / 2 + dy * s);
    cairo_rotate(cr, turn);
    art.place(cr, path, -p * k / 2, -p * k / 2, p * k, p * k);
    cairo_restore(cr);
  };
  std::string over;
  if (t.size() > 2 && t[1] == ':') over = t.substr(0, 1), t = t.substr(2);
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
  double avail = n == 2 ? (w - 24 - 34) / 2 : w - 40;
  for (size_t i = 0; i < n; ++i) {
    auto cells = cells_of(pg.boards[i]);
    size_t cols = 0;
    for (auto& r : cells) cols = std::max(cols, r.size());
    double cell = std::min({avail / cols, area / cells.size(), 40.0});
    double bw = cell * cols, bh = cell * cells.size();
    double cx = n == 2 ? (i == 0 ? 12 + avail / 2 : w - 12 - avail / 2) : w / 2;
    Layout l{cx - bw / 2, top + (area - bh) / 2, cell};
    rounded_rect(cr, l.x - 5, l.y - 5, bw + 10, bh + 10, 8);
    cairo_set_source_rgba(cr, 0.35, 0.12, 0.42, 0.85);
    cairo_fill(cr);
    for (size_t r = 0; r < cells.size(); ++r)
      for (size_t c = 0; c < cells[r].size(); ++c)
        draw_cell(cr, art, cells[r][c], l.x + c * cell, l.y + r * cell, cell);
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
    for (int pass = 0; pass < 2; ++pass) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_width(cr, pass == 0 ? l.cell * 0.2 : l.cell * 0.09);
      if (pass == 0) set_rgb(cr, ink); else cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
      cairo_stroke(cr);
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
  double y = pg.boards.empty() ? 200 : top + area + 30;
  for (auto& line : wrap_words(cr, pg.caption, w - 44)) {
    cairo_move_to(cr, 22, y);
    set_rgb(cr, ink);
    cairo_show_text(cr, line.c_str());
    y += 17.5;
  }
  use_face(cr, Face::Slab, 10);
  std::string folio = std::to_string(number) + " / 24";
  cairo_move_to(cr, w - 20 - text_width(cr, folio), h - 14);
  set_rgb(cr, rim);
  cairo_show_text(cr, folio.c_str());
}

const std::vector<Page>& pages() {
  static const std::vector<Page> book = {
      {"Swap to match",
       {{{"b c a f", "d d a d", "e a c f", "c f b e"}}, {{"b c a f", ". . . a", "e a c f", "c f b e"}}},
       {{0, 2, 1, 3, 1}},
       {},
       "Swipe a piece onto a neighbour to swap the two. Three or more of one colour in a row or a "
       "column clear away and score. A swap that makes no line goes back."},
      {"Falling and chains",
       {{{"f b e c", ". . . a", "a b b d", "c e a f"}}, {{"c a e c", "f b e a", "a b b d", "c e a f"}}},
       {},
       {{1, 0, 0, 2, 0}},
       "Pieces above a gap fall into it and new ones drop in from the top. Lines that the fall "
       "makes clear too: that is a chain, and its sounds climb with each link."},
      {"Six colours, six shapes",
       {{{"a b c", "d e f"}}},
       {},
       {},
       "Blue drop, yellow ball, orange square, red heart, purple diamond, green triangle: every "
       "colour has its own shape, so you can always play by shape alone."},
      {"Four in a line",
       {{{"e c b d", "a a f a", "d b a c", "f e c b"}}, {{"e c b d", ". a1h . .", "d b f c", "f e c b"}}},
       {{0, 2, 1, 2, 2}},
       {},
       "Match four in a line to make a line piece where you moved. Its stripes show the line it "
       "clears: a swipe left or right makes one for its row, a swipe up or down one for its column."},
      {"Line piece blast",
       {{{"e c b d f", "a a a1h b c", "d b c c e", "f e a b c"}}, {{"e c b d f", ". . . . .", "d b c c e", "f e a b c"}}},
       {},
       {{1, 0, 1, 4, 1}},
       "Clear a line piece in a match and it fires: the whole row (or column) it points along "
       "clears at once."},
      {"Wrapper",
       {{{"b c e a", "b e f d", "a b b d", "b f c e"}}, {{". c e a", ". e f d", "b2 . . d", "a f c e"}}},
       {{0, 0, 2, 0, 3}},
       {},
       "Where a row match crosses a column match, in an L or a T, a wrapper is made: a piece "
       "twisted in its wrapper."},
      {"Wrapper blast",
       {{{"c f e a d", "b a d e f", "f c a2 b c", "d e f a b", "a b c d e"}}},
       {},
       {{0, 1, 1, 3, 3}},
       "When a wrapper is cleared it swells and stays for a moment; on the next pass it bursts "
       "and clears the eight pieces around it."},
      {"Five in a line",
       {{{"f c e b a", "d d d b d", "e a c d c", "c f b e f"}}, {{"f c e b a", ". . . z .", "e a c b c", "c f b e f"}}},
       {{0, 3, 2, 3, 1}},
       {},
       "Match five in a line to make the colour bomb, the chocolate ball with sprinkles. It "
       "belongs to no colour."},
      {"Firing the colour bomb",
       {{{"a c a e", "f z a b", "a e c f", "b a d a"}}, {{"a! c a! e", "f a! z b", "a! e c f", "b a! d a!"}}},
       {{0, 1, 1, 2, 1}},
       {},
       "Swap the colour bomb with a piece: every piece of that colour clears. Line and wrapper "
       "blasts pass a colour bomb by; only a swap fires it. When a level is won, leftover bombs "
       "burst like wrappers."},
      {"Special pairs",
       {{{"c f e a d", "b a1 d1h e f", "f c a b c", "d e f a b"}}, {{"c f e a d", "b a1 d1h e f", "f c a b c", "d e f a b"}}},
       {{0, 1, 1, 2, 1}},
       {{1, 0, 1, 4, 1}, {1, 2, 0, 2, 3}},
       "Swap two specials together and they fire as one. Two line pieces clear a row and a "
       "column. A line piece with a wrapper clears three rows and three columns."},
      {"Wrappers together",
       {{{"c f e a d b c", "b a d e f a e", "f c e a c b d", "d e a2 b2 f d a", "a b c d e f c", "e d f b a c b", "c a b e d f a"}}},
       {{0, 2, 3, 3, 3}},
       {{0, 0, 0, 6, 6}},
       "Two wrappers swapped together clear the whole seven by seven square around them."},
      {"Colour bomb pairs",
       {{{"c z c1h e", "a c c d", "f e c b", "c d a c"}}, {{"c1h c1h z e", "a c1h c1h d", "f e c1h b", "c1h d a c1h"}}},
       {{0, 1, 0, 2, 0}},
       {},
       "Colour bomb with a line piece: every piece of that colour becomes a line piece and fires. "
       "With a wrapper they become wrappers. Two colour bombs clear the whole board."},
      {"Dark Pulp",
       {{{"a 1|b 2|c e", "3|d 3|f 2|a b", "c 2|e 1|b f", "e a c d"}}},
       {},
       {},
       "Dark tiles hold one to three layers of pulp. Each piece cleared on a tile takes one "
       "layer away. Clear every layer for the Dark Pulp goal."},
      {"Crates",
       {{{"c e f d", "b # a e", "a a d a", "f c b e"}}, {{"c e f d", "b 3|. a e", ". . . d", "f c b e"}}},
       {{0, 2, 2, 3, 2}},
       {},
       "A match next to a crate breaks it. Each crate counts four layers of pulp: one goes with "
       "the crate, three stay on its tile to clear."},
      {"Icing",
       {{{"d i b e", "i i c a", "b b f b", "e c a d"}}, {{"d i b e", ". . c a", ". . . f", "e c a d"}}},
       {{0, 2, 2, 3, 2}},
       {},
       "Icing never moves and never matches. A match next to it bites it away for points."},
      {"Nets",
       {{{"e c f b", "a n:d d b", "c b e d", "c e a f"}}, {{"e c f b", "a d! . .", "c b e b", "c e a f"}}},
       {{0, 3, 1, 3, 2}},
       {},
       "A piece in a net cannot be swiped, but it still matches with its colour. Match it, or "
       "blast it, to cut the net; the piece stays. Free every net for the Net goal."},
      {"Mystery boxes",
       {{{"c e b f", "b d e c", "am a d a", "f c b e"}}, {{"c e b f", "b d e c", "a2! . . d", "f c b e"}}},
       {{0, 2, 2, 3, 2}},
       {},
       "Match a mystery box to open it. It may hold a line piece, a wrapper or a colour bomb, a "
       "hidden star, or trouble: icing, a crate, a net, a scarab or dynamite."},
      {"Scarabs",
       {{{"s4 s3 s2 s1"}}},
       {},
       {},
       "A scarab never moves or matches. Each match beside it is a hit, one a move; its gems show "
       "the hits left and cracks the hits taken. After the fourth it flies away. Free them all "
       "for the Scarab goal."},
      {"Crowns",
       {{{"b * e", "c a d", "d a f", "e a b"}}, {{"b f e", "c d d", "d b f", "e * b"}}},
       {},
       {},
       "A crown cannot be matched, but it can be swapped and it falls like a piece. Clear the "
       "pieces under it to bring it down to the bottom of its column, where it is collected."},
      {"Keys and the gold frame",
       {{{"c k:a e", "K f k:d", "b e a"}}, {{"c b e", "F:d f c", "b e a"}}},
       {},
       {},
       "Clear every piece that carries a key. Then the gold frame opens: its piece matches again "
       "and fires as a row, a column and a wrapper at once. Set it off to win the Gold Frame."},
      {"Bears, stars and the falcon",
       {{{"cb $c f:d", "a e b"}}},
       {},
       {},
       "Clear a bear piece and it blooms into a flower. Stars hide in mystery boxes: clear them "
       "to collect them. The falcon hops to a new piece each time its piece is cleared; skip it "
       "as often as the goal says."},
      {"Orbs",
       {{{"o c o", "a O:b e", "o f a"}}},
       {},
       {},
       "Orbs sit caged and never match. Clear the piece with the orb key and a lightning bolt "
       "frees a caged orb, whose cell holds the next key. Clear every key to free every orb."},
      {"Dynamite and the pest",
       {{{"c d:a e", "b f p:c", "e a d"}}},
       {},
       {},
       "Dynamite counts down while the board rests. Clear its piece in time to defuse it, or it "
       "explodes into trouble. The pest fills its gauge; when it is full it leaves a hole and "
       "jumps. Hit it with matches until it is gone."},
      {"Goals and modes",
       {},
       {},
       {},
       "The goals of a level stand at the top with their counts; each is ticked when met. Win by "
       "meeting them all before the swaps or the clock run out. RELAXED and EASY give more swaps, "
       "no clock and no dynamite; MEDIUM plays each level as built; HARD and EXPERT give fewer "
       "swaps and seconds and shorter fuses. Stuck? A hint pulses, and a board with no move "
       "left reshuffles."},
  };
  return book;
}

void draw_goals(cairo_t* cr, const Art& art, double w) {
  // the last page: the goal boxes as they stand over a level
  const char* labels[][2] = {{"Dark Pulp", "12 / 33"}, {"Moves Left", "18"}, {"Score Cap", "25,000"}, {"Time", "02:41"}};
  for (int i = 0; i < 4; ++i) {
    double x = 30 + (i % 2) * 125, y = 76 + (i / 2) * 52;
    cairo_save(cr);
    rounded_rect(cr, x - 4, y - 4, 118, 42, 8);
    cairo_set_source_rgba(cr, 0.35, 0.12, 0.42, 0.9);
    cairo_fill(cr);
    art.place(cr, "skins/hudbox2.png", x, y + 8, 110, 26);
    use_face(cr, Face::Slab, 10);
    centred_text(cr, labels[i][0], x + 55, y + 2, {1, 1, 1});
    use_face(cr, Face::SlabBold, 12);
    centred_text(cr, labels[i][1], x + 55, y + 21, {1, 1, 1});
    if (i == 0) art.place(cr, "skins/checked.png", x + 2, y + 14, 16, 12);
    cairo_restore(cr);
  }
  (void)w;
}

}  // namespace

void add_manual_art(Art& art) {
  const Art* book_art = &art;
  for (size_t i = 0; i < pages().size(); ++i) {
    art.add("manual/ins_page" + std::to_string(i + 1) + ".jpg", [book_art, i](cairo_t* cr, double w, double h, int) {
      const Page& pg = pages()[i];
      draw_page(cr, *book_art, pg, static_cast<int>(i) + 1, w, h);
      if (pg.boards.empty()) draw_goals(cr, *book_art, w);
    });
  }
}

}  // namespace assetgen
