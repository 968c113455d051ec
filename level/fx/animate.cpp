/*
 * Draws the level's one-shot effects and idle motions with stage images, transitions and timers. A
 * one-shot usually puts an image on the stage, starts its first transition through tween, and lets
 * each completion callback start the next step; the last one cleans the image and cancels the
 * effect's list. Callbacks check that this object still lives and reach display objects through
 * Refs that may have emptied. Effects the board must wait for keep a Hold on the level's animation
 * counter. Idle motions use one timer slot per holder, so a new motion replaces the old. Lightning
 * is passed on to the special effects.
 */
#include "level/fx/animate.h"

#include <cmath>
#include <numbers>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/rules/board.h"
#include "level/play/level.h"
#include "level/fx/particles.h"
#include "level/fx/sp_effects.h"
#include "platform/audio.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/sequence.h"

namespace game {

namespace {

// Where an object's anchor point lies on the screen.
pf::Point spot(const pf::DisplayObject& o) { return o.localToContent(0, 0); }

// A screen point in the coordinates of an object's parent.
pf::Point inparent(const pf::DisplayObject& o, pf::Point p) {
  // An object without a parent gets the screen point back unchanged.
  return o.parent() ? o.parent()->contentToLocal(p.x, p.y) : p;
}

// A kind not listed, such as the "star" that bloomflower asks for, gets the coloured stars.
const char* burstimage(const std::string& kind) {
  if (kind == "snow" || kind == "snowjelly") return "effects/snow.png";
  if (kind == "ray") return "effects/rays.png";
  if (kind == "smoke") return "effects/smoke.png";
  if (kind == "fireball1") return "effects/fireball3.png";
  if (kind == "feathers") return "effects/feathers.png";
  return "effects/colored_stars.png";
}

void setscale(pf::Tween& tw, float s) { tw.xScale = tw.yScale = s; }

pf::Tween tweenof(double ms, pf::Easing easing = pf::Easing::linear) {
  pf::Tween tw;
  tw.time = ms;
  tw.easing = easing;
  return tw;
}

// The tint of a piece colour.
pf::Color colourof(const std::string& id) {
  // An id outside the table gives white.
  static const std::pair<const char*, pf::Color> table[] = {
      {"a", {1, 0.25f, 0.25f, 1}}, {"b", {1, 0.6f, 0.15f, 1}}, {"c", {1, 0.95f, 0.3f, 1}},
      {"d", {0.3f, 0.85f, 0.35f, 1}}, {"e", {0.3f, 0.55f, 1, 1}}, {"f", {0.75f, 0.4f, 1, 1}}};
  for (const auto& [name, colour] : table)
    if (id == name) return colour;
  return {1, 1, 1, 1};
}

}  // namespace

// ---- the animation counter ----

// An effect that outlives its level lowers the counter of the level now running, which then
// reads below 0 until that level's next move start clears it. Once a move start has cleared
// the counter, the effect's raise is gone with it: lowering the count then would take one
// from the move's own animations, and the board would read idle while a piece still moves.
class Animate::Hold {
 public:
  // movestarts_ is set through level(), which reads a_, so a_ has to stay the first member. The
  // move start count is noted before the counter is raised.
  explicit Hold(Animate& a) : a_(a), alive_(a.alive_), generation_(a.generation_), movestarts_(level().movestarts()) {
    level().ext_updateanimation(1);
  }
  // A copy would lower the counter a second time for one raise, so callbacks share a Hold by
  // pointer instead.
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  // Dropped without its end (the runtime let go of a transition whose object was removed or
  // whose transitions someone cancelled): the level must not stay held, unless the level
  // it held has gone, in which case there is nothing left to release.
  ~Hold() {
    if (!released_ && !alive_.expired() && a_.generation_ == generation_) release();
  }
  // Works once: the destructor, or a second call, finds released_ set and leaves the counter
  // alone.
  void release() {
    if (released_) return;
    released_ = true;
    // An effect begun at move start 4 and ending at 5 lowers nothing, because the start of move 5
    // has already cleared its raise.
    if (!alive_.expired() && level().movestarts() == movestarts_) level().ext_updateanimation(-1);
  }

 private:
  // Asked of the game at each use, so it is the level current at that moment and not the one the
  // effect began in.
  Level& level() const { return a_.game_.level(); }
  Animate& a_;
  std::weak_ptr<char> alive_;
  // The count that free() raises; a different value at destruction means that the held level has
  // been freed.
  int generation_;
  int movestarts_;  // the level's move starts when the effect began
  bool released_ = false;
};

Animate::Animate(Game& g) : game_(g) {}
Animate::~Animate() = default;

// Shared, since callbacks are copied: the counter falls at the first release, or when the last
// copy is dropped.
std::shared_ptr<Animate::Hold> Animate::raise() { return std::make_shared<Hold>(*this); }

// Holds alive_ weakly, so a waiting callback doesn't keep the token alive and turns into a no-op
// once this object is gone. Captured display objects still need their own check.
std::function<void()> Animate::guarded(std::function<void()> fn) const {
  return [alive = std::weak_ptr<char>(alive_), fn = std::move(fn)] {
    if (!alive.expired()) fn();
  };
}

// Shared because the callbacks of all the effect's steps must reach the same list, the last of
// them to cancel it.
Animate::Effect Animate::neweffect() { return std::make_shared<pf::TransitionList>(tasks_); }

// The transition also goes into the effect's list, so that cancelAll reaches steps still running.
pf::TaskRef Animate::tween(const Effect& effect, pf::DisplayObject& obj, pf::Tween tw) {
  pf::TaskRef t = game_.runtime().transitionTo(obj, std::move(tw));
  effect->add(t);
  return t;
}

// Null is passed over, so callbacks can hand in ref.get() without testing it.
void Animate::clean(pf::DisplayObject* obj) {
  if (obj) game_.gameconfig().groupClean(*obj);
}

// Takes a screen point and converts it to the stage's coordinates. The image is added last and so
// lies above what the stage holds already.
pf::Image& Animate::ontop(const std::string& path, float w, float h, pf::Point at) {
  pf::Group& stage = game_.runtime().stage();
  pf::Image& img = stage.add<pf::Image>(path, w, h);
  const pf::Point p = stage.contentToLocal(at.x, at.y);
  img.x = p.x;
  img.y = p.y;
  return img;
}

// ---- the falcon's sheet ----

void Animate::preload(LevelStatus& status, BoardConfig& config) {
  // The frames are 10 larger than a cell each way. A level without a falcon drops the sheet of the
  // level before, and createparrot then gives null.
  if (status.parrotcount > 0)
    falconsheet_ = createsheet(kFalconSheet, kFalconFrames, config.cwidth + 10, config.cheight + 10);
  else
    falconsheet_.reset();
}

void Animate::free() {
  falconsheet_.reset();
  // Holds taken before this no longer match, so their destructors leave the next level's counter
  // alone.
  ++generation_;
}

pf::ImageSheet Animate::createsheet(const std::string& path, int frames, int w, int h) {
  pf::ImageSheet sheet;
  sheet.path = path;
  sheet.numFrames = frames;
  sheet.frameWidth = w;
  sheet.frameHeight = h;
  return sheet;
}

// Needs preload to have made the sheet; the caller must handle null.
pf::Sprite* Animate::createparrot(pf::Group& into) {
  if (!falconsheet_) return nullptr;
  pf::Sprite& bird =
      into.add<pf::Sprite>(*falconsheet_, std::vector<pf::SpriteSequence>{{"parrot", 1, kFalconFrames, kFalconFlapMs, 0}});
  bird.setSequence("parrot");
  return &bird;
}

// ---- image and particle bursts ----

void Animate::putstars(pf::DisplayObject* anchor, const std::string& kind, float size, int style) {
  // Chained callbacks pass ref.get() here, so a null anchor is expected and shows nothing.
  if (!anchor) return;
  pf::Random& rnd = game_.runtime().random();
  // The place is read once: the burst stays there even if its anchor moves on or is removed.
  const pf::Point at = spot(*anchor);
  pf::Image& img = ontop(burstimage(kind), size, size, at);
  if (kind == "snowjelly") img.setFillColor(0.19f, 0.19f, 0.19f);
  img.alpha = 0.01f;
  // The resting height is kept for the second step. Style 2 sinks from y0 + 5 to y0 + 50 and then
  // climbs to y0 - 30; style 1 climbs to y0 - 50 only while it fades.
  const float y0 = img.y;

  pf::Tween grow = tweenof(300);
  setscale(grow, 1.5f);
  grow.alpha = 1;
  if (style == 1) {
    img.rotation = static_cast<float>(rnd.random(360));
  } else if (style == 2) {
    img.rotation = static_cast<float>(rnd.random(360));
    img.y = y0 + 5;
    grow.time = 500;
    grow.y = y0 + 50;
  } else {
    grow.rotation = static_cast<float>(rnd.random(360));
  }

  auto effect = neweffect();
  pf::Ref<pf::Image> ref(img);
  grow.onComplete = guarded([this, effect, ref, style, y0] {
    pf::Image* img = ref.get();
    // The image may have been removed while it grew, and then there is nothing left to fade.
    if (!img) return;
    pf::Random& rnd = game_.runtime().random();
    pf::Tween fade;
    fade.alpha = 0.01f;
    if (style == 2) {
      fade.time = 2000;
      setscale(fade, 3);
      fade.y = y0 - 30;
    } else {
      // The random part keeps bursts started together from vanishing at the same moment.
      fade.time = 300 + rnd.random(500);
      setscale(fade, style == 1 ? 2.0f : 1.0f);
      if (style == 1)
        fade.y = y0 - 50;
      else
        fade.rotation = static_cast<float>(rnd.random(360));
    }
    fade.onComplete = guarded([this, effect, ref] {
      effect->cancelAll();
      clean(ref.get());
    });
    tween(effect, *img, std::move(fade));
  });
  tween(effect, img, std::move(grow));
}

void Animate::showParticle(pf::DisplayObject* anchor, const std::string& pool, int count, const std::string& colour) {
  // nosfx() stops the particle bursts only; putstars doesn't ask it.
  if (!anchor || game_.gameconfig().nosfx()) return;
  const pf::Point at = spot(*anchor);
  game_.particles().spawnparticle(pool, count, at.x, at.y, colour);
}

// ---- the star, the bear, the jelly and the scarab ----

void Animate::eggout(CandyPiece& piece, pf::Group* starbox, BoardConfig& config) {
  pf::Random& rnd = game_.runtime().random();
  const pf::Point at = spot(piece);
  // The picture follows wastypeid, where bloomflower goes by ctypeid.
  pf::Image& img = ontop("movingimg/egg" + piece.wastypeid + ".png", static_cast<float>(config.cwidth),
                         static_cast<float>(config.cheight), at);
  // Without a Star box the star turns where it stands.
  pf::Point target = starbox ? spot(*starbox) : at;
  // The scatter of up to 10 each way keeps several stars from landing on one point. It is added in
  // screen coordinates, before the conversion to the stage's.
  target.x += static_cast<float>(rnd.random(-10, 10));
  target = game_.runtime().stage().contentToLocal(target.x, target.y);

  putstars(&img, "ray", 100);
  // The rays were added after the star and would cover it.
  img.toFront();
  auto hold = raise();
  game_.keysound().eggup();

  // It swells, flies to the box turning twice, stretches and vanishes.
  auto effect = neweffect();
  pf::Ref<pf::Image> ref(img);
  pf::Tween swell = tweenof(200);
  setscale(swell, 1.5f);
  // The board waits for the swell only, 200 ms of the 1600 that the four steps take, so play goes
  // on while the star flies.
  swell.onComplete = guarded([hold] { hold->release(); });
  pf::Tween fly = tweenof(1000);
  fly.x = target.x;
  fly.y = target.y;
  fly.rotation = 720;
  fly.yScale = 1;
  fly.alpha = 0.8f;
  fly.onComplete = guarded([this, ref] {
    putstars(ref.get(), "ray", 50);
    ref->toFront();
  });
  pf::Tween stretch = tweenof(200);
  stretch.xScale = 1;
  stretch.yScale = 2;
  pf::Tween vanish = tweenof(200);
  setscale(vanish, 0.1f);
  vanish.alpha = 0;
  pf::sequence(game_.runtime(), *effect, img, {swell, fly, stretch, vanish}, guarded([this, effect, ref] {
                 clean(ref.get());
                 effect->cancelAll();
               }));
}

void Animate::bloomflower(CandyPiece& piece, BoardConfig& config) {
  pf::Group& stage = game_.runtime().stage();
  pf::Group& bloom = stage.add<pf::Group>();
  const pf::Point at = stage.contentToLocal(spot(piece).x, spot(piece).y);
  bloom.x = at.x;
  bloom.y = at.y;
  // Copied, because the piece may be gone when the opening ends a second later.
  const std::string id = piece.ctypeid;
  const float w = static_cast<float>(config.cwidth + 5), h = static_cast<float>(config.cheight + 5);
  bloom.add<pf::Image>("movingimg/candy" + id + "b.png", w, h);
  pf::Image& open = bloom.add<pf::Image>("movingimg/candy" + id + "bb.png", w, h);
  // The open flower lies hidden over the closed one, and fading it in makes the bloom appear to
  // open.
  open.alpha = 0;

  auto hold = raise();
  putstars(&bloom, "star", 50, 1);
  game_.keysound().bloom();

  auto effect = neweffect();
  pf::Ref<pf::Group> ref(bloom);
  pf::Tween opening = tweenof(1000);
  opening.alpha = 1;
  setscale(opening, 1.5f);
  opening.onComplete = guarded([this, effect, ref, hold, id] {
    game_.keysound().rose();
    // No pool of that name exists: the request shows nothing and costs nothing.
    showParticle(ref.get(), "pop" + id, 3);
    // Comes after the particles, which need the group to find their place. Cleaning the group
    // takes both pictures with it.
    clean(ref.get());
    effect->cancelAll();
    hold->release();
  });
  tween(effect, open, std::move(opening));
}

// Two steps, 300 ms up and 500 ms down, with no Hold: the board doesn't wait for the falling
// image.
void Animate::popaway(pf::Point at, const std::string& path, float w, float h) {
  pf::Random& rnd = game_.runtime().random();
  pf::Image& img = ontop(path, w, h, at);
  pf::Tween up = tweenof(300);
  setscale(up, 1.2f);
  up.alpha = 0.5f;
  // The difference of two draws scatters to both sides: 30 - 45 moves the image 15 to the left, 45
  // - 30 as far to the right.
  up.x = img.x + static_cast<float>(rnd.random(50) - rnd.random(50));
  up.y = img.y + static_cast<float>(rnd.random(50) - rnd.random(50));
  up.rotation = static_cast<float>(rnd.random(50));
  auto effect = neweffect();
  pf::Ref<pf::Image> ref(img);
  up.onComplete = guarded([this, effect, ref] {
    pf::Image* img = ref.get();
    if (!img) return;
    pf::Tween fall = tweenof(500);
    setscale(fall, 1);
    // 600 is a screen height turned into the stage's coordinates, so a shifted stage doesn't
    // change where the fall ends.
    fall.y = game_.runtime().stage().contentToLocal(0, 600).y;
    fall.onComplete = guarded([this, effect, ref] {
      effect->cancelAll();
      clean(ref.get());
    });
    tween(effect, *img, std::move(fall));
  });
  tween(effect, img, std::move(up));
}

void Animate::jellyout(pf::Group* tiles, int cell) {
  // The cell number serves as the child index in tiles, and both count from 1.
  if (!tiles || cell < 1) return;
  // A child that isn't a group gives null here and ends the call, as does a tile with no first
  // child.
  const auto* tile = dynamic_cast<const pf::Group*>(tiles->child(cell));
  const pf::DisplayObject* jelly = tile ? tile->child(1) : nullptr;
  if (!jelly) return;
  popaway(spot(*jelly), "movingimg/jelly.png", 33, 33);
}

void Animate::popObject(pf::DisplayObject* anchor, const std::string& path, float w, float h) {
  if (anchor) popaway(spot(*anchor), path, w, h);
}

void Animate::animateworm(CellList& cells, BoardConfig& config, int cell) {
  // Nothing happens for an unknown cell, an empty one or a piece already hidden. The last test
  // also stops a second scarab from leaving the same piece, since the first call hides it below.
  if (!cells.has(cell)) return;
  CandyPiece* piece = cells.at(cell).candy.get();
  if (!piece || !piece->isVisible) return;
  showParticle(piece, "angeldust");
  game_.keysound().swarm();
  piece->isVisible = false;

  pf::Runtime& rt = game_.runtime();
  pf::Random& rnd = rt.random();
  const pf::Point at = rt.stage().contentToLocal(spot(*piece).x, spot(*piece).y);
  const float w = static_cast<float>(config.cwidth + 10), h = static_cast<float>(config.cheight + 10);

  // State carried from tick to tick. The scarab circles around x and b with radii rx and ry at
  // angle t; a is the angle added per tick and v the climb per tick.
  struct Flight {
    pf::Ref<pf::Image> shadow, scarab;
    float x = 0, rx = 0, ry = 0, a = 0, b = 0, t = 0, v = 0.19f;
  };
  auto f = std::make_shared<Flight>();
  f->x = at.x;
  f->rx = static_cast<float>(rnd.random(25, 50));
  f->ry = static_cast<float>(rnd.random(25, 50));
  // A draw of 7 turns the scarab 0.07 radians per tick; the next line sends some flights round the
  // other way.
  f->a = static_cast<float>(rnd.random(5, 10)) / 100;
  if (rnd.random(2) == 1) f->a = -f->a;
  // The cosine of 0 is 1, so b + ry is at.y: the curve begins at the cell's own height.
  f->b = at.y - f->ry;
  const pf::Point start{at.x - f->rx, at.y - f->ry};
  // Added before the scarab, so that it lies beneath it.
  pf::Image& shadow = ontop("movingimg/scarabshadow.png", w, h, start);
  shadow.alpha = 0.2f;
  pf::Image& scarab = ontop("movingimg/scarabfly.png", w, h, start);
  f->shadow = pf::Ref<pf::Image>(shadow);
  f->scarab = pf::Ref<pf::Image>(scarab);

  // A point 100 above the screen's top edge, where the flight ends.
  const float top = rt.stage().contentToLocal(0, -100).y;
  std::weak_ptr<char> alive = alive_;
  // The timer repeats until its own callback cancels it. guarded() wouldn't do here, because an
  // expired owner must also stop the timer.
  tasks_ += rt.performWithDelay(
      1,
      [this, alive, f, top](const pf::TimerEvent& e) {
        pf::Image* s = f->scarab.get();
        pf::Image* sh = f->shadow.get();
        if (alive.expired() || !s) {
          e.source.cancel();
          // clean() goes through game_, so the shadow is cleaned only while this object lives.
          if (!alive.expired()) clean(sh);
          return;
        }
        // The climb speeds up: v is 0.38, 0.57 and 0.76 in the first three ticks, which lifts b by
        // 1.71 in all.
        f->v += 0.19f;
        f->b -= f->v;
        s->xScale += 0.04f;
        s->yScale += 0.04f;
        f->t += f->a;
        s->x = f->x + std::sin(f->t) * f->rx;
        s->y = f->b + std::cos(f->t) * f->ry;
        if (sh) {
          sh->xScale = s->xScale + 0.3f;
          sh->yScale = s->yScale + 0.3f;
          // The offset grows with the scale, 20 at scale 1 and 30 at 1.5, so the scarab seems to
          // rise away from its shadow.
          sh->x = s->x + 20 * s->xScale;
          sh->y = s->y + 20 * s->xScale;
        }
        f->ry -= 0.02f;
        if (s->y <= top) {
          e.source.cancel();
          clean(s);
          clean(sh);
        }
      },
      0);
}

// ---- the falcon ----

void Animate::parrotout(FalconFlightGroup* flight, pf::DisplayObject& piece, BoardConfig& config, int skipsleft) {
  if (!flight) return;
  flight->toFront();
  // The shadow goes in first and the bird second; parrotin removes them by these positions.
  pf::Image& shadow = flight->add<pf::Image>("movingimg/parrotshadow.png", static_cast<float>(config.cwidth),
                                             static_cast<float>(config.cheight));
  shadow.alpha = 0.5f;
  shadow.x = 10;
  shadow.y = 10;
  // Without a sheet only the shadow flies.
  if (pf::Sprite* bird = createparrot(*flight)) bird->play();
  // x and y count in the parent's coordinates, so the piece's screen place is converted to those.
  const pf::Point at = inparent(*flight, spot(piece));
  flight->x = at.x;
  flight->y = at.y;

  // With no skips left the falcon flies off the top and its group is cleaned at the end. Otherwise
  // it rises 40 above the piece and stays there for parrotin.
  if (skipsleft <= 0) {
    auto effect = neweffect();
    flight->xScale = flight->yScale = 2;
    pf::Tween leave = tweenof(2000, pf::Easing::outInBounce);
    setscale(leave, 5);
    leave.y = inparent(*flight, {0, -100}).y;
    pf::Ref<FalconFlightGroup> ref(flight);
    leave.onComplete = guarded([this, effect, ref] {
      effect->cancelAll();
      clean(ref.get());
    });
    tween(effect, *flight, std::move(leave));
  } else {
    putstars(flight, "ray", 150);
    // The rays just added to the stage would otherwise lie over the falcon.
    flight->toFront();
    pf::Tween rise = tweenof(500);
    setscale(rise, 3);
    rise.y = at.y - 40;
    // The falcon waits where it has risen to until its landing flight takes it.
    tasks_ += game_.runtime().transitionTo(*flight, std::move(rise));
  }
  game_.keysound().parrotfly();
}

void Animate::parrotin(FalconFlightGroup* flight, CandyPiece& face, pf::DisplayObject& target) {
  // Makes the piece's last child visible. A piece that has gone by the time of landing is passed
  // over.
  auto showface = [](CandyPiece* piece) {
    if (pf::DisplayObject* last = piece ? piece->child(piece->numChildren()) : nullptr) last->isVisible = true;
  };
  // With no falcon in the air the face shows at once, with no Hold taken.
  if (!flight) {
    showface(&face);
    return;
  }
  flight->toFront();
  const pf::Point to = inparent(*flight, spot(target));
  auto effect = neweffect();
  pf::Tween land = tweenof(1500, pf::Easing::inOutBack);
  land.x = to.x;
  land.y = to.y;
  setscale(land, 2);
  auto hold = raise();
  pf::Ref<FalconFlightGroup> ref(flight);
  pf::Ref<CandyPiece> faceref(face);
  land.onComplete = guarded([this, effect, ref, faceref, hold, showface] {
    game_.runtime().audio().stop(Keysound::kParrotChannel);
    game_.keysound().parrotin();
    showface(faceref.get());
    if (FalconFlightGroup* flight = ref.get()) {
      // The bird goes before the shadow, because removing child 1 first would move the bird down
      // to index 1. The group itself stays.
      clean(flight->child(2));
      clean(flight->child(1));
      flight->animating = false;
    }
    effect->cancelAll();
    showParticle(ref.get(), "berry");
    hold->release();
  });
  tween(effect, *flight, std::move(land));
}

// ---- the pest ----

void Animate::movePest(CellList& cells, int from, int to, std::function<void()> done, bool vanish) {
  // A cell without a piece ends the call at once, and done is not called.
  if (!cells.has(from)) return;
  CandyPiece* piece = cells.at(from).candy.get();
  if (!piece) return;
  piece->toFront();
  auto hold = raise();
  auto effect = neweffect();
  pf::Ref<CandyPiece> ref(piece);

  // Both ways of moving end here. The Hold is released before done runs, so done finds the counter
  // without this move's raise and can start animations of its own.
  auto finish = guarded([this, effect, ref, hold, done = std::move(done)] {
    showParticle(ref.get(), "angeldust");
    hold->release();
    effect->cancelAll();
    if (done) done();
  });

  // The pest spins away where it stands, and to is not used.
  if (vanish) {
    showParticle(piece, "angeldust");
    pf::Tween away = tweenof(1500);
    setscale(away, 3);
    away.alpha = 0;
    away.rotation = piece->rotation + 720;
    away.onComplete = finish;
    tween(effect, *piece, std::move(away));
    return;
  }

  // Read now, before the jump starts. If to isn't a cell, the pest comes down where it stood.
  const pf::Point landing = cells.has(to) ? pf::Point{cells.at(to).x, cells.at(to).y} : pf::Point{piece->x, piece->y};
  // One step of the jump from the piece's rotation as the step starts.
  auto step = [this, effect, ref](pf::Tween tw, float turn, std::function<void()> next) {
    // If the piece has gone the chain stops, and the Hold lowers the counter when the last
    // callback that carries it is dropped.
    CandyPiece* p = ref.get();
    if (!p) return;
    // A turn of 0 keeps the rotation the caller has set, as the leap does.
    if (turn != 0) tw.rotation = p->rotation + turn;
    tw.onComplete = guarded(std::move(next));
    tween(effect, *p, std::move(tw));
  };
  pf::Tween wind = tweenof(200);
  // From rotation 0 the jump goes to -120, 600, 1320 and last 1440, four full turns, so the pest
  // lands upright. The steps take 200, 750, 250 and 500 ms.
  wind.rotation = piece->rotation - 120;
  wind.onComplete = guarded([this, ref, step, landing, finish] {
    showParticle(ref.get(), "angeldust");
    pf::Tween shrink = tweenof(750);
    setscale(shrink, 0.5f);
    step(shrink, 720, [step, landing, finish] {
           pf::Tween swell = tweenof(250);
           setscale(swell, 1.5f);
           step(swell, 720, [step, landing, finish] {
             pf::Tween leap = tweenof(500, pf::Easing::inOutBack);
             leap.x = landing.x;
             leap.y = landing.y;
             setscale(leap, 1);
             leap.rotation = 1440;
             step(leap, 0, finish);
           });
         });
  });
  tween(effect, *piece, std::move(wind));
}

// ---- idle motions ----

void Animate::idle(pf::DisplayObject& obj, pf::DisplayObject& holder, double interval,
                   std::function<void(pf::DisplayObject&)> step) {
  // The holder has a single slot, so whatever motion or delay was in it is cancelled first. Two
  // motions at once need two holders.
  pf::TaskRef& timer = lightuptimer(holder);
  timer.cancel();
  pf::Ref<pf::DisplayObject> ref(obj);
  std::weak_ptr<char> alive = alive_;
  timer = tasks_.add(game_.runtime().performWithDelay(
      interval,
      [alive, ref, step = std::move(step)](const pf::TimerEvent& e) {
        pf::DisplayObject* o = ref.get();
        // The timer has no end of its own, so it stops itself when the object or this owner has
        // gone.
        if (alive.expired() || !o) {
          e.source.cancel();
          return;
        }
        step(*o);
      },
      0));
}

void Animate::waddle(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude) {
  pf::Runtime& rt = game_.runtime();
  idle(obj, holder, kIdleTickMs, [&rt, amplitude](pf::DisplayObject& o) {
    // The angle comes from the clock and not from the last tick, so a late tick causes no drift
    // and objects waddle in step. A full swing takes about 2.5 seconds.
    o.rotation = static_cast<float>(std::sin(rt.now() / 400) * amplitude);
  });
}

void Animate::spin(pf::DisplayObject& obj, pf::DisplayObject& holder, float step, std::optional<double> interval,
                   bool pulse) {
  // A missing, infinite, NaN, zero or negative interval falls back to the usual idle tick.
  const double every = interval && std::isfinite(*interval) && *interval > 0 ? *interval : kIdleTickMs;
  pf::Runtime& rt = game_.runtime();
  idle(obj, holder, every, [&rt, step, pulse](pf::DisplayObject& o) {
    o.rotation += step;
    // The alpha moves between 0.4 and 0.6, once round in about 3.1 seconds.
    if (pulse) o.alpha = static_cast<float>(0.5 + 0.1 * std::cos(2 * rt.now() / 1000));
  });
}

void Animate::sway(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay, bool vertical) {
  pf::Runtime& rt = game_.runtime();
  // The place at the time of the call is the middle of the sway, even when a delay comes first, so
  // the object should already be where it belongs.
  const float rest = vertical ? obj.y : obj.x;
  auto move = [&rt, amplitude, rest, vertical](pf::DisplayObject& o) {
    (vertical ? o.y : o.x) = rest + static_cast<float>(std::sin(rt.now() / 400) * amplitude);
  };
  // Written this way round so that a NaN delay also starts the sway at once.
  if (!(delay > 0)) {
    idle(obj, holder, kIdleTickMs, move);
    return;
  }
  // The delay's timer is the holder's until the sway starts, so cleaning the holder first
  // keeps the sway from ever starting.
  pf::TaskRef& timer = lightuptimer(holder);
  timer.cancel();
  pf::Ref<pf::DisplayObject> objref(obj), holderref(holder);
  std::weak_ptr<char> alive = alive_;
  timer = tasks_.add(rt.performWithDelay(delay, [this, alive, objref, holderref, move](const pf::TimerEvent&) {
    if (alive.expired() || !objref || !holderref) return;
    // idle puts its repeating timer into the slot that this delay's timer held.
    idle(*objref, *holderref, kIdleTickMs, move);
  }));
}

void Animate::backforth(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay) {
  sway(obj, holder, amplitude, delay, false);
}

void Animate::updown(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay) {
  sway(obj, holder, amplitude, delay, true);
}

// ---- lightning ----

bool Animate::canlightning(const std::string& kind) const { return game_.spEffects().canlightning(kind); }

void Animate::dolightning(pf::Group& group, pf::DisplayObject& from, pf::DisplayObject& to, const std::string& kind,
                          pf::TimerList& timers, BoardConfig& config, pf::Group* tiles, pf::Group* pieces) {
  game_.spEffects().dolightning(group, from, to, kind, timers, config, tiles, pieces);
}

void Animate::dolightninglines(int cell, const std::string& kind, pf::TimerList& timers, BoardConfig& config,
                               pf::Group* tiles, pf::Group* pieces) {
  game_.spEffects().dolightninglines(cell, kind, timers, config, tiles, pieces);
}

// ---- effects of the earlier level screens ----

void Animate::cannonboom(pf::DisplayObject& piece, BoardConfig& config) {
  // One list serves both chains. The tilt and its return take 300 ms and the shot 600, so the
  // cancel at the shot's end comes after the piece is back at rest.
  auto effect = neweffect();
  pf::Ref<pf::DisplayObject> ref(piece);
  const float rest = piece.rotation;
  pf::Tween tilt = tweenof(150);
  tilt.rotation = rest - 30;
  tilt.onComplete = guarded([this, effect, ref, rest] {
    if (!ref) return;
    pf::Tween back = tweenof(150);
    back.rotation = rest;
    tween(effect, *ref, std::move(back));
  });
  tween(effect, piece, std::move(tilt));

  const float size = static_cast<float>(config.cwidth) / 2;
  pf::Image& ball = ontop("effects/fireball3.png", size, size, spot(piece));
  pf::Tween shot = tweenof(600, pf::Easing::inQuad);
  shot.y = game_.runtime().stage().contentToLocal(0, -100).y;
  pf::Ref<pf::Image> ballref(ball);
  shot.onComplete = guarded([this, effect, ballref] {
    effect->cancelAll();
    clean(ballref.get());
  });
  tween(effect, ball, std::move(shot));
}

void Animate::boingout(pf::DisplayObject& piece, BoardConfig& /*config*/) {
  auto hold = raise();
  auto effect = neweffect();
  pf::Ref<pf::DisplayObject> ref(piece);
  pf::Tween press = tweenof(450);
  press.yScale = 0.5f;
  press.onComplete = guarded([this, effect, ref, hold] {
    // Only the 450 ms press holds the board. The release comes before the test of the piece, so
    // the counter falls even if the piece has gone.
    hold->release();
    pf::DisplayObject* p = ref.get();
    if (!p) return;
    pf::Tween thrown = tweenof(500, pf::Easing::outQuad);
    thrown.yScale = 1;
    thrown.y = inparent(*p, {0, -100}).y;
    thrown.rotation = p->rotation + 360;
    // The piece isn't cleaned here: it is left above the screen's top edge.
    thrown.onComplete = guarded([effect] { effect->cancelAll(); });
    tween(effect, *p, std::move(thrown));
  });
  tween(effect, piece, std::move(press));
}

void Animate::spiral(CandyPiece& piece, BoardConfig& config) {
  pf::Image& bubble = piece.add<pf::Image>("movingimg/orbbubble.png", static_cast<float>(config.cwidth),
                                           static_cast<float>(config.cheight));
  const pf::Color tint = colourof(piece.ctypeid);
  bubble.setFillColor(tint.r, tint.g, tint.b);
  bubble.alpha = 0.8f;
  // The bubble is its own holder, so the waddle leaves the piece's timer slot free.
  waddle(bubble, bubble, 12);
}

void Animate::spiderlegs(CandyPiece& piece, BoardConfig& config) {
  pf::Group& legs = piece.add<pf::Group>();
  const float reach = static_cast<float>(config.cwidth) / 2 + 6;
  for (int i = 0; i < 8; ++i) {
    pf::Line& leg = legs.add<pf::Line>(0, 0, reach, 0);
    // The eight legs stand 45 degrees apart, from 22.5 to 337.5.
    leg.rotation = 45.0f * static_cast<float>(i) + 22.5f;
    leg.strokeWidth = 2;
    leg.setStrokeColor(0.15f, 0.1f, 0.05f);
  }
  pf::Random& rnd = game_.runtime().random();
  idle(legs, legs, kIdleTickMs, [&rnd](pf::DisplayObject& o) {
    // The cast holds because idle was given legs, a group, as its object.
    auto& g = static_cast<pf::Group&>(o);
    const int i = rnd.random(g.numChildren());
    // A leg twitches around its base angle and not its last one, so it never wanders off. Child 3
    // has base 112.5 and ends up between 92.5 and 132.5.
    if (pf::DisplayObject* leg = g.child(i))
      leg->rotation = 45.0f * static_cast<float>(i - 1) + 22.5f + static_cast<float>(rnd.random(-20, 20));
  });
}

void Animate::lightaroundbox(pf::Group& holder, BoardConfig& config) {
  static const pf::Color dots[] = {{1, 0.3f, 0.3f, 1}, {1, 0.9f, 0.3f, 1}, {0.3f, 1, 0.4f, 1}, {0.3f, 0.6f, 1, 1},
                                   {0.9f, 0.4f, 1, 1}};
  pf::Group& ring = holder.add<pf::Group>();
  const float r = static_cast<float>(config.cwidth) / 2 + 4;
  for (int i = 0; i < 5; ++i) {
    const double a = 2 * std::numbers::pi * i / 5;
    pf::Circle& dot = ring.add<pf::Circle>(3);
    // Sine for x and negative cosine for y put the first dot at the top, with the others following
    // clockwise 72 degrees apart.
    dot.x = static_cast<float>(std::sin(a) * r);
    dot.y = static_cast<float>(-std::cos(a) * r);
    dot.setFillColor(dots[i].r, dots[i].g, dots[i].b);
  }
  pf::Random& rnd = game_.runtime().random();
  idle(ring, ring, 100, [&rnd](pf::DisplayObject& o) {
    // Each dot is drawn bright or dim anew on every tick, whatever it was before.
    for (const auto& dot : static_cast<pf::Group&>(o).children()) dot->alpha = rnd.random(2) == 1 ? 1.0f : 0.2f;
  });
}

pf::Sprite& Animate::pirate(pf::Group& into, float w, float h) {
  pf::Sprite& s = into.add<pf::Sprite>(createsheet(kPirateSheet, 4, static_cast<int>(w), static_cast<int>(h)),
                                       std::vector<pf::SpriteSequence>{{"pirate", 1, 4, 500, 0}}, w, h);
  s.setSequence("pirate");
  s.play();
  return s;
}

pf::Group& Animate::createParallax(pf::Group& into, const std::string& path, float w, float h) {
  pf::Group& strip = into.add<pf::Group>();
  for (int i = 0; i < 2; ++i) {
    pf::Image& img = strip.add<pf::Image>(path, w, h);
    // With the anchor at the left edge, the copies at 0 and w meet without a gap.
    img.anchorX = 0;
    img.x = static_cast<float>(i) * w;
  }
  return strip;
}

void Animate::doparallax(pf::Group& strip, float step) {
  const pf::DisplayObject* first = strip.child(1);
  const float w = first ? first->width() : 0;
  // The loops below keep x above -w and at most 0, where the second copy fills the space that the
  // first leaves. With w 320, x -318 and step 5 give -323, which wraps to -3; a negative step
  // wraps the other way.
  strip.x -= step;
  // With a width of 0 the wrapping loops would never end.
  if (w <= 0) return;
  while (strip.x <= -w) strip.x += w;
  while (strip.x > 0) strip.x -= w;
}

}  // namespace game
