/*
 * Draws flickering bolts from a listener that runs once per frame. newLightning registers a bolt,
 * frame clears and redraws its lines from boltframe and boltgrey, and stop takes it down. The
 * random draws are seeded from the frame's time, so the two static functions give the same result
 * for the same arguments. All bolts share gamestate, which has to be set to lightning before a new
 * bolt's first frame, or that frame ends it.
 */
#include "level/unloaded/util.h"

#include <algorithm>
#include <cmath>

namespace game {

// The group is held by a Ref, since its parent may remove it while the bolt runs. A listener of 0
// means none is registered.
struct Util::Bolt {
  Vector2D from, to;
  pf::Ref<pf::Group> group;
  int listener = 0;
  int counter = 0;
  bool done = false;
  bool stopped = false;
};

// The listeners capture this, so none may stay registered after the object is gone.
Util::~Util() {
  for (const auto& b : bolts_)
    if (!b->stopped && b->listener) rt_.removeFrameListener(b->listener);
}

int Util::boltgrey(long long ms) {
  pf::Random r(static_cast<std::uint64_t>(ms));
  return r.random(0, 255);
}

// Each round turns a piece into two, or three with branches, so a frame has 4 or 9 segments. A
// branch has half the width and alpha of its piece, down to a quarter for a branch of a branch.
std::vector<Util::Segment> Util::boltframe(Vector2D from, Vector2D to, long long ms) {
  std::vector<Segment> lines{{from, to, 1, 1}};
  pf::Random branch(static_cast<std::uint64_t>(ms));
  // One draw decides the branches of the whole frame.
  const bool branches = branch.random(1, 2) == 1;
  for (int limit : {40, 20}) {
    std::vector<Segment> next;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Segment& s = lines[i];
      // The piece's position enters the seed, so that pieces of one frame bend differently.
      pf::Random r(static_cast<std::uint64_t>(ms * static_cast<long long>(i + 1)));
      Vector2D mid = Vector2D::Div(Vector2D::Add(s.from, s.to), 2);
      // When both ends coincide, the normal stays zero and the midpoint is not moved.
      const Vector2D normal = Vector2D::Normalize(Vector2D::Sub(s.to, s.from).perpendicular());
      mid.add(Vector2D::Mult(normal, r.random(-limit, limit)));
      next.push_back({s.from, mid, s.width, s.alpha});
      next.push_back({mid, s.to, s.width, s.alpha});
      if (branches) {
        // On from the moved midpoint, in the direction from the piece's start to it.
        const Vector2D reach = Vector2D::Mult(Vector2D::Sub(mid, s.from), 0.7);
        next.push_back({mid, Vector2D::Add(mid, reach), s.width / 2, s.alpha / 2});
      }
    }
    // Replaced only after the inner loop, which holds references into the old list.
    lines = std::move(next);
  }
  return lines;
}

void Util::newLightning(float x1, float y1, float x2, float y2, pf::Group* parent) {
  auto bolt = std::make_shared<Bolt>();
  bolt->from = {x1, y1};
  bolt->to = {x2, y2};
  pf::Group& into = parent ? *parent : rt_.stage();
  bolt->group = pf::Ref<pf::Group>(into.add<pf::Group>());
  // A weak pointer leaves ownership with bolts_ alone; the listener does not keep the bolt alive.
  std::weak_ptr<Bolt> weak = bolt;
  bolt->listener = rt_.addFrameListener([this, weak] {
    if (auto b = weak.lock()) frame(b);
  });
  // Bolts that have stopped are let go.
  bolts_.erase(std::remove_if(bolts_.begin(), bolts_.end(), [](const auto& b) { return b->stopped; }), bolts_.end());
  bolts_.push_back(std::move(bolt));
}

// The bolt stays in bolts_ until the next newLightning clears it out. Turning the state back also
// ends any other running bolt at its next frame, unless the state is set to lightning again first.
void Util::stop(Bolt& b) {
  b.stopped = true;
  if (pf::Group* g = b.group.get()) g->removeSelf();
  rt_.removeFrameListener(b.listener);
  b.listener = 0;
  gamestate = GameState::ingame;
}

void Util::frame(const std::shared_ptr<Bolt>& bolt) {
  Bolt& b = *bolt;
  if (b.stopped) return;
  pf::Group* group = b.group.get();
  if (b.done || gamestate != GameState::lightning || !group) {
    stop(b);
    return;
  }
  // The twelfth call sets done but still draws; the thirteenth finds it set and stops the bolt.
  if (++b.counter >= 12) {
    b.done = true;
    b.counter = 0;
  }
  while (group->numChildren() > 0) group->child(group->numChildren())->removeSelf();
  // One reading of the clock serves both the grey level and the path of this frame.
  const long long ms = static_cast<long long>(rt_.now());
  const float grey = static_cast<float>(boltgrey(ms)) / 255;
  for (const Segment& s : boltframe(b.from, b.to, ms)) {
    pf::Line& line = group->add<pf::Line>(static_cast<float>(s.from.x), static_cast<float>(s.from.y),
                                          static_cast<float>(s.to.x), static_cast<float>(s.to.y));
    line.strokeWidth = s.width;
    line.setStrokeColor(grey, grey, grey, s.alpha);
  }
}

}  // namespace game
