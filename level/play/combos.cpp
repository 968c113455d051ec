// Special pairs: two specials swapped together, or a colour bomb swapped with any piece of a
// colour, fire at once instead of looking for lines. Each pair marks the cells it clears,
// plays its effects and hands the marks to a forced match pass, at once or after its show.
#include <array>

#include "app/game.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

namespace {

// A cell that a colour bomb's sweep leaves alone: a hole, a crown, the closed gold frame or a
// caged orb.
bool beyondsweep(const BoardCell& c) { return c.isBlackhole || c.eng || !c.iskeyhole.empty() || c.isorb; }

// The carriers a colour bomb does not turn into specials of its colour.
bool carries(const BoardCell& c) { return c.isbear || c.isegg || c.isparrot || c.isorb || c.isorbkey; }

// A piece whose marking takes only its net, or a hit off the pest.
bool heldpiece(const CandyPiece* p) { return p && (p->islock || p->ispest > 0); }

}  // namespace

bool Level::combospecials(int source, int target) {
  BoardCell* src = cells_.find(source);
  BoardCell* tgt = cells_.find(target);
  if (!src || !tgt) return false;
  const Combo combo = combopair(*src, *tgt);
  switch (combo) {
    case Combo::none:
      return false;
    case Combo::lines:
      combolines(*src, *tgt);
      break;
    case Combo::triplecross:
      combocross(*src, *tgt);
      break;
    case Combo::wrappers:
      combowrappers(*src, *tgt);
      break;
    case Combo::bombs:
      combobombs(*src, *tgt);
      break;
    case Combo::bombline:
    case Combo::bombwrapper:
    case Combo::bombplain: {
      const bool sourcebomb = src->special == specialcode::colourbomb;
      combocolour(sourcebomb ? *src : *tgt, sourcebomb ? *tgt : *src, combo);
      break;
    }
  }
  ++levelstatus_.cascaders;
  togglehazardtimers(false);
  return true;
}

// Line with line: the target's row and column.
void Level::combolines(BoardCell& source, BoardCell& target) {
  matchcodes_.clear();
  for (BoardCell* c : {&source, &target}) {
    c->special = specialcode::none;
    if (CandyPiece* p = c->candy.get()) {
      p->special = specialcode::none;
      p->wasspecial = specialcode::line;
    }
  }
  blastcolumn(target.index);
  blastrow(target.index);
  matchpass(true);
}

// Three rows and three columns centred on the target.
void Level::combocross(BoardCell& source, BoardCell& target) {
  matchcodes_.clear();
  const bool frame = source.special == specialcode::goldframe || target.special == specialcode::goldframe;
  // The pieces lose their codes and ids so that no blast passes them by as a colour bomb;
  // the cells keep theirs.
  for (BoardCell* c : {&source, &target})
    if (CandyPiece* p = c->candy.get()) {
      p->special = specialcode::none;
      p->ctypeid = pieceid::empty;
    }
  if (frame) takegoldframe();
  for (BoardCell* c : {&source, &target})
    if (CandyPiece* p = c->candy.get()) p->wasspecial = "21";
  const int n = target.index, rows = boardsize_.rows;
  blastcolumn(n);
  blastrow(n);
  if (target.has_down) blastrow(n - 1);
  if (target.has_up) blastrow(n + 1);
  if (target.has_right) blastcolumn(n + rows);
  if (target.has_left) blastcolumn(n - rows);
  matchpass(true);
}

// Two wrappers: the seven-by-seven square around the cell the moved piece left implodes.
void Level::combowrappers(BoardCell& source, BoardCell& target) {
  matchcodes_.clear();
  for (int n : blastarea(source.index)) {
    if (!isblastable(n)) continue;
    matchcodes_[n] = matchcode::remove;
    BoardCell& c = cells_.at(n);
    CandyPiece* p = c.candy.get();
    if (heldpiece(p)) continue;
    c.ctypeid = pieceid::empty;
    if (!p) continue;
    pf::Tween grow;
    grow.time = 500;
    grow.xScale = grow.yScale = 2;
    tween(*p, grow);
    p->outtype = outstyle::implode;
  }
  for (BoardCell* c : {&source, &target})
    if (CandyPiece* p = c->candy.get()) p->special = specialcode::none;
  if (CandyPiece* partner = source.candy.get()) partner->wasspecial = "22";
  forcedpass(500);
}

// Two colour bombs: every piece flies into the source cell, and the whole board goes.
void Level::combobombs(BoardCell& source, BoardCell& target) {
  LevelStatus& s = levelstatus_;
  game_.keysound().vacuum();
  matchcodes_.clear();
  CandyPiece* bomb = source.candy.get();
  if (bomb) {
    bomb->toFront();
    game_.animate().putstars(bomb, "star", 70);
  }
  s.cascading = true;
  source.special = specialcode::none;
  pf::Random& random = rt().random();
  for (BoardCell& c : cells_) {
    CandyPiece* p = c.candy.get();
    if (!p || p == bomb || beyondsweep(c) || heldpiece(p)) continue;
    p->toFront();
    if (bomb) bomb->toFront();
    pf::Tween in;
    in.time = 100 + random.random(500);
    in.x = source.x;
    in.y = source.y;
    in.xScale = in.yScale = 0.8f;
    in.rotation = 360;
    tween(*p, in);
  }
  const std::array<pf::Ref<CandyPiece>, 2> bombs{pf::Ref<CandyPiece>(bomb), pf::Ref<CandyPiece>(target.candy.get())};
  bombspin(bomb, 400, [this, bombs] {
    for (BoardCell& c : cells_) {
      if (beyondsweep(c)) continue;
      matchcodes_[c.index] = matchcode::remove;
      CandyPiece* p = c.candy.get();
      if (heldpiece(p)) continue;
      c.ctypeid = pieceid::empty;
      c.special = specialcode::none;
      if (!p) continue;
      p->ctypeid = pieceid::empty;
      p->special = specialcode::none;
      p->outtype = outstyle::simple;
    }
    for (const pf::Ref<CandyPiece>& b : bombs)
      if (CandyPiece* p = b.get()) p->wasspecial = "zz";
    forcedpass(500);
  });
}

// A colour bomb with a line piece, a wrapper or a plain piece: the pieces of the partner's
// colour light up, and after the bomb's spin they blast as line pieces, fire as wrappers, or
// simply go.
void Level::combocolour(BoardCell& bombcell, BoardCell& other, Combo kind) {
  LevelStatus& s = levelstatus_;
  Animate& animate = game_.animate();
  game_.keysound().vacuum();
  matchcodes_.clear();
  const std::string colour = other.ctypeid;
  const CandyPiece* partner = other.candy.get();
  const std::string direction = kind == Combo::bombline && partner ? partner->direction : "";
  const bool vertical = direction == swipe::vertical;
  CandyPiece* bomb = bombcell.candy.get();
  if (bomb) {
    bomb->toFront();
    animate.putstars(bomb, "star", 70);
  }
  s.cascading = true;
  pf::Random& random = rt().random();
  auto bolt = [&](CandyPiece& to) {
    if (pf::Group* lightning = lightninggroup(); lightning && bomb)
      animate.dolightning(*lightning, *bomb, to, "point", lightningtimers_, boardconfig_, tilesgroup(), piecesgroup());
  };

  if (kind == Combo::bombplain) {
    // Every plain piece of the colour lights up and loses a layer of dark pulp at once.
    for (BoardCell& c : cells_) {
      CandyPiece* p = c.candy.get();
      if (!p || !c.special.empty() || c.ctypeid != colour || c.isBlackhole || c.eng || p->islock || c.ismystery ||
          !c.iskeyhole.empty() || c.ispest > 0 || p->ispest > 0)
        continue;
      p->toFront();
      if (bomb) bomb->toFront();
      hitjelly(c.index);
      pf::Tween grow;
      grow.time = 100 + random.random(500);
      grow.xScale = grow.yScale = 1.3f;
      tween(*p, grow);
      bolt(*p);
      if (pf::DisplayObject* image = p->mainimage()) image->setFillColor(0.4f, 0.4f, 0.4f);
    }
  } else {
    // Every free piece of the colour becomes a line piece or a wrapper in looks.
    const std::string& looks = kind == Combo::bombline ? specialcode::line : specialcode::wrapper;
    for (BoardCell& c : cells_) {
      CandyPiece* old = c.candy.get();
      if (!old || c.ctypeid != colour || c.isBlackhole || c.eng || old->islock || c.ismystery || !c.iskeyhole.empty() ||
          c.special == specialcode::goldframe || carries(c) || c.ispest > 0 || old->ispest > 0)
        continue;
      const int n = c.index;
      removeListener(*old);
      clean(old);
      CandyPiece& fresh = makepiece(n, c.x, c.y, 0, looks, true);
      c.candy = pf::Ref<CandyPiece>(fresh);
      fresh.index = n;
      fresh.origx = c.x;
      fresh.origy = c.y;
      fresh.special = specialcode::none;
      if (direction == swipe::horizontal) fresh.rotation = 90;
      pf::Tween grow;
      grow.time = 500;
      grow.xScale = grow.yScale = 1.3f;
      tween(fresh, grow);
      bolt(fresh);
    }
  }
  game_.keysound().tesla();
  remakelightning(lightningtimers_, kind == Combo::bombplain ? 700 : 500);

  const int bombn = bombcell.index;
  bombspin(bomb, 300, [this, bombn, colour, kind, vertical] {
    for (BoardCell& c : cells_) {
      if (c.ctypeid != colour || beyondsweep(c)) continue;
      if (kind != Combo::bombplain && (c.special == specialcode::goldframe || carries(c))) continue;
      const int n = c.index;
      matchcodes_[n] = matchcode::remove;
      CandyPiece* p = c.candy.get();
      const bool held = heldpiece(p) || c.ismystery || c.ispest > 0;
      if (!held) {
        if (kind == Combo::bombplain) {
          c.ctypeid = pieceid::empty;
        } else if (kind == Combo::bombwrapper) {
          c.special = specialcode::wrapper;
          if (p) p->special = specialcode::wrapper;
        } else {
          if (vertical)
            blastcolumn(n);
          else
            blastrow(n);
          c.ctypeid = pieceid::empty;
          if (p) {
            p->special = specialcode::none;
            p->wasspecial = specialcode::line;
            p->xScale = p->yScale = 1.5f;
            p->toBack();
          }
        }
      }
      // A key whose piece was remade no longer carries it: it goes to the frame now. A key
      // still on its own piece goes when that piece is removed.
      if (kind != Combo::bombplain && c.iskey && p && !p->iskey) {
        c.iskey = false;
        showkeyhole();
      }
    }
    BoardCell& b = cells_.at(bombn);
    b.special = specialcode::none;
    b.ctypeid = pieceid::empty;
    if (CandyPiece* p = b.candy.get()) {
      p->special = specialcode::none;
      p->wasspecial = specialcode::colourbomb;
    }
    matchcodes_[bombn] = matchcode::remove;
    forcedpass(500);
  });
}

void Level::bombspin(CandyPiece* bomb, double growms, std::function<void()> then) {
  if (!bomb) {
    then();
    return;
  }
  pf::Ref<CandyPiece> ref(bomb);
  pf::Tween grow;
  grow.time = growms;
  grow.xScale = grow.yScale = 2.5f;
  grow.rotation = 360;
  grow.onComplete = [this, ref, then = std::move(then)] {
    CandyPiece* p = ref.get();
    if (!p) {
      then();
      return;
    }
    pf::Tween back;
    back.time = 300;
    back.xScale = back.yScale = 1;
    back.rotation = 720;
    back.onComplete = then;
    tween(*p, back);
  };
  tween(*bomb, grow);
}

void Level::forcedpass(double ms) {
  oneshottimers_ += rt().performWithDelay(ms, [this](const pf::TimerEvent&) { matchpass(true); });
}

// The opened gold frame has gone off: its objective is complete.
void Level::takegoldframe() {
  levelstatus_.keyholecount = 0;
  pf::Group* box = goldframebox();
  if (pf::Text* value = boxvalue(box)) value->text = "1 / 1";
  tickobjective(box, 0, 0);
}

}  // namespace game
