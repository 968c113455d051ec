// The timed hazards: the pest, whose gauge fills as its seconds run out and which then jumps
// to another piece leaving a hole behind (or vanishes when no piece will do), and the
// dynamite, which counts down, beats in its last ten seconds and explodes into an obstacle.
// Both count only while the board is idle; the level pauses and resumes their timers.
#include "level/play/hazards.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/rules/landing_rules.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

namespace {

// The period goes with the 0.1 that pesttick takes off at each tick: ten ticks of 100 ms make one
// second. Changing one without the other makes the pest run fast or slow.
constexpr double kPestTickMs = 100;
constexpr double kBombTickMs = 1000;
constexpr const char* kPestOverlay = "pest";
constexpr const char* kBombOverlay = "dynamite";

// The overlay group of a name on a piece, or nullptr.
pf::Group* overlay(const CandyPiece& piece, const char* name) {
  // Children are numbered from 1 and the search starts at 2, so the piece's first child is never
  // taken for an overlay.
  for (int i = 2; i <= piece.numChildren(); ++i)
    if (auto* g = dynamic_cast<pf::Group*>(piece.child(i)); g && g->name == name) return g;
  return nullptr;
}

// The pest overlay's children, in their order.
enum PestPart { gaugepart = 1, bubblespart, wingpart, framepart, hitspart };
// The dynamite overlay's children: the stick, the three dots from the top, the seconds.
enum BombPart { stickpart = 1, reddot, greendot, yellowdot, secondspart };

bool levelover(const std::string& status) {
  return status == playstate::encore || status == playstate::gameover || status == playstate::completed;
}

// A repeating hazard timer in the group of the level's pauses that reach it, paused at once
// unless it is to run. `tick` answers false once its piece has gone, which ends the timer.
pf::TaskRef hazardtimer(pf::Runtime& rt, pf::TimerList& into, double ms, std::function<bool()> tick, bool running) {
  pf::TaskRef t = into.add(rt.performWithDelay(
      ms,
      [tick = std::move(tick)](const pf::TimerEvent& e) {
        // The tick reaches its timer through the event, so the callback needs no handle to a timer
        // that does not exist yet when the callback is built.
        if (!tick()) e.source.cancel();
      },
      0));
  if (!running) t.pause();
  return t;
}

void droptimer(pf::TaskRef& timer) {
  timer.cancel();
  timer.reset();
}

}  // namespace

// ---- the pest ----

void Hazards::makepest(int n, int strength, int seconds, bool landed) {
  // A cell that is absent or has no piece ends the call before anything is changed, so pestpiece_
  // keeps what it held.
  BoardCell* cell = level_.cells().find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  const BoardConfig& bc = level_.returnboardconfig();
  const float cw = static_cast<float>(bc.cwidth), ch = static_cast<float>(bc.cheight);
  const pf::Color colour = pestgaugecolour(piece->ctypeid);

  cell->ispest = piece->ispest = strength;
  // Both hazards keep their seconds left in bombvalue; the pest's goes down in tenths, the
  // dynamite's in whole seconds.
  piece->bombvalue = seconds;
  pestpiece_ = pf::Ref<CandyPiece>(piece);
  // A pest that starts or lands with one hit left gets this special here; one worn down to its
  // last hit gets it from updatePestDisplay below.
  if (strength == 1) piece->special = specialcode::five;
  if (landed) game_.keysound().pestland();

  // The overlay: the gauge with its bubbles, the wing, the frame and the hits left.
  pf::Group& over = piece->add<pf::Group>();
  // pesttick finds the group by this name and its parts by position, so the children must be added
  // in the order of PestPart: gauge, bubbles, wing, frame, hits.
  over.name = kPestOverlay;
  pf::Rect& gauge = over.add<pf::Rect>(cw - 5, 0);
  // Anchored at its bottom edge and set on the piece's lower edge, the gauge grows upwards when
  // pesttick changes only its height.
  gauge.anchorY = 1;
  gauge.y = ch / 2;
  gauge.setFillGradient(colour, {0.5f, 0.5f, 0.5f, 1});
  gauge.isVisible = false;
  pf::Image& bubbles = over.add<pf::Image>("movingimg/pestbubbles.png", cw - 10, 8);
  bubbles.setFillColor(0.25f, 0.25f, 0.25f);
  bubbles.alpha = 0.5f;
  bubbles.y = 0.5f * ch + 6;
  bubbles.isVisible = false;
  game_.animate().backforth(bubbles, bubbles, 1, 1);
  pf::Image& wing = over.add<pf::Image>("movingimg/pestwing.png", cw * 2, ch * 2);
  over.add<pf::Image>("movingimg/pestframe2.png", cw + 3, ch + 3);
  pf::Text& hits = over.add<pf::Text>(std::to_string(strength), game_.gameconfig().font(1), 11);
  hits.y = ch / 4;
  if (pf::DisplayObject* own = piece->mainimage()) own->xScale = own->yScale = 0.8f;

  pf::Ref<CandyPiece> ref(piece);
  pf::Ref<pf::Text> hitsref(hits);
  piece->updatePestDisplay = [ref, hitsref] {
    CandyPiece* p = ref.get();
    if (!p) return;
    if (pf::Text* t = hitsref.get()) t->text = std::to_string(p->ispest);
    if (p->ispest == 1) p->special = specialcode::five;
  };

  // Its entrance: the wing folds away while the piece turns once.
  pf::Tween fold;
  fold.time = 1000;
  fold.xScale = fold.yScale = 0.58f;
  fold.rotation = 720;
  // The wing stays in place, nearly invisible, after folding; pesttick takes this low alpha as the
  // sign that it has yet to be shown again.
  fold.alpha = 0.01f;
  pf::TaskRef foldt = game_.runtime().transitionTo(wing, fold);
  effects_ += foldt;
  pf::Tween turn;
  turn.time = 1250;
  turn.rotation = piece->rotation + 360;
  // The turn's callback is built before its transition exists, so it shares a handle that is
  // filled in just after. The turn outlasts the fold by 250 ms, and its end cancels both.
  auto turnt = std::make_shared<pf::TaskRef>();
  turn.onComplete = [foldt, turnt] {
    foldt.cancel();
    turnt->cancel();
  };
  *turnt = game_.runtime().transitionTo(*piece, turn);
  effects_ += *turnt;

  // The old timer is cancelled before the handle is overwritten; otherwise a piece made a pest
  // twice would be counted down by two timers.
  piece->pesttimer.cancel();
  piece->pesttimer = hazardtimer(
      game_.runtime(), pesttimers_, kPestTickMs,
      [this, ref, seconds] {
        CandyPiece* p = ref.get();
        if (p) pesttick(*p, seconds);
        return p != nullptr;
      },
      landed);
}

void Hazards::placepest() {
  const PestDef& pest = level_.currentlevel().pest;
  // A cell of 0 or less means that the level has no pest. One placed here has not landed, so its
  // countdown starts paused.
  if (pest.cell > 0) makepest(pest.cell, pest.strength, pest.seconds);
}

void Hazards::pesttick(CandyPiece& p, int seconds) {
  LevelStatus& s = level_.getlevelstatus();
  if (levelover(s.status)) p.pesttimer.pause();
  // A tick that meets a busy board is dropped, not made up later, so the pest loses no time during
  // animations.
  if (!level_.animationsdone()) return;
  // Kept in whole tenths, so that s seconds run out after exactly 10 s ticks.
  p.bombvalue = std::round((p.bombvalue - 0.1) * 10) / 10;
  const double left = p.bombvalue;
  const float ch = static_cast<float>(level_.returnboardconfig().cheight);
  // With a piece 40 high and 20 seconds in all, 15 left gives 40 * 5 / 20 - 5 = 5. The 5 taken off
  // makes the first heights negative, which the clamp turns into a hidden gauge. A pest kept
  // waiting past zero would exceed the piece, and is clamped too.
  const float height =
      seconds > 0 ? static_cast<float>(ch * (seconds - left) / seconds) - 5 : ch;
  if (pf::Group* over = overlay(p, kPestOverlay)) {
    // The gauge shows once it has a height, and never grows past the piece.
    const float shown = std::clamp(height, 0.0f, ch);
    if (auto* gauge = dynamic_cast<pf::Rect*>(over->child(gaugepart))) {
      gauge->setSize(gauge->width(), shown);
      gauge->isVisible = shown > 0;
    }
    if (pf::DisplayObject* bubbles = over->child(bubblespart)) {
      bubbles->y = 0.5f * ch + 6 - shown;
      bubbles->isVisible = shown > 0;
    }
    if (left < 5) {
      p.toFront();
      if (pf::DisplayObject* wing = over->child(wingpart)) {
        // The first tick below five seconds brings the folded wing back to full alpha. It then
        // grows by 0.009 a tick, so from 0.58 it reaches about 1.03 after the fifty ticks down to
        // zero.
        if (wing->alpha < 0.5f) wing->alpha = 1;
        wing->xScale += 0.009f;
        wing->yScale = wing->xScale + 0.009f;
        wing->rotation = 1.7f;
      }
    }
  }
  // A pest whose time is up during a swap or cascade stays; its value goes on below zero and each
  // later tick that finds the board idle tries again.
  if (left <= 0 && !s.swapping && !s.cascading && !p.ctypeid.empty()) pestdepart(p);
}

void Hazards::pestdepart(CandyPiece& p) {
  LevelStatus& s = level_.getlevelstatus();
  game_.keysound().scrape();
  level_.cancelhint();
  level_.starthint();
  // The timer goes before the flight begins, so no further tick can start a second departure.
  droptimer(p.pesttimer);
  const int from = p.index;
  // The jelly under it goes with the cell.
  if (JellyTile* t = level_.tile(from); t && t->jelly() && t->jelly()->set > 0) {
    // All the layers left are credited at once, then zeroed so that they cannot be counted again:
    // a jelly of 2 adds 2.
    s.jellycount += t->jelly()->set;
    t->jelly()->set = 0;
  }
  const int to = randomplaincell();
  const int hits = p.ispest;
  pf::Ref<CandyPiece> ref(p);
  if (to) {
    game_.animate().movePest(
        level_.cells(), from, to, [this, ref, from, to, hits] { pestlanded(ref, from, to, hits); }, false);
    level_.makehole(from);
    return;
  }
  // With no landing cell, the hole waits for the end of the animation, whereas a jump opens it as
  // soon as the flight has been started. The win is checked last, once piece, cell and swipe flags
  // are up to date.
  game_.animate().movePest(
      level_.cells(), from, 0,
      [this, ref, from] {
        level_.makehole(from);
        level_.removepiece(ref.get(), matchcode::remove);
        if (BoardCell* c = level_.cells().find(from)) c->ispest = 0;
        level_.setswipeflags();
        level_.checkwin();
      },
      true);
}

void Hazards::pestlanded(const pf::Ref<CandyPiece>& old, int from, int to, int hits) {
  // The piece it aimed at may have gone meanwhile; then another one takes it.
  BoardCell* target = level_.cells().find(to);
  if (!target || !isplaincell(*target)) to = randomplaincell();
  // The hits left carry over, but the countdown starts again from the level's full seconds. When
  // no cell qualifies any more, to is 0 and the pest simply goes.
  if (to) makepest(to, hits, level_.currentlevel().pest.seconds, true);
  level_.removepiece(old.get(), matchcode::remove);
  if (BoardCell* c = level_.cells().find(from)) c->ispest = 0;
  level_.setswipeflags();
  if (!to) level_.checkwin();
}

int Hazards::randomplaincell() {
  static const std::vector<int> noexits;
  // The bottom cells are handed over as exits only when the level has ing entries; otherwise the
  // list is empty.
  const std::vector<int>& exits = level_.currentlevel().ing.empty() ? noexits : level_.returnboardconfig().bottom;
  const std::vector<int> candidates = pestcandidates(level_.cells(), level_.matchcodes(), exits);
  if (candidates.empty()) return 0;
  pf::Random& random = game_.runtime().random();
  // The draw counts from 1, hence the minus one: with a single candidate it gives 1, which is
  // index 0.
  return candidates[static_cast<std::size_t>(random.random(static_cast<int>(candidates.size())) - 1)];
}

// ---- dynamite ----

void Hazards::makebomb(int n, bool running) {
  BoardCell* cell = level_.cells().find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  const BoardConfig& bc = level_.returnboardconfig();
  const float cw = static_cast<float>(bc.cwidth), ch = static_cast<float>(bc.cheight);
  const int seconds = bombseconds(level_.getlevelstatus().hastimer, level_.currentlevel().expires, bc.bombrange,
                                  game_.runtime().random());
  piece->bombvalue = seconds;

  pf::Group& over = piece->add<pf::Group>();
  over.name = kBombOverlay;
  over.add<pf::Image>("movingimg/dynamite2.png", cw + 2, ch);
  const pf::Color lights[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    pf::Circle& dot = over.add<pf::Circle>(1);
    dot.x = -(cw + 2) / 2 + 3;
    // The dots stand at -3, 0 and 3, in the order red, green, yellow that BombPart relies on.
    dot.y = static_cast<float>(3 * (i - 1));
    dot.setFillColor(lights[i].r, lights[i].g, lights[i].b);
  }
  pf::Text& text = over.add<pf::Text>(std::to_string(seconds), game_.gameconfig().font(1), 11);
  text.y = ch / 4;
  // Turning the text against the piece's own rotation keeps the digits upright.
  text.rotation = -piece->rotation;
  if (pf::DisplayObject* own = piece->mainimage()) {
    own->xScale = own->yScale = 0.9f;
    own->y -= 4;
  }

  pf::Ref<CandyPiece> ref(piece);
  piece->bombtimer.cancel();
  piece->bombtimer = hazardtimer(
      game_.runtime(), hazardtimers_, kBombTickMs,
      [this, ref] {
        CandyPiece* p = ref.get();
        if (p) bombtick(*p);
        return p != nullptr;
      },
      running);
}

void Hazards::placebombs() {
  for (int n : level_.currentlevel().bomb) makebomb(n);
}

void Hazards::bombtick(CandyPiece& b) {
  if (!level_.animationsdone()) return;
  // The floor at 0 matters when a swap delays the explosion: the dynamite keeps showing 0 and
  // tries again at each idle tick.
  const int seconds = std::max(0, static_cast<int>(b.bombvalue) - 1);
  b.bombvalue = seconds;
  pf::Group* over = overlay(b, kBombOverlay);
  if (over) {
    if (auto* text = dynamic_cast<pf::Text*>(over->child(secondspart))) text->text = std::to_string(seconds);
    // The light is a number from 1: 1 is red, 2 green, 3 yellow, and the other dots are hidden.
    const int lit = bomblight(seconds);
    for (int dot = reddot; dot <= yellowdot; ++dot)
      if (pf::DisplayObject* d = over->child(dot)) d->isVisible = dot - reddot + 1 == lit;
  }
  if (seconds <= 10) {
    b.toFront();
    game_.keysound().heartbeat();
    if (over) {
      level_.heartbeatpulse(*over, b.trans);
    }
  }
  if (seconds == 0 && !level_.getlevelstatus().swapping) explode(b);
}

void Hazards::explode(CandyPiece& b) {
  LevelStatus& s = level_.getlevelstatus();
  // Index and cell are taken first because the outcome may replace the piece; the code after the
  // branches reads the cell's piece afresh instead of using b.
  const int n = b.index;
  BoardCell* cell = level_.cells().find(n);
  if (!cell) return;
  droptimer(b.bombtimer);
  b.trans.cancel();
  const std::vector<std::string>& items = level_.returnboardconfig().mysteryitems;
  const int count = static_cast<int>(items.size());
  pf::Random& random = game_.runtime().random();
  // The draw starts at the fourth item, so with six items only the last three can come up. With
  // fewer than four, the fallback matches none of the named outcomes and ends as icing.
  const std::string outcome =
      count >= 4 ? items[static_cast<std::size_t>(random.random(4, count) - 1)] : std::string("PIE");
  game_.animate().putstars(&b, "smoke", 75, 1);
  HoldRef h = level_.hold();
  if (pf::Group* board = level_.boardcontainer())
    game_.gameconfig().shakeit(shaketransitions_, *board, true, 10, 5, [h] { h->release(); });
  game_.keysound().wrapper();

  if (outcome == "LOCK") {
    // The dynamite's piece is removed and a fresh one put in its cell, with the cell's index and
    // origin, before the net is laid over it.
    level_.removepiece(&b, matchcode::wasmystery);
    CandyPiece& fresh = level_.makepiece(n, cell->x, cell->y, 0, specialcode::none, true);
    cell->candy = pf::Ref<CandyPiece>(fresh);
    cell->clearkind();
    cell->ctypeid = fresh.ctypeid;
    fresh.index = n;
    fresh.origx = cell->x;
    fresh.origy = cell->y;
    level_.addnet(n);
    ++level_.currentlevel().netnumber;
  } else if (outcome == "WORM") {
    level_.makescarab(n, s.wormmax);
    // An unset count is taken as 0, so the first worm makes it 1.
    s.wormnumber = s.wormnumber.value_or(0) + 1;
  } else if (outcome == "CRATE") {
    level_.makecrate(n);
  } else {
    level_.makeicing(n);
  }
  // The pulsing hint may include the piece just replaced, so it is dropped, and a new delay begins
  // once the swipe flags match the changed board.
  level_.cancelhint();
  level_.setswipeflags();
  level_.starthint();
  if (CandyPiece* made = cell->candy.get()) {
    made->alpha = 0.01f;
    pf::Tween fade;
    fade.time = 1000;
    fade.alpha = 1;
    effects_ += game_.runtime().transitionTo(*made, fade);
  }
}

}  // namespace game
