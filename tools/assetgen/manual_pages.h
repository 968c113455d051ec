// The 24 how-to-play pages as data: each page's title, its board diagrams (one, or a
// before and an after), the swap arrows and highlights on them, and its caption; and the goal
// boxes of the last page. The generator draws them; a test plays their swaps by the game's
// own rules, so that a picture never shows what the game does not do.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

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

// One of the goal boxes that the last page shows as they stand over a level.
struct GoalBox {
  std::string label, value;
  bool met;  // ticked, as the game ticks a goal that is met
};

inline const std::vector<Page>& manual_pages() {
  static const std::vector<Page> book = {
      {"Swap to match",
       {{{"b c a f", "d d a d", "e a c f", "c f b e"}}, {{"b c a f", ". . . a", "e a c f", "c f b e"}}},
       {{0, 2, 1, 3, 1}},
       {},
       "Swipe a piece onto a neighbour to swap the two. Three or more of one colour in a row or a "
       "column clear away and score. A swap that makes no line goes back."},
      {"Falling and chains",
       {{{"f a a c", ". . . a", "a b b d", "c e a f"}}, {{"d e b c", "f a a a", "a b b d", "c e a f"}}},
       {},
       {{1, 1, 1, 3, 1}},
       "Pieces above a gap fall into it and new ones drop in from the top. Lines that the fall "
       "makes clear too: that is a chain, and its sounds climb with each link."},
      {"Six colours, six shapes",
       {{{"a b c", "d e f"}}},
       {},
       {},
       "Blue drop, yellow ball, orange square, red heart, purple diamond, green triangle: every "
       "colour has its own shape, so you can always play by shape alone."},
      {"Four in a line",
       {{{"e c b d", "a a f a", "d b a c", "f e c b"}}, {{"e c b d", ". . a1 .", "d b f c", "f e c b"}}},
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
       {{{"c f e a d", "b a d e f", "f a a2 a c", "d e f a b", "a b c d e"}}},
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
       {{{"c f e a d", "b a1 d1h e f", "f c a b c", "d e f a b"}}, {{"c f . a d", ". . . . .", "f c . b c", "d e . a b"}}},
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

inline const std::vector<GoalBox>& manual_goals() {
  static const std::vector<GoalBox> goals = {
      {"Dark Pulp", "33 / 33", true}, {"Moves Left", "18", false}, {"Score Cap", "25,000", false},
      {"Time left", "02:41", false}};
  return goals;
}

}  // namespace assetgen
