/*
 * Draws lightning as plain line objects in display groups. A bolt is split recursively into short
 * segments whose lines stay in the caller's group, since nothing here removes them; a beam gets
 * its own group on the stage, which fades and is then cleaned. End points travel as screen
 * coordinates until the shared line helper converts them to the group's local ones. Delayed
 * callbacks hold weak handles to this object and to their group, and check both before drawing or
 * cleaning.
 */
#include "level/fx/sp_effects.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/play/level.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace game {

namespace {

constexpr pf::Color kGlow{0.47f, 0.04f, 0.79f, 1};
constexpr double kBeamFadeMs = 500;

// A straight line between two screen points, into a group.
pf::Line& line(pf::Group& group, pf::Point a, pf::Point b, pf::Color colour, float width, float alpha) {
  const pf::Point la = group.contentToLocal(a.x, a.y), lb = group.contentToLocal(b.x, b.y);
  pf::Line& l = group.add<pf::Line>(la.x, la.y, lb.x, lb.y);
  l.setStrokeColor(colour.r, colour.g, colour.b);
  l.strokeWidth = width;
  l.alpha = alpha;
  return l;
}

// The screen position of the first child of a cell's tile.
const pf::DisplayObject* tilespot(pf::Group* tiles, int cell) {
  // Null stands for "no such end": a cell of 0 or less, a missing tile or a tile that is not a
  // group.
  if (!tiles || cell <= 0) return nullptr;
  const pf::DisplayObject* tile = tiles->child(cell);
  const auto* g = dynamic_cast<const pf::Group*>(tile);
  return g ? g->child(1) : nullptr;
}

}  // namespace

void SpEffects::drawLightning(float x1, float y1, float x2, float y2, float displacement, float red, float green,
                              float blue, float width, bool /*flag*/, pf::Group& group) {
  // Halving the displacement is what ends the recursion: 20 goes to 10, 5, 2.5, 1.25 and 0.625,
  // which makes 32 segments of five lines each.
  if (displacement < 1) {
    // At width 1 the glow runs from 15 wide at alpha 0.05 to 3.75 wide at alpha 0.2; the core is
    // added last, so it lies on top.
    for (int i = 1; i <= 4; ++i)
      line(group, {x1, y1}, {x2, y2}, kGlow, 15 * width / static_cast<float>(i), 0.05f * static_cast<float>(i));
    line(group, {x1, y1}, {x2, y2}, {red, green, blue, 1}, 2 * width, 1);
    return;
  }
  pf::Random& rnd = game_.runtime().random();
  const float mx = (x1 + x2) / 2 + (static_cast<float>(rnd.random(0, 1)) - 0.5f) * displacement;
  const float my = (y1 + y2) / 2 + (static_cast<float>(rnd.random(0, 1)) - 0.5f) * displacement;
  drawLightning(x1, y1, mx, my, displacement / 2, red, green, blue, width, false, group);
  drawLightning(x2, y2, mx, my, displacement / 2, red, green, blue, width, false, group);
}

void SpEffects::dolightning(pf::Group& group, pf::DisplayObject& from, pf::DisplayObject& to, const std::string& kind,
                            pf::TimerList& timers, BoardConfig& /*config*/, pf::Group* /*tiles*/,
                            pf::Group* /*pieces*/) {
  if (kind != "point") return;
  // Both ends are read now, so the delayed strike does not need either piece to exist still.
  const pf::Point a = from.localToContent(0, 0), b = to.localToContent(0, 0);
  group.toFront();
  from.toFront();
  pf::Runtime& rt = game_.runtime();
  std::weak_ptr<char> alive = alive_;
  pf::Ref<pf::Group> into(group);
  timers += rt.performWithDelay(rt.random().random(250), [this, alive, into, a, b](const pf::TimerEvent&) {
    pf::Group* g = into.get();
    if (alive.expired() || !g) return;
    const float width = static_cast<float>(game_.runtime().random().random(2));
    drawLightning(a.x, a.y, b.x, b.y, 20, 1, 1, 1, width, false, *g);
  });
}

void SpEffects::dolightninglines(int cell, const std::string& kind, pf::TimerList& /*timers*/, BoardConfig& config,
                                 pf::Group* tiles, pf::Group* pieces) {
  pf::Runtime& rt = game_.runtime();
  pf::Group& beam = rt.stage().add<pf::Group>();

  CellEdges edges;
  // Cells count from 1 and the list from 0, so cell 1 reads edges[0]; a cell out of range keeps
  // the default edges.
  if (cell >= 1 && static_cast<std::size_t>(cell) <= config.edges.size())
    edges = config.edges[static_cast<std::size_t>(cell - 1)];
  const bool row = kind == "lineh";
  const pf::DisplayObject* first = nullptr;
  const pf::DisplayObject* last = nullptr;
  if (row) {
    first = tilespot(tiles, edges.left);
    last = tilespot(tiles, edges.right);
  } else if (kind == "linev") {
    first = tilespot(tiles, edges.top);
    last = tilespot(tiles, edges.bottom);
  }
  // With an end missing or another kind, no line is drawn, but the empty group still goes through
  // the fade below and is cleaned.
  if (first && last) {
    const float half = static_cast<float>(config.cheight) / 2;
    pf::Point a = first->localToContent(0, 0), b = last->localToContent(0, 0);
    // The beam reaches half a piece past the centres of the end cells.
    if (row) {
      a.x -= half;
      b.x += half;
    } else {
      a.y -= half;
      b.y += half;
    }
    a = {a.x - 2, a.y - 2};
    b = {b.x - 2, b.y - 2};
    line(beam, a, b, {0, 0.6f, 0, 1}, static_cast<float>(config.height + 2), 0.8f);
    if (pieces) pieces->toFront();
  }

  std::weak_ptr<char> alive = alive_;
  pf::Ref<pf::Group> ref(beam);
  pf::Tween fade;
  fade.time = kBeamFadeMs;
  fade.alpha = 0.01f;
  fade.onComplete = [this, alive, ref] {
    if (!alive.expired() && ref) game_.gameconfig().groupClean(*ref);
  };
  tasks_ += rt.transitionTo(beam, fade);
}

}  // namespace game
