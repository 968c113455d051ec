// The effect modules that no screen loads: the wobble and bounce transitions, the lightning
// generator and the vector class it uses.
#include <gtest/gtest.h>

#include <cmath>

#include "level/unloaded/effects.h"
#include "level/unloaded/util.h"
#include "level/unloaded/vector2d.h"
#include "world.h"

namespace {

using game::Vector2D;

// Checks the effect code in three parts: Vector2D by plain arithmetic, the transitions by stepping
// a headless runtime, and the lightning both on the stage and through its static frame functions.
// In the transition tests the effect works through a TransitionList that the test owns, and the
// object's position, scale and turn are read between frames. The lightning tests watch the parent
// group's children and the gamestate, which has to be set before a bolt can draw. A test that runs
// frames makes its own World, so neither clock nor stage carries over.
TEST(Vector2D, InstanceOperationsChangeInPlaceAndClassOperationsMakeNewVectors) {
  Vector2D v(3, 4);
  EXPECT_DOUBLE_EQ(v.magnitude(), 5);
  // Taken before the add, so it must still read (3, 4) once v has moved on to (4, 5).
  const Vector2D c = v.copy();
  v.add({1, 1});
  EXPECT_TRUE(c.equals({3, 4}));
  EXPECT_TRUE(v.equals({4, 5}));
  v.sub({4, 5});
  EXPECT_TRUE(v.equals({0, 0}));
  // No length: normalize leaves it alone.
  v.normalize();
  EXPECT_TRUE(v.equals({0, 0}));
  EXPECT_TRUE(Vector2D::Normalize({0, 0}).equals({0, 0}));
  Vector2D u(3, 4);
  u.normalize();
  EXPECT_NEAR(u.x, 0.6, 1e-12);
  EXPECT_NEAR(u.y, 0.8, 1e-12);
  // (x, y) becomes (y, -x): with (2, -3) that gives y = -3 and -x = -2.
  EXPECT_TRUE(Vector2D(2, -3).perpendicular().equals({-3, -2}));
  EXPECT_TRUE(Vector2D::Perpendicular({2, -3}).equals({-3, -2}));
  // The limit is an upper bound of each coordinate only.
  EXPECT_TRUE(Vector2D(10, -50).limit(5).equals({5, -50}));
  EXPECT_TRUE(Vector2D::Limit({10, 2}, 5).equals({5, 2}));
  EXPECT_TRUE(Vector2D(2, 3).mult(2).equals({4, 6}));
  EXPECT_TRUE(Vector2D(4, 6).div(2).equals({2, 3}));
  EXPECT_TRUE(Vector2D::Mult({1, 2}, 3).equals({3, 6}));
  EXPECT_TRUE(Vector2D::Div({3, 6}, 3).equals({1, 2}));
  EXPECT_TRUE(Vector2D::Add({1, 2}, {3, 4}).equals({4, 6}));
  EXPECT_TRUE(Vector2D::Sub({1, 2}, {3, 4}).equals({-2, -2}));
  EXPECT_DOUBLE_EQ(Vector2D(1, 2).dot({3, 4}), 11);
  // A positive quarter turn takes the x axis to the y axis. The cosine of M_PI / 2 is not exactly
  // 0 in a double, so the result is compared with a tolerance.
  const Vector2D r = Vector2D::Rotate({1, 0}, M_PI / 2);
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
  Vector2D turned(0, 2);
  turned.rotate(M_PI);
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(turned.y, -2, 1e-12);
  // The distance is the Euclidean one, either way round.
  EXPECT_DOUBLE_EQ(Vector2D(1, 1).dist({4, 5}), 5);
  EXPECT_DOUBLE_EQ(Vector2D::Dist({4, 5}, {1, 1}), 5);
  EXPECT_FALSE(Vector2D(1, 2).equals({1, 3}));
  EXPECT_TRUE(Vector2D::New(7, 8).equals({7, 8}));
}

TEST(Effects, DropitWobblesNearItsStartAndEndsThereAtScaleOneUnturned) {
  leveltest::World w;
  game::Effects fx(*w.rt);
  pf::TransitionList list;
  pf::Rect& r = w.rt->stage().add<pf::Rect>(10, 10);
  r.x = 100;
  r.y = 200;
  r.rotation = 30;
  fx.dropit(list, r);
  float most = 0;
  const double start = w.rt->now();
  // The largest offset on either axis is gathered frame by frame, because the end position alone
  // would not show that anything had moved.
  while (w.rt->now() - start < 1100) {
    w.rt->step();
    most = std::max({most, std::abs(r.x - 100), std::abs(r.y - 200)});
  }
  EXPECT_GT(most, 0);
  EXPECT_LE(most, 9.001f);
  EXPECT_FLOAT_EQ(r.x, 100);
  EXPECT_FLOAT_EQ(r.y, 200);
  EXPECT_FLOAT_EQ(r.xScale, 1);
  // The turn of 30 is not restored here, unlike in dropit_custom, which brings each child back to
  // its own turn.
  EXPECT_FLOAT_EQ(r.rotation, 0);
  EXPECT_EQ(list.activeCount(), 0u);
}

TEST(Effects, GroupWobblesReturnEachChildToTheStartAndTurnKeptOnIt) {
  leveltest::World w;
  game::Effects fx(*w.rt);
  pf::TransitionList list;
  pf::Group& g = w.rt->stage().add<pf::Group>();
  pf::Rect& a = g.add<pf::Rect>(10, 10);
  pf::Rect& b = g.add<pf::Rect>(10, 10);
  a.x = 10;
  a.y = 30;
  a.rotation = 15;
  b.x = 50;
  b.y = -40;
  b.rotation = -20;
  // The tuples hold pointers, so the copies made by the loops below still read the live objects.
  const auto starts = {std::tuple{&a, 10.0f, 30.0f, 15.0f}, std::tuple{&b, 50.0f, -40.0f, -20.0f}};
  fx.dropit_custom(list, g);
  w.run(100);
  EXPECT_GT(a.xScale, 1);  // on the way to 1.5
  // Each child carries its start while it wobbles off it.
  for (auto [obj, x, y, turn] : starts) {
    const game::EffectStart* start = obj->attached<game::EffectStart>();
    ASSERT_NE(start, nullptr);
    EXPECT_FLOAT_EQ(start->origx, x);
    EXPECT_FLOAT_EQ(start->origy, y);
    EXPECT_FLOAT_EQ(start->origrotation, turn);
  }
  w.run(1400);
  for (auto [obj, x, y, turn] : starts) {
    EXPECT_FLOAT_EQ(obj->x, x);
    EXPECT_FLOAT_EQ(obj->y, y);
    EXPECT_FLOAT_EQ(obj->rotation, turn);
    EXPECT_FLOAT_EQ(obj->xScale, 1);
  }
  // The scale of 3 and the kept turn are in place as soon as the call returns, before a frame has
  // run.
  fx.droppov(g, list);
  EXPECT_FLOAT_EQ(a.xScale, 3);
  EXPECT_FLOAT_EQ(b.yScale, 3);
  EXPECT_FLOAT_EQ(a.attached<game::EffectStart>()->origr, 15);
  EXPECT_FLOAT_EQ(b.attached<game::EffectStart>()->origr, -20);
  w.run(800);
  EXPECT_FLOAT_EQ(a.xScale, 1);
  EXPECT_FLOAT_EQ(a.rotation, 15);
  EXPECT_FLOAT_EQ(b.rotation, -20);
  // Cancelled by the list's owner, a chain starts no further step.
  fx.dropit_custom(list, g);
  // Long enough to be under way, short enough that steps of the chain are still to come.
  w.run(50);
  list.cancelAll();
  const float now = a.xScale;
  w.run(1500);
  EXPECT_FLOAT_EQ(a.xScale, now);
  // A removed object ends its chain.
  fx.dropit(list, b);
  b.removeSelf();
  w.run(1500);
}

TEST(Effects, ShowupAndShowdownOvershootTheirPlaceBothWaysAndRest) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "showup" : "showdown");
    leveltest::World w;
    game::Effects fx(*w.rt);
    pf::TransitionList list;
    pf::Rect& r = w.rt->stage().add<pf::Rect>(10, 10);
    // This is the resting place. The effect moves the object to its far start at once, then past
    // this place by 20 on one side, by 20 on the other, and back: 400, 80, 120, 100 for showup.
    r.y = 100;
    if (up)
      fx.showup(list, r, 400, 20);
    else
      fx.showdown(list, r, -100, 20);
    EXPECT_FLOAT_EQ(r.y, up ? 400 : -100);
    w.run(205);
    EXPECT_NEAR(r.y, up ? 80 : 120, 2);
    w.run(100);
    EXPECT_NEAR(r.y, up ? 120 : 80, 2);
    w.run(150);
    EXPECT_FLOAT_EQ(r.y, 100);
  }
}

TEST(Util, ALightningDrawsTwelveFramesWhileItsStateHoldsThenCleansUp) {
  leveltest::World w;
  game::Util util(*w.rt);
  pf::Group& parent = w.rt->stage().add<pf::Group>();
  util.gamestate = game::Util::GameState::lightning;
  util.newLightning(10, 10, 200, 300, &parent);
  ASSERT_EQ(parent.numChildren(), 1);
  auto* bolt = dynamic_cast<pf::Group*>(parent.child(1));
  ASSERT_NE(bolt, nullptr);
  int drawn = 0;
  // The count of 20 ends the loop even if the bolt never goes away.
  for (int i = 0; i < 20 && parent.numChildren() == 1; ++i) {
    w.rt->step();
    // The parent is asked first, since the step may have removed the bolt and its pointer must
    // then not be followed.
    if (parent.numChildren() == 1 && bolt->numChildren() > 0) ++drawn;
  }
  EXPECT_EQ(drawn, 12);
  EXPECT_EQ(parent.numChildren(), 0);
  EXPECT_EQ(util.gamestate, game::Util::GameState::ingame);
  // Out of the lightning state it stops at its first frame.
  util.newLightning(0, 0, 50, 50, &parent);
  w.rt->step();
  EXPECT_EQ(parent.numChildren(), 0);
}

TEST(Util, EachFrameSplitsTheBoltTwiceWithBranchesDecidedAlikeAndOffsetsWithinTheLimits) {
  const Vector2D from(0, 0), to(0, 200);
  for (long long ms : {16LL, 33LL, 1000LL, 123457LL}) {
    SCOPED_TRACE(ms);
    // Two rounds of splitting: 1, 2, 4 without branches, or 1, 3, 9 with them. A mixed decision
    // would give 6, which is refused.
    const auto lines = game::Util::boltframe(from, to, ms);
    // Without branches 4 pieces; with them every piece splits into three.
    EXPECT_TRUE(lines.size() == 4u || lines.size() == 9u) << lines.size();
    // The same frame time draws the same bolt.
    const auto again = game::Util::boltframe(from, to, ms);
    ASSERT_EQ(again.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) { EXPECT_TRUE(again[i].to.equals(lines[i].to)); }
    // The path runs from end to end; no point strays further than 40 + 20 from the line.
    EXPECT_TRUE(lines.front().from.equals(from));
    // The bolt runs down x = 0, so the x of an end is its distance from the line. The bound comes
    // to 60 + 42 = 102.
    for (const auto& s : lines) { EXPECT_LE(std::abs(s.to.x), 60.0 + 0.7 * 60 + 1e-9); }
    const int grey = game::Util::boltgrey(ms);
    EXPECT_GE(grey, 0);
    EXPECT_LE(grey, 255);
  }
}

}  // namespace
