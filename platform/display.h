// The display tree: groups, images, sprites, text and shapes in content coordinates.
//
// Parents own their children. Everyone else holds a Ref, which reads as empty once the
// object has been removed, so work done through a stale Ref is a harmless no-op.
// Creation order is drawing order; child indices count from 1.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/geometry.h"
#include "platform/task.h"

namespace pf {

class Runtime;
class Group;
class DisplayObject;
class TaskGroup;
class TaskScope;

struct Bounds {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;
  float width() const { return empty ? 0 : xMax - xMin; }
  float height() const { return empty ? 0 : yMax - yMin; }
  bool contains(float x, float y) const { return !empty && x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
  void add(float x, float y);
  void add(const Bounds& b);
};

// 2D affine transform: [a c tx; b d ty].
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Affine operator*(const Affine& o) const;  // this after o
  Affine inverse() const;
  bool operator==(const Affine&) const = default;
};

// A fill: a plain colour or a linear gradient between two colours.
struct Paint {
  bool operator==(const Paint&) const = default;
  enum class Kind { Solid, Gradient };
  enum class Direction { Down, Up, Right, Left };
  Kind kind = Kind::Solid;
  Color color;
  Color to;  // gradient's second colour
  Direction direction = Direction::Down;
  static Paint gradient(Color from, Color to, Direction dir = Direction::Down) {
    Paint p;
    p.kind = Kind::Gradient;
    p.color = from;
    p.to = to;
    p.direction = dir;
    return p;
  }
};

enum class BaseDir { Resource, Documents };

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  float x = 0, y = 0;            // content coordinates
  float xStart = 0, yStart = 0;  // where the touch began
  int id = 0;
  DisplayObject* target = nullptr;  // the object whose listener is called
};

// A touch listener reports true when it handled the touch, which stops it.
using TouchListener = std::function<bool(const TouchEvent&)>;

template <class T>
class Ref;

// Marks an object changed: see DisplayObject::changedAt.
void markChanged(DisplayObject& obj);
// The round of marks (see markChanged in display.cpp): an object marked in it needs no more.
inline std::uint64_t markRound = 1;
bool markedThisRound(const DisplayObject& obj);
// Called by what draws a tree once it has read the marks: changes from then on mark anew.
void markChangesSeen();

// A property of a display object that its drawing reads. It reads as its value; setting it to
// another value marks its object changed, so that what draws the tree knows which parts of it
// changed without looking at each object. It lives in its object: it is neither copied nor
// moved, and a copy of its value is taken as the value's own type (`float v = obj.x`). It
// finds its object by its own place in it, which keeps a marked number as small as two.
template <class T>
class Marked {
 public:
  Marked(DisplayObject* owner, T v)
      : v_(std::move(v)),
        at_(static_cast<std::uint32_t>(reinterpret_cast<const char*>(this) - reinterpret_cast<const char*>(owner))) {}
  Marked(const Marked&) = delete;
  Marked& operator=(const Marked& o) { return *this = o.v_; }
  Marked& operator=(const T& v) {
    if (!(v_ == v)) {
      v_ = v;
      if (!markedThisRound(owner())) markChanged(owner());
    }
    return *this;
  }
  operator const T&() const { return v_; }
  const T& get() const { return v_; }
  const T* operator->() const { return &v_; }
  template <class U>
  Marked& operator+=(const U& d) { return *this = static_cast<T>(v_ + d); }
  template <class U>
  Marked& operator-=(const U& d) { return *this = static_cast<T>(v_ - d); }
  template <class U>
  Marked& operator*=(const U& d) { return *this = static_cast<T>(v_ * d); }
  template <class U>
  Marked& operator/=(const U& d) { return *this = static_cast<T>(v_ / d); }
  // Changes the value in place (a field of it, an element), marking the object.
  template <class F>
  void edit(F&& f) {
    f(v_);
    markChanged(owner());
  }

 private:
  DisplayObject& owner() const {
    return *reinterpret_cast<DisplayObject*>(const_cast<char*>(reinterpret_cast<const char*>(this)) - at_);
  }
  T v_;
  std::uint32_t at_;  // bytes from the object's start
};

// A marked text (or any value that is not a number) compares and prints as its value; marked
// numbers do so by their conversion.
template <class T, class U>
  requires(!std::is_arithmetic_v<T> && requires(const T& t, const U& u) { t == u; })
bool operator==(const Marked<T>& a, const U& b) {
  return a.get() == b;
}
template <class Out, class T>
  requires(!std::is_arithmetic_v<T>)
auto operator<<(Out& out, const Marked<T>& m) -> decltype(out << m.get()) {
  return out << m.get();
}

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  enum class Kind { Group, Image, Sprite, Text, Rect, RoundedRect, Circle, Line, Particles };

  explicit DisplayObject(Kind k) : kind_(k) {}
  virtual ~DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  Kind kind() const { return kind_; }
  bool isGroup() const { return kind_ == Kind::Group; }

  // Placement. (x, y) is where the anchor point sits in the parent; scale and rotation
  // (degrees, clockwise) turn about it. Groups ignore their anchor.
  Marked<float> x{this, 0}, y{this, 0};
  Marked<float> xScale{this, 1}, yScale{this, 1};
  Marked<float> rotation{this, 0};
  Marked<float> alpha{this, 1};
  Marked<float> anchorX{this, 0.5f}, anchorY{this, 0.5f};
  Marked<bool> isVisible{this, true};
  bool isHitTestable = false;  // hittable also while invisible
  // The touch listener; kept beside the flags above, which a hit test reads with it.
  TouchListener touch;

  Marked<Paint> fill{this, {}};  // colour of shapes and text; tint of images and sprites
  Marked<Color> stroke{this, {0, 0, 0, 1}};
  Marked<float> strokeWidth{this, 0};

  void setFillColor(float r, float g, float b, float a = 1) {
    Paint p;
    p.color = {r, g, b, a};
    fill = p;
  }
  void setFillGradient(Color from, Color to, Paint::Direction dir = Paint::Direction::Down) {
    fill = Paint::gradient(from, to, dir);
  }
  void setStrokeColor(float r, float g, float b, float a = 1) { stroke = {r, g, b, a}; }
  void scale(float sx, float sy) { xScale *= sx; yScale *= sy; }
  void translate(float dx, float dy) { x += dx; y += dy; }

  // A label to find the object by; the platform names its own objects with it (an alert's
  // card, an ad, an emitter), and the tree itself never reads it.
  std::string name;

  // Values that a user of the tree keeps on the object, one of each type, which the tree
  // itself never reads. `attach` gives the object's value of a type, made on first use (the
  // reference holds until a value of another type is attached); `attached` only looks.
  template <class T>
  T& attach() {
    if (T* v = attached<T>()) return *v;
    return std::any_cast<T&>(attachments_.emplace_back(std::in_place_type<T>));
  }
  template <class T>
  T* attached() {
    for (std::any& a : attachments_)
      if (T* v = std::any_cast<T>(&a)) return v;
    return nullptr;
  }
  template <class T>
  const T* attached() const {
    return const_cast<DisplayObject*>(this)->attached<T>();
  }

  // Tree.
  Group* parent() const { return parent_; }
  Runtime* runtime() const { return runtime_; }
  bool removed() const { return removed_; }
  // Detaches the object and everything under it. Handles to any of them read as empty
  // from now on; transitions on them stop without completing.
  void removeSelf();
  void toFront();
  void toBack();

  // When this object or anything under it last changed (its placement, look or children), as
  // a number that only grows: what draws the tree compares it with the one it saw to know that
  // a part is as it was. A change marks the object and every group above it.
  std::uint64_t changedAt() const { return changedAt_; }

  // Size of the object's own box before its transform (0 for groups).
  virtual float width() const { return 0; }
  virtual float height() const { return 0; }

  // The transform from this object's local space to its parent's.
  Affine localTransform() const;
  // The transform from local space to content coordinates.
  Affine contentTransform() const;
  Point localToContent(float lx, float ly) const { return contentTransform().apply(lx, ly); }
  Point contentToLocal(float cx, float cy) const;
  // The object's box in content coordinates (a group: the union of its children's).
  Bounds contentBounds() const;
  float contentWidth() const { return contentBounds().width(); }
  float contentHeight() const { return contentBounds().height(); }

  // The box in local coordinates, anchor included (empty for groups).
  virtual Bounds localBox() const;
  // True when the content point lies on this object (groups are never hit themselves).
  virtual bool hits(float cx, float cy) const;
  // Visible and not transparent all the way up to the stage.
  bool effectivelyVisible() const;
  float effectiveAlpha() const;

  template <class T = DisplayObject>
  Ref<T> ref();

 protected:
  friend class Group;
  friend class Runtime;
  void markRemoved();
  friend void markChanged(DisplayObject& obj);
  friend bool markedThisRound(const DisplayObject& obj);
  Kind kind_;
  std::uint64_t changedAt_ = 0;
  Group* parent_ = nullptr;
  Runtime* runtime_ = nullptr;
  bool removed_ = false;

 private:
  friend class TaskGroup;
  // The task groups bound to the object: its removal ends their work.
  std::vector<std::weak_ptr<TaskScope>> boundGroups_;
  // Where the object last sat among its parent's children (a hint: checked before use).
  std::size_t slot_ = 0;
  // The rotation's cosine and sine, for the last rotation seen.
  mutable float turned_ = 0, cos_ = 1, sin_ = 0;
  std::vector<std::any> attachments_;
};

// A weak handle to a display object. The display tree lives on the game's thread alone, so
// while the owner's count is above zero the object is there: reading the handle only looks at
// that count, and no strong reference is made and dropped on every read.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T& obj) : p_(std::static_pointer_cast<T>(obj.shared_from_this())), raw_(&obj) {}
  Ref(T* obj) {
    if (obj) {
      p_ = std::static_pointer_cast<T>(obj->shared_from_this());
      raw_ = obj;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.weak()), raw_(o.weak().expired() ? nullptr : o.raw()) {}

  // The object, or nullptr once it has been removed.
  T* get() const { return (raw_ && !p_.expired() && !raw_->removed()) ? raw_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    p_.reset();
    raw_ = nullptr;
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  const std::weak_ptr<T>& weak() const { return p_; }

  template <class U>
  Ref<U> as() const {
    Ref<U> r;
    if (T* s = get())
      if (auto* u = dynamic_cast<U*>(s)) r = Ref<U>(u);
    return r;
  }

 private:
  template <class U>
  friend class Ref;
  // The object as last handed in; only read while the owner's count says it is there.
  T* raw() const { return raw_; }
  std::weak_ptr<T> p_;
  T* raw_ = nullptr;
};

// The object as a T, or nullptr when it is none. One that is exactly a T, as most that the
// game asks about are, is known without searching the class tree.
template <class T>
T* objectas(DisplayObject* o) {
  if (!o) return nullptr;
  if (typeid(*o) == typeid(T)) return static_cast<T*>(o);
  return dynamic_cast<T*>(o);
}
template <class T>
const T* objectas(const DisplayObject* o) {
  return objectas<T>(const_cast<DisplayObject*>(o));
}

inline bool markedThisRound(const DisplayObject& obj) { return obj.changedAt_ == markRound; }

template <class T>
Ref<T> DisplayObject::ref() {
  return Ref<T>(static_cast<T*>(this));
}

class Group : public DisplayObject {
 public:
  Group() : DisplayObject(Kind::Group) {}

  // Makes a child at the end of the drawing order (on top).
  template <class T, class... A>
  T& add(A&&... args) {
    auto obj = std::make_shared<T>(std::forward<A>(args)...);
    T& r = *obj;
    adopt(std::move(obj), -1);
    return r;
  }
  // Makes a child at a 1-based position.
  template <class T, class... A>
  T& addAt(int index, A&&... args) {
    auto obj = std::make_shared<T>(std::forward<A>(args)...);
    T& r = *obj;
    adopt(std::move(obj), index);
    return r;
  }
  // Moves an object (from wherever it is) into this group, at the end or at a 1-based position.
  void insert(DisplayObject& obj) { insert(-1, obj); }
  void insert(int index, DisplayObject& obj);

  int numChildren() const { return static_cast<int>(children_.size()); }
  // The child at a 1-based index, or nullptr.
  DisplayObject* child(int index) const;
  // 1-based index of a child, 0 when it is not a child.
  int indexOf(const DisplayObject& obj) const;
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  // Removes every child.
  void clear();

  bool hits(float, float) const override { return false; }
  Bounds localBox() const override { return {}; }

 private:
  friend class DisplayObject;
  friend class Runtime;
  friend class Renderer;
  // What the renderer that last drew the group kept of that drawing, to draw it again the
  // same way while nothing under it changes (the renderer's own; the tree never reads it).
  std::shared_ptr<void> drawn_;
  void adopt(std::shared_ptr<DisplayObject> obj, int index);
  void relink(DisplayObject& obj);
  std::shared_ptr<DisplayObject> detach(DisplayObject& obj);
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

// A shape or image with a box of its own.
class BoxObject : public DisplayObject {
 public:
  BoxObject(Kind k, float w, float h) : DisplayObject(k), w_(w), h_(h) {}
  float width() const override { return w_; }
  float height() const override { return h_; }
  void setSize(float w, float h) {
    if (w == w_ && h == h_) return;
    w_ = w;
    h_ = h;
    markChanged(*this);
  }

 protected:
  float w_, h_;
};

// An image file drawn at a given size. A missing file draws nothing.
class Image : public BoxObject {
 public:
  // Size 0 by 0 means the file's own size in content units.
  Image(std::string path, float w = 0, float h = 0, BaseDir dir = BaseDir::Resource)
      : BoxObject(Kind::Image, w, h), path(std::move(path)), baseDir(dir) {}
  // The file, for the life of the object (what draws it knows it by its runtime's image key).
  const std::string path;
  const BaseDir baseDir;
  float width() const override;
  float height() const override;
  // The runtime's key for the file, from the time the image joins a runtime's tree; -1 before.
  int imageKey() const { return key_; }

 private:
  friend class Group;
  int key_ = -1;
};

// One row of equal frames in one image file.
struct ImageSheet {
  std::string path;
  int frameWidth = 0, frameHeight = 0;
  int numFrames = 1;
  BaseDir baseDir = BaseDir::Resource;
};

struct SpriteSequence {
  std::string name;
  int start = 1;          // first frame, 1-based
  int count = 1;          // frames in the sequence
  double time = 1000;     // ms for the whole sequence
  int loopCount = 0;      // 0: forever
};

// An image sheet playing a named sequence of frames.
class Sprite : public BoxObject {
 public:
  Sprite(ImageSheet sheet, std::vector<SpriteSequence> seqs, float w = 0, float h = 0);
  const ImageSheet sheet;  // for the life of the sprite, as an image's file is
  std::vector<SpriteSequence> sequences;
  // The runtime's key for the sheet's file, from the time the sprite joins a runtime's tree; -1 before.
  int imageKey() const { return key_; }

  void setSequence(const std::string& name);
  void play();
  void pause();
  void setFrame(int f);  // 1-based within the sequence
  bool isPlaying() const { return playing_; }
  int frame() const { return frame_; }  // 1-based within the sequence
  int sheetFrame() const;               // 1-based within the sheet
  const std::string& sequence() const { return seq_; }
  // Moves the animation to a time (called by the runtime every frame).
  void update(double nowMs);
  ~Sprite() override;

 private:
  friend class Runtime;
  friend class Group;
  int key_ = -1;
  std::size_t live_ = kNotLive;  // place in the runtime's list of sprites
  static constexpr std::size_t kNotLive = static_cast<std::size_t>(-1);
  const SpriteSequence* current() const;
  std::string seq_;
  bool playing_ = false;
  int frame_ = 1;
  double startMs_ = 0;
  double pausedAt_ = 0;
  bool needStart_ = false;
};

// Text in a named font. With a box width the text wraps to it (multi-line text box);
// a box height of 0 grows with the text.
class Text : public DisplayObject {
 public:
  enum class Align { Left, Center, Right };
  Text(std::string text, std::string font, float size, float boxWidth = 0, float boxHeight = 0,
       Align align = Align::Left)
      : DisplayObject(Kind::Text), text(this, std::move(text)), font(this, std::move(font)), size(this, size),
        boxWidth(this, boxWidth), boxHeight(this, boxHeight), align(this, align) {}
  Marked<std::string> text;
  Marked<std::string> font;
  Marked<float> size;
  Marked<float> boxWidth, boxHeight;
  Marked<Align> align;
  Marked<bool> embossed{this, false};  // a light edge below right and a dark one above left
  float width() const override;
  float height() const override;
};

class Rect : public BoxObject {
 public:
  Rect(float w, float h) : BoxObject(Kind::Rect, w, h) {}
};

class RoundedRect : public BoxObject {
 public:
  RoundedRect(float w, float h, float radius) : BoxObject(Kind::RoundedRect, w, h), radius(this, radius) {}
  Marked<float> radius;
};

class Circle : public BoxObject {
 public:
  explicit Circle(float radius) : BoxObject(Kind::Circle, radius * 2, radius * 2), radius(this, radius) {}
  Marked<float> radius;
  bool hits(float cx, float cy) const override;
};

// A polyline. The object sits at its first point; the points are relative to it.
class Line : public DisplayObject {
 public:
  Line(float x1, float y1, float x2, float y2);
  Marked<std::vector<Point>> points{this, {}};
  // Adds a point given in the parent's coordinates.
  void append(float px, float py);
  Bounds localBox() const override;
  bool hits(float, float) const override { return false; }

 private:
  float x0_, y0_;
};

}  // namespace pf
