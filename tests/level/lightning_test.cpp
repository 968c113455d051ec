// Lightning: the bolt's lines and path, the delayed strike between two pieces and its
// cancelling, and the line piece's beam with its fade.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "level/fx/sp_effects.h"
#include "platform/random.h"
#include "world.h"

namespace {

using leveltest::World;

// Checks the geometry of the lightning by reading drawn lines back from the display tree in screen
// coordinates. The ends of each line become a pair of points, and the core lines are joined into a
// graph that must form one unbranched path. The fixtures build on one another: one reaches the
// effects, the next starts a level and launches strikes through its timer list, the last finds the
// group a beam adds by comparing the stage before and after. A strike draws from a timer, so the
// tests must run the virtual clock before they look for lines.
struct Seg {
  pf::Point a, b;
};

// The ends of a straight line in screen coordinates.
Seg ends(const pf::DisplayObject* obj) {
  // A null or non-line object records a failure and yields a zero Seg, so the test goes on to
  // report instead of crashing on a null pointer. A line with other than two points yields the
  // same zero Seg.
  auto* l = dynamic_cast<const pf::Line*>(obj);
  EXPECT_NE(l, nullptr);
  if (!l || l->points->size() != 2) return {};
  return {l->localToContent(l->points.get()[0].x, l->points.get()[0].y), l->localToContent(l->points.get()[1].x, l->points.get()[1].y)};
}

// Joints pass through float transforms, so exact equality could split one joint into two points.
// 100 and 100.0004 count as the same, 100 and 100.002 do not.
bool same(pf::Point p, pf::Point q) { return std::abs(p.x - q.x) < 1e-3f && std::abs(p.y - q.y) < 1e-3f; }

// The core lines (every fifth) of a bolt as a graph: distinct points and their degrees.
struct Bolt {
  std::vector<Seg> cores;
  std::vector<pf::Point> points;
  // Runs parallel to points: degree[i] counts the core ends that meet at points[i], so both
  // vectors must grow together.
  std::vector<int> degree;
  // Finds a point by tolerant comparison or appends it with degree 0. Points are not removed, so
  // an index once returned stays valid.
  int at(pf::Point p) {
    for (std::size_t i = 0; i < points.size(); ++i)
      if (same(points[i], p)) return static_cast<int>(i);
    points.push_back(p);
    degree.push_back(0);
    return static_cast<int>(points.size()) - 1;
  }
  explicit Bolt(const pf::Group& g) {
    // Children count from 1 and the core is the fifth line of each block, so 5, 10, ... 160 picks
    // 32 cores out of 160 lines.
    for (int i = 5; i <= g.numChildren(); i += 5) cores.push_back(ends(g.child(i)));
    for (const Seg& s : cores) {
      ++degree[static_cast<std::size_t>(at(s.a))];
      ++degree[static_cast<std::size_t>(at(s.b))];
    }
  }
  // True when the cores run as one path with no branch from `from` to `to`.
  bool pathfrom(pf::Point from, pf::Point to) {
    // A union-find over the points: each starts as its own root. The constructor has already
    // entered the ends of all cores, so the lookups in the union loop add no point and root keeps
    // the right size.
    std::vector<int> root(points.size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int v) {
      while (root[static_cast<std::size_t>(v)] != v) v = root[static_cast<std::size_t>(v)];
      return v;
    };
    for (const Seg& s : cores) root[static_cast<std::size_t>(find(at(s.a)))] = find(at(s.b));
    // On an unbroken path of 32 cores there are 33 points. A `from` that is not on it would be
    // appended here as a 34th, and the count below would then reject the bolt.
    const int f = at(from), t = at(to);
    if (points.size() != cores.size() + 1) return false;  // a tree: no loops
    for (std::size_t v = 0; v < points.size(); ++v) {
      const int want = static_cast<int>(v) == f || static_cast<int>(v) == t ? 1 : 2;
      // The shared root is needed besides the count and the degrees: a path of 3 points beside a
      // separate triangle has 6 points and 5 cores with fitting degrees, yet is not one path.
      if (degree[v] != want || find(static_cast<int>(v)) != find(f)) return false;
    }
    return true;
  }
};

struct Sky : World {
  game::SpEffects& fx() { return game->spEffects(); }
  // Adds a new group at every call, so a test must keep the reference instead of calling again.
  pf::Group& group() { return rt->stage().add<pf::Group>(); }
};

// Thirty-two fits an offset that halves with each split until it is below one: 20, 10, 5, 2.5 and
// 1.25 make five splits, and 2 to the fifth is 32.
TEST(DrawLightning, FromTwentyABoltIsThirtyTwoGlowingSegmentsOnOnePath) {
  for (const float width : {1.0f, 2.0f}) {
    SCOPED_TRACE(width);
    Sky w;
    // A fixed seed makes the random offsets the same on each run.
    w.rt->random().seed(11);
    pf::Group& g = w.group();
    const pf::Point from{40, 60}, to{250, 380};
    w.fx().drawLightning(from.x, from.y, to.x, to.y, 20, 1, 0.9f, 0.8f, width, false, g);
    // Fatal on failure, because the child indices used below reach up to 160.
    ASSERT_EQ(g.numChildren(), 160);
    for (int block = 0; block < 32; ++block) {
      SCOPED_TRACE(block);
      const Seg core = ends(g.child(block * 5 + 5));
      for (int i = 1; i <= 4; ++i) {
        const auto& glow = *static_cast<const pf::Line*>(g.child(block * 5 + i));
        // With width 1 the four glow lines are 15, 7.5, 5 and 3.75 wide at alpha 0.05, 0.1, 0.15
        // and 0.2: narrower and denser towards the core.
        EXPECT_FLOAT_EQ(glow.strokeWidth, 15 * width / static_cast<float>(i));
        EXPECT_FLOAT_EQ(glow.alpha, 0.05f * static_cast<float>(i));
        EXPECT_EQ(glow.stroke, (pf::Color{0.47f, 0.04f, 0.79f, 1}));
        const Seg s = ends(&glow);
        EXPECT_TRUE(same(s.a, core.a) && same(s.b, core.b));
      }
      const auto& c = *static_cast<const pf::Line*>(g.child(block * 5 + 5));
      EXPECT_FLOAT_EQ(c.strokeWidth, 2 * width);
      EXPECT_FLOAT_EQ(c.alpha, 1);
      // The colour passed in reaches the core, while the glow keeps its own. Three different
      // channel values would reveal a swap.
      EXPECT_EQ(c.stroke, (pf::Color{1, 0.9f, 0.8f, 1}));
    }
    Bolt bolt(g);
    EXPECT_TRUE(bolt.pathfrom(from, to));

    // The first split moves the midpoint by exactly 10 in x and in y: it is the one point
    // that the first sixteen segments (towards the start) share with the last sixteen.
    std::vector<pf::Point> shared;
    auto add = [&](pf::Point p) {
      for (pf::Point q : shared)
        if (same(p, q)) return;
      shared.push_back(p);
    };
    // Compares both ends of each core in one half with both ends in the other, so the test need
    // not assume which core touches the midpoint or in which direction it was drawn.
    for (std::size_t i = 0; i < 16; ++i)
      for (std::size_t j = 16; j < 32; ++j)
        for (pf::Point p : {bolt.cores[i].a, bolt.cores[i].b})
          for (pf::Point q : {bolt.cores[j].a, bolt.cores[j].b})
            if (same(p, q)) add(p);
    ASSERT_EQ(shared.size(), 1u);
    // The straight midpoint is (145, 220), so the joint must lie at x 135 or 155 and y 210 or 230.
    EXPECT_FLOAT_EQ(std::abs(shared[0].x - (from.x + to.x) / 2), 10);
    EXPECT_FLOAT_EQ(std::abs(shared[0].y - (from.y + to.y) / 2), 10);
  }
}

TEST(DrawLightning, BelowOneTheSegmentIsDrawnStraight) {
  Sky w;
  pf::Group& g = w.group();
  g.x = 30;  // screen coordinates hold whatever the group's place
  // An offset of 0.9 allows no split, which leaves one block of five lines. With the group at x
  // 30, the line has to lie 30 further left inside it to appear at 10 on the screen.
  w.fx().drawLightning(10, 20, 110, 20, 0.9f, 1, 1, 1, 1, false, g);
  ASSERT_EQ(g.numChildren(), 5);
  for (int i = 1; i <= 5; ++i) {
    const Seg s = ends(g.child(i));
    EXPECT_TRUE(same(s.a, {10, 20}) && same(s.b, {110, 20})) << i;
  }
}

// The kinds lineh and linev have a beam of their own, made by dolightninglines and tested further
// down.
TEST(CanLightning, OnlyAPointStrikeDrawsABolt) {
  Sky w;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"point", true}, {"wrap", false}, {"lineh", false}, {"linev", false}, {"wrapone", false}, {"", false}};
  for (const auto& [kind, yes] : cases) { EXPECT_EQ(w.fx().canlightning(kind), yes) << kind; }
}

// A level on the board, with the lightning group and timer list the level keeps.
struct Strike : Sky {
  // The level must be running first: the pieces, the bolt group and the timer list all come from
  // it.
  Strike() { start("3", 5); }
  pf::Group& bolts() { return *level().lightninggroup(); }
  void strike(int from, int to, const std::string& kind = "point") {
    fx().dolightning(bolts(), piece(from), piece(to), kind, level().lightningtimers(), level().returnboardconfig(),
                     level().tilesgroup(), level().piecesgroup());
  }
};

TEST(DoLightning, ABoltStrikesLaterFromWhereThePiecesWere) {
  // Several seeds, because the core's width may come out as either of two values.
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Strike w;
    w.rt->random().seed(seed);
    // Sent to the back first, so that finding it in front afterwards proves the strike raised it.
    w.piece(30).toBack();
    const pf::Point a = w.piece(30).localToContent(0, 0), b = w.piece(58).localToContent(0, 0);
    w.strike(30, 58);
    EXPECT_EQ(w.rt->stage().child(w.rt->stage().numChildren()), &w.bolts());
    EXPECT_EQ(w.piece(30).parent()->child(w.piece(30).parent()->numChildren()), &w.piece(30));
    EXPECT_EQ(w.level().lightningtimers().activeCount(), 1u);
    // Only the timer exists so far; the group stays empty until it fires.
    EXPECT_EQ(w.bolts().numChildren(), 0);
    w.piece(30).x += 60;  // where the pieces go next makes no difference
    w.rt->step();
    w.run(250);
    ASSERT_EQ(w.bolts().numChildren(), 160);
    EXPECT_TRUE(Bolt(w.bolts()).pathfrom(a, b));
    const float core = static_cast<const pf::Line*>(w.bolts().child(5))->strokeWidth;
    // The core is twice the bolt's width, so 2 and 4 stand for widths 1 and 2.
    EXPECT_TRUE(core == 2 || core == 4) << core;
    EXPECT_EQ(static_cast<const pf::Line*>(w.bolts().child(5))->stroke, (pf::Color{1, 1, 1, 1}));
  }
}

TEST(DoLightning, SeveralBoltsShareTheGroupAndAWrapperDrawsNone) {
  Strike w;
  w.strike(30, 58);
  w.strike(30, 12);
  w.strike(30, 44, "wrapone");
  // The wrapone strike leaves no timer, so two timers give two bolts of 160 lines, 320 in all.
  EXPECT_EQ(w.level().lightningtimers().size(), 2u);
  w.run(300);
  EXPECT_EQ(w.bolts().numChildren(), 320);
}

TEST(DoLightning, ACancelledStrikeIsNeverDrawn) {
  Strike w;
  w.strike(30, 58);
  w.strike(12, 44);
  // Must come before the delay has passed: the list holds the timers that draw, so cancelling it
  // is enough to stop both bolts.
  w.level().lightningtimers().cancelAll();
  w.run(400);
  EXPECT_EQ(w.bolts().numChildren(), 0);
}

TEST(DoLightning, AStrikeIntoARemovedGroupIsHarmless) {
  Strike w;
  pf::Group& g = w.group();
  w.fx().dolightning(g, w.piece(30), w.piece(58), "point", w.level().lightningtimers(), w.level().returnboardconfig(),
                     nullptr, nullptr);
  // The group goes while the timer is pending. There is no expectation after the run: getting
  // through it is the test.
  g.removeSelf();
  w.run(300);
}

// The beam's group: the one object the call adds to the display.
struct Beam : Strike {
  pf::Group* beam(int cell, const std::string& kind) {
    // Taken before the call, so whatever is on the stage afterwards and not in this set was added
    // by it.
    const std::set<const pf::DisplayObject*> before = onstage();
    fx().dolightninglines(cell, kind, level().lightningtimers(), level().returnboardconfig(), level().tilesgroup(),
                          level().piecesgroup());
    pf::Group* made = nullptr;
    for (const auto& c : rt->stage().children())
      if (!before.count(c.get())) {
        // Fails on a second new object, since made is already set by then. The returned pointer
        // does not own the group, which goes when the beam has faded.
        EXPECT_EQ(made, nullptr);
        made = dynamic_cast<pf::Group*>(c.get());
      }
    EXPECT_NE(made, nullptr);
    return made;
  }
  std::set<const pf::DisplayObject*> onstage() {
    std::set<const pf::DisplayObject*> out;
    for (const auto& c : rt->stage().children()) out.insert(c.get());
    return out;
  }
  pf::Point spot(int cell) { return level().tile(cell)->child(1)->localToContent(0, 0); }
};

TEST(DoLightningLines, TheBeamSpansTheFirstToTheLastPlayableCellAndFades) {
  for (const std::string kind : {"lineh", "linev"}) {
    SCOPED_TRACE(kind);
    Beam w;
    const int cell = 40;
    const game::BoardConfig& cfg = w.level().returnboardconfig();
    // Cells count from 1 but the edge table from 0, hence cell - 1.
    const game::CellEdges e = cfg.edges.at(cell - 1);
    const float half = static_cast<float>(cfg.cheight) / 2;
    Seg want;
    if (kind == "lineh") {
      ASSERT_NE(e.left, e.right);
      // The beam runs half a cell past the centres of the end cells, then shifts by -2 on both
      // axes. With a cheight of 30 and centres at x 100 and 200 it spans 83 to 213.
      want = {{w.spot(e.left).x - half - 2, w.spot(e.left).y - 2}, {w.spot(e.right).x + half - 2, w.spot(e.right).y - 2}};
    } else {
      ASSERT_NE(e.top, e.bottom);
      want = {{w.spot(e.top).x - 2, w.spot(e.top).y - half - 2}, {w.spot(e.bottom).x - 2, w.spot(e.bottom).y + half - 2}};
    }
    w.level().piecesgroup()->toBack();
    pf::Group* g = w.beam(cell, kind);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->numChildren(), 1);
    const auto& l = *static_cast<const pf::Line*>(g->child(1));
    const Seg got = ends(&l);
    EXPECT_TRUE(same(got.a, want.a) && same(got.b, want.b))
        << got.a.x << "," << got.a.y << " " << got.b.x << "," << got.b.y;
    EXPECT_FLOAT_EQ(l.strokeWidth, static_cast<float>(cfg.height + 2));
    EXPECT_EQ(l.stroke, (pf::Color{0, 0.6f, 0, 1}));
    EXPECT_FLOAT_EQ(l.alpha, 0.8f);
    pf::Group* pieces = w.level().piecesgroup();
    EXPECT_EQ(pieces->parent()->child(pieces->parent()->numChildren()), pieces);

    // The Ref empties when the group is removed, whereas the raw pointer would dangle, so the
    // checks after the run go through it.
    pf::Ref<pf::Group> ref(g);
    w.run(250);
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->alpha, 0.01f);
    EXPECT_LT(ref->alpha, 1);
    // Brings the total to 450 ms, still within the fade; the next 70 ms take it to 520, just past
    // the end.
    w.run(200);
    EXPECT_TRUE(ref);
    w.run(70);
    EXPECT_FALSE(ref);  // faded to 0.01 in 500 ms and cleaned
  }
}

TEST(DoLightningLines, ARowOfOneCellGivesAPieceLongBeamAndNoEdgesGiveNone) {
  Beam w;
  game::BoardConfig& cfg = w.level().returnboardconfig();
  cfg.edges.at(39) = {0, 0, 40, 40};  // its row: this cell alone; its column: none
  const pf::Point c = w.spot(40);
  pf::Group* one = w.beam(40, "lineh");
  ASSERT_EQ(one->numChildren(), 1);
  const Seg s = ends(one->child(1));
  // Both edges are the same cell, so the beam is one cheight long around its centre.
  EXPECT_TRUE(same(s.a, {c.x - cfg.cheight / 2.0f - 2, c.y - 2}));
  EXPECT_TRUE(same(s.b, {c.x + cfg.cheight / 2.0f - 2, c.y - 2}));

  for (const std::string kind : {"linev", "wrap"}) {
    pf::Group* none = w.beam(40, kind);
    EXPECT_EQ(none->numChildren(), 0) << kind;
  }
  // Cells count from 1, so 0 lies off the board. The call still adds a group, empty, and the fade
  // removes it like a drawn one.
  pf::Ref<pf::Group> outside(w.beam(0, "lineh"));
  EXPECT_EQ(outside->numChildren(), 0);
  w.run(520);
  EXPECT_FALSE(outside);
}

}  // namespace
