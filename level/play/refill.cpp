// The refill: pieces fall into the empty cells below them and new ones drop in from above;
// the crowns placed at level start and collected at their column's exit.
#include <memory>

#include "app/game.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

void Level::fall(CandyPiece& piece, float y, int overshoot, std::function<void()> landed) {
  pf::Ref<CandyPiece> ref(piece);
  pf::Tween down;
  down.time = variant_.basefalltime + rt().random().random(variant_.fallrandom) + variant_.fallextra;
  down.easing = variant_.falleasing;
  if (!variant_.fallsettle) {
    // Straight onto the cell, the easing giving the bounce.
    down.y = y;
    down.onComplete = [h = hold(), landed = std::move(landed)] {
      h->release();
      if (landed) landed();
    };
    tween(piece, std::move(down));
    return;
  }
  down.y = y + static_cast<float>(overshoot);
  down.onComplete = [this, ref, y, h = hold(), landed = std::move(landed)] {
    pf::Tween settle;
    settle.time = 100;
    settle.y = y;
    settle.onComplete = [h, landed] {
      h->release();
      if (landed) landed();
    };
    if (CandyPiece* p = ref.get()) tween(*p, std::move(settle));
  };
  tween(piece, std::move(down));
}

void Level::docascade() {
  levelstatus_.cascading = true;
  pf::Random& random = rt().random();
  // The drop sound plays once per refill, at the first new piece to settle.
  auto dropped = std::make_shared<bool>(false);
  // How far a piece falls past its cell before it settles; nothing is drawn without a settle.
  auto overshoot = [&random, this](int most) { return variant_.fallsettle ? 10 + random.random(most) : 0; };
  for (const RefillStep& step : refillplan(cells_, boardsize_)) {
    BoardCell& to = cells_.at(step.to);
    if (step.from) {
      BoardCell& from = cells_.at(step.from);
      CandyPiece* piece = from.candy.get();
      if (!piece) continue;
      to.ctypeid = piece->ctypeid;
      to.setkind(*piece);
      from.ctypeid = pieceid::empty;
      from.clearkind();
      from.candy.reset();
      to.candy = pf::Ref<CandyPiece>(piece);
      piece->origy = to.y;
      piece->index = step.to;
      fall(*piece, to.y, overshoot(10), nullptr);
    } else {
      CandyPiece& piece = makepiece(step.to, to.x, to.y, 400, specialcode::none, true);
      to.candy = pf::Ref<CandyPiece>(piece);
      // The cell holds a plain new piece: none of the old piece's flags stay behind.
      to.clearkind();
      to.ctypeid = piece.ctypeid;
      piece.origx = to.x;
      piece.origy = to.y;
      piece.index = step.to;
      fall(piece, to.y, overshoot(5), [this, dropped] {
        if (!*dropped) {
          game_.keysound().drop();
          *dropped = true;
        }
        countlanding();
      });
    }
  }
}

void Level::placecrown(int n) {
  BoardCell* cell = cells_.find(n);
  if (!cell) return;
  clean(cell->candy.get());
  cell->ctypeid = pieceid::crown;
  CandyPiece& piece = makepiece(n, cell->x, cell->y, 0, specialcode::none, true, true);
  cell->candy = pf::Ref<CandyPiece>(piece);
  piece.index = n;
  piece.origx = cell->x;
  piece.origy = cell->y;
  piece.eng = true;
  cell->eng = true;
}

void Level::placecrowns() {
  for (int n : currentlevel_.ing) placecrown(n);
}

void Level::collectcrowns() {
  LevelStatus& s = levelstatus_;
  if (s.cascaders <= 0) return;
  pf::Random& random = rt().random();
  const int crowns = static_cast<int>(currentlevel_.ing.size());
  for (int n : boardconfig_.bottom) {
    BoardCell* cell = cells_.find(n);
    if (!cell || !cell->eng) continue;
    ++s.ingdone;
    pf::Group* box = crownbox();
    if (auto* value = box ? dynamic_cast<pf::Text*>(box->child(2)) : nullptr)
      value->text = std::to_string(s.ingdone) + " / " + std::to_string(crowns);
    tickobjective(box, crowns, s.ingdone);
    s.scorebuffer += 1000;
    ++s.cascadecount;
    s.gotmatch = true;
    game_.keysound().wrapper();
    cell->eng = false;
    cell->ctypeid = pieceid::empty;
    if (JellyTile* t = tile(n)) flashtile(*t);
    CandyPiece* piece = cell->candy.get();
    if (!piece) continue;
    game_.animate().putstars(piece, "star", 70);
    // The departing crown keeps its touch handler until it is gone: a swipe on it starts
    // from the cell it left, as one on the piece that takes the cell does.
    piece->toFront();
    pf::Ref<CandyPiece> ref(piece);
    pf::Tween rise;
    rise.time = 500;
    rise.xScale = rise.yScale = 2;
    rise.rotation = 360;
    rise.alpha = 1;
    rise.y = piece->y - 100 + static_cast<float>(random.random(100) - random.random(100));
    rise.x = piece->x + static_cast<float>(random.random(50) - random.random(50));
    rise.onComplete = [this, ref] {
      CandyPiece* p = ref.get();
      if (!p) return;
      pf::Tween away;
      away.time = 300;
      away.rotation = 0;
      away.xScale = away.yScale = 2.5f;
      away.y = 480;
      away.onComplete = [this, ref] { clean(ref.get()); };
      untrackedtimers_ += rt().transitionTo(*p, away);
    };
    // Not on the move transition list: a move may start while the crown is still leaving.
    untrackedtimers_ += rt().transitionTo(*piece, rise);
  }
}

}  // namespace game
