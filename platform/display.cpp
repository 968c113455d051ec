/*
 * Places the objects of a scene tree, hit-tests them, moves them between groups and steps sprite
 * animation. Points go from an object's own space to content space by multiplying the local
 * transforms up the parent chain, and back through the inverse. Each object holds a raw pointer to
 * its parent while the group's child list owns it, so moving or removing one goes through
 * `detach`, which hands the ownership back. Joining a group passes the runtime down the subtree,
 * and sizes, image keys and the list of live sprites depend on it. Changes leave stamps up the
 * tree.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "platform/task_group.h"

namespace pf {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

void Bounds::add(float px, float py) {
  if (empty) {
    xMin = xMax = px;
    yMin = yMax = py;
    empty = false;
    return;
  }
  xMin = std::min(xMin, px);
  xMax = std::max(xMax, px);
  yMin = std::min(yMin, py);
  yMax = std::max(yMax, py);
}

void Bounds::add(const Bounds& b) {
  // An empty box adds nothing; its coordinates would otherwise stretch this one to a place where
  // nothing is.
  if (b.empty) return;
  add(b.xMin, b.yMin);
  add(b.xMax, b.yMax);
}

// The right-hand transform is applied first. A parent scaled by 2 and moved by 10, times a child
// moved by 5, gives tx = 2 * 5 + 10 = 20.
Affine Affine::operator*(const Affine& o) const {
  Affine r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

Affine Affine::inverse() const {
  float det = a * d - b * c;
  Affine r;
  // An object scaled to nothing has no inverse; an all-zero transform stands in for it rather than
  // a division by zero.
  if (std::fabs(det) < 1e-12f) return Affine{0, 0, 0, 0, 0, 0};
  float inv = 1.0f / det;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  // Undoes the translation in the already inverted axes: scale 2 with tx 10 gives scale 0.5 with
  // tx -5.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// ---------------------------------------------------------------- DisplayObject

// The marks of every tree are counted in rounds: a change stamps its object and the groups
// above it with the round's number, up to the first already stamped in this round (its groups
// above are too); what draws a tree starts a new round once it has read the marks.
void markChanged(DisplayObject& obj) {
  for (DisplayObject* o = &obj; o && o->changedAt_ != markRound; o = o->parent_) o->changedAt_ = markRound;
}

// One increment makes every earlier stamp old, without a walk over the trees.
void markChangesSeen() { ++markRound; }

// Marks the whole subtree, though children stay in their group's list; only the top object is
// detached, by `removeSelf`.
void DisplayObject::markRemoved() {
  removed_ = true;
  if (!boundGroups_.empty()) TaskGroup::boundRemoved(boundGroups_);
  if (kind_ == Kind::Sprite && runtime_) runtime_->unlistSprite(static_cast<Sprite&>(*this));
  if (auto* g = dynamic_cast<Group*>(this)) {
    for (auto& c : g->children_) c->markRemoved();
  }
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  if (parent_) {
    // The group's reference may be the last one, so it is held here while the object is marked,
    // then handed to the runtime.
    auto keep = parent_->detach(*this);
    markRemoved();
    if (runtime_ && keep) runtime_->bury(std::move(keep));
  } else {
    markRemoved();
  }
}

void DisplayObject::toFront() {
  if (!parent_) return;
  parent_->insert(-1, *this);
}

void DisplayObject::toBack() {
  if (!parent_) return;
  parent_->insert(1, *this);
}

Affine DisplayObject::localTransform() const {
  // Sine and cosine are worked out again only when the rotation differs from the one they were
  // made for.
  if (rotation != turned_) {
    float r = rotation * kDegToRad;
    cos_ = std::cos(r);
    sin_ = std::sin(r);
    turned_ = rotation;
  }
  const float cs = cos_, sn = sin_;
  Affine t;
  t.a = cs * xScale;
  t.b = sn * xScale;
  t.c = -sn * yScale;
  t.d = cs * yScale;
  t.tx = x;
  t.ty = y;
  return t;
}

Affine DisplayObject::contentTransform() const {
  Affine t = localTransform();
  // Each parent multiplies from the left, so the object's own transform acts first and the
  // outermost group's last.
  for (const Group* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
  return t;
}

Point DisplayObject::contentToLocal(float cx, float cy) const { return contentTransform().inverse().apply(cx, cy); }

Bounds DisplayObject::localBox() const {
  Bounds b;
  float w = width(), h = height();
  // The anchor is the fraction of the size that lies before the origin: width 100 with anchor 0.5
  // spans -50 to 50, with anchor 0 it spans 0 to 100.
  b.add(-anchorX * w, -anchorY * h);
  b.add((1 - anchorX) * w, (1 - anchorY) * h);
  return b;
}

Bounds DisplayObject::contentBounds() const {
  Bounds out;
  if (auto* g = dynamic_cast<const Group*>(this)) {
    // A group's bounds are the union of its children's, hidden ones included.
    for (auto& c : g->children()) out.add(c->contentBounds());
    return out;
  }
  Bounds lb = localBox();
  if (lb.empty) return out;
  Affine t = contentTransform();
  // All four corners are needed, since under rotation any of them can be the outermost: a 100 by
  // 100 box turned by 45 degrees is about 141 wide.
  for (auto [px, py] : {std::pair{lb.xMin, lb.yMin}, {lb.xMax, lb.yMin}, {lb.xMin, lb.yMax}, {lb.xMax, lb.yMax}}) {
    Point p = t.apply(px, py);
    out.add(p.x, p.y);
  }
  return out;
}

bool DisplayObject::hits(float cx, float cy) const {
  Bounds lb = localBox();
  if (lb.empty) return false;
  // The test is made in the object's own space, so a rotated box is hit by its true shape and not
  // by its wider content bounds.
  Point p = contentToLocal(cx, cy);
  return p.x >= lb.xMin && p.x <= lb.xMax && p.y >= lb.yMin && p.y <= lb.yMax;
}

bool DisplayObject::effectivelyVisible() const {
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (!o->isVisible || o->alpha <= 0) return false;
  }
  return true;
}

float DisplayObject::effectiveAlpha() const {
  float a = 1;
  for (const DisplayObject* o = this; o; o = o->parent_) a *= o->alpha;
  return a;
}

// ---------------------------------------------------------------- Group

void Group::adopt(std::shared_ptr<DisplayObject> obj, int index) {
  obj->parent_ = this;
  // The group is stamped, not the object: one already stamped this round would end the walk before
  // it reached its new parents.
  markChanged(*this);
  // The object and everything under it learn the runtime (children made before this group
  // joined one too); its sprites join the runtime's list of sprites.
  relink(*obj);
  // Indexes count from 1 and any outside the list appends, which is how -1 means last. Siblings
  // pushed up keep their old `slot_`, so it is a hint and not a position to rely on.
  if (index < 1 || index > numChildren()) {
    obj->slot_ = children_.size();
    children_.push_back(std::move(obj));
  } else {
    obj->slot_ = static_cast<std::size_t>(index - 1);
    children_.insert(children_.begin() + (index - 1), std::move(obj));
  }
}

void Group::relink(DisplayObject& o) {
  // Both tests compare with the old runtime, so `runtime_` is assigned after them. A move within
  // one runtime leaves the sprite list and the image keys alone.
  if (o.runtime_ != runtime_ && o.kind_ == Kind::Sprite) {
    auto& sp = static_cast<Sprite&>(o);
    if (o.runtime_) o.runtime_->unlistSprite(sp);
    if (runtime_ && !o.removed_) runtime_->enlistSprite(sp);
    sp.key_ = runtime_ ? runtime_->imageKey(sp.sheet.path, sp.sheet.baseDir) : -1;
  }
  if (o.runtime_ != runtime_ && o.kind_ == Kind::Image) {
    auto& im = static_cast<Image&>(o);
    im.key_ = runtime_ ? runtime_->imageKey(im.path, im.baseDir) : -1;
  }
  o.runtime_ = runtime_;
  if (o.kind_ == Kind::Group)
    for (auto& c : static_cast<Group&>(o).children_) relink(*c);
}

std::shared_ptr<DisplayObject> Group::detach(DisplayObject& obj) {
  // Found in constant time where the object was put, or a little below when children before
  // it have gone since.
  std::size_t n = children_.size(), at = n;
  std::size_t hint = std::min(obj.slot_, n == 0 ? 0 : n - 1);
  for (std::size_t i = hint + 1; i-- > 0;)
    if (children_[i].get() == &obj) {
      at = i;
      break;
    }
  // Children inserted before it push an object above its slot: put at slot 2, it is at 3 after one
  // insertion at the front.
  if (at == n)
    for (std::size_t i = hint + 1; i < n; ++i)
      if (children_[i].get() == &obj) {
        at = i;
        break;
      }
  if (at == n) return nullptr;
  auto keep = std::move(children_[at]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  keep->parent_ = nullptr;
  markChanged(*this);
  return keep;
}

void Group::insert(int index, DisplayObject& obj) {
  // A removed object cannot be put back into a tree.
  if (&obj == this || obj.removed()) return;
  // A group cannot go inside its own descendants.
  for (Group* p = this; p; p = p->parent_)
    if (p == &obj) return;
  std::shared_ptr<DisplayObject> keep;
  if (obj.parent_) {
    // Detaching comes before placing, so the index counts the list without the object: in A, B, C,
    // inserting A at 2 gives B, A, C.
    keep = obj.parent_->detach(obj);
  } else {
    keep = obj.shared_from_this();
  }
  adopt(std::move(keep), index);
}

DisplayObject* Group::child(int index) const {
  if (index < 1 || index > numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index - 1)].get();
}

int Group::indexOf(const DisplayObject& obj) const {
  // The slot is trusted only if the object is really there; otherwise the list is searched, and 0
  // means it is not a child.
  if (obj.slot_ < children_.size() && children_[obj.slot_].get() == &obj) return static_cast<int>(obj.slot_) + 1;
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &obj) return static_cast<int>(i) + 1;
  return 0;
}

void Group::clear() {
  while (!children_.empty()) children_.back()->removeSelf();
}

// ---------------------------------------------------------------- Image, Sprite, Text, shapes

float Image::width() const {
  // A size given explicitly wins; otherwise the image's own is asked for, which needs a runtime.
  if (w_ > 0 || !runtime_) return w_;
  return runtime_->imageSize(key_).x;
}

float Image::height() const {
  if (h_ > 0 || !runtime_) return h_;
  return runtime_->imageSize(key_).y;
}

// The base is initialised before `sheet`, so the frame size is read from `sh` before it is moved
// from.
Sprite::Sprite(ImageSheet sh, std::vector<SpriteSequence> seqs, float w, float h)
    : BoxObject(Kind::Sprite, w > 0 ? w : static_cast<float>(sh.frameWidth), h > 0 ? h : static_cast<float>(sh.frameHeight)),
      sheet(std::move(sh)), sequences(std::move(seqs)) {
  if (sequences.empty()) sequences.push_back({"default", 1, std::max(1, sheet.numFrames), 1000, 0});
  seq_ = sequences.front().name;
}

Sprite::~Sprite() {
  if (live_ != kNotLive && runtime_) runtime_->unlistSprite(*this);
}

const SpriteSequence* Sprite::current() const {
  for (auto& s : sequences)
    if (s.name == seq_) return &s;
  return sequences.empty() ? nullptr : &sequences.front();
}

namespace {
// Marks a sprite changed when the frame it shows is another once the scope ends (its sequence
// or its frame set).
class ShownFrame {
 public:
  explicit ShownFrame(Sprite& s) : s_(s), before_(s.sheetFrame()) {}
  // Runs on every way out of the scope. Sheet frames are compared, so switching to a sequence that
  // shows the same picture marks nothing.
  ~ShownFrame() {
    if (s_.sheetFrame() != before_) markChanged(s_);
  }
  ShownFrame(const ShownFrame&) = delete;
  ShownFrame& operator=(const ShownFrame&) = delete;

 private:
  Sprite& s_;
  int before_;
};
}  // namespace

// Goes back to frame 1 and stops, so `play` must follow to animate it. An unknown name changes
// nothing.
void Sprite::setSequence(const std::string& n) {
  ShownFrame shown(*this);
  for (auto& s : sequences) {
    if (s.name == n) {
      seq_ = n;
      frame_ = 1;
      playing_ = false;
      return;
    }
  }
}

void Sprite::play() {
  if (playing_) return;
  playing_ = true;
  // The next `update` sets the start time, so playing after a pause goes on from the frame shown.
  needStart_ = true;
}

void Sprite::pause() { playing_ = false; }

void Sprite::setFrame(int f) {
  ShownFrame shown(*this);
  const SpriteSequence* s = current();
  int n = s ? s->count : 1;
  frame_ = std::clamp(f, 1, std::max(1, n));
  needStart_ = true;
}

int Sprite::sheetFrame() const {
  const SpriteSequence* s = current();
  return (s ? s->start : 1) + frame_ - 1;
}

void Sprite::update(double nowMs) {
  if (!playing_) return;
  const SpriteSequence* s = current();
  if (!s || s->count <= 1) return;
  // At least 1 ms a frame, so a sequence with no time does not divide by zero.
  double perFrame = std::max(1.0, s->time / s->count);
  if (needStart_) {
    // The current frame counts from now.
    startMs_ = nowMs - (frame_ - 1) * perFrame;
    needStart_ = false;
  }
  double elapsed = nowMs - startMs_;
  // The frame follows from the time elapsed, so late updates skip frames rather than slow down.
  // With 4 frames in 1000 ms, 600 ms gives step 2 and frame 3; 1600 ms gives step 6, one loop done
  // and frame 3 again.
  auto step = static_cast<long long>(elapsed / perFrame);
  long long loops = step / s->count;
  int next = static_cast<int>(step % s->count) + 1;
  // A limited sequence rests on its last frame; a `loopCount` of 0 or less repeats until stopped.
  if (s->loopCount > 0 && loops >= s->loopCount) {
    next = s->count;
    playing_ = false;
  }
  // (The sequence stays: another frame of it is another picture.)
  if (next != frame_) {
    frame_ = next;
    markChanged(*this);
  }
}

float Text::width() const {
  if (boxWidth > 0) return boxWidth;
  return runtime_ ? const_cast<Runtime*>(runtime_)->measureText(*this).x : 0;
}

float Text::height() const {
  if (boxHeight > 0) return boxHeight;
  return runtime_ ? const_cast<Runtime*>(runtime_)->measureText(*this).y : 0;
}

bool Circle::hits(float cx, float cy) const {
  Point p = contentToLocal(cx, cy);
  // The centre in local space, shifted by the anchor: a box of 20 with anchor 0 has its centre at
  // 10, 10.
  float ox = (0.5f - anchorX) * w_, oy = (0.5f - anchorY) * h_;
  float dx = p.x - ox, dy = p.y - oy;
  return dx * dx + dy * dy <= radius * radius;
}

Line::Line(float x1, float y1, float x2, float y2) : DisplayObject(Kind::Line), x0_(x1), y0_(y1) {
  x = x1;
  y = y1;
  strokeWidth = 1;
  stroke = {1, 1, 1, 1};
  // Points are kept relative to the first, which becomes the object's position.
  points = std::vector<Point>{{0, 0}, {x2 - x1, y2 - y1}};
}

void Line::append(float px, float py) {
  // Measured from the starting point given at construction, not from `x` and `y`, so moving the
  // line does not shift later points. A line begun at 10, 20 stores 30, 50 as 20, 30.
  points.edit([&](std::vector<Point>& ps) { ps.push_back({px - x0_, py - y0_}); });
}

Bounds Line::localBox() const {
  Bounds b;
  for (auto& p : points.get()) b.add(p.x, p.y);
  return b;
}

}  // namespace pf
