// The swap of two neighbouring pieces, its swap back when it makes nothing, and the move count.
#include "app/game.h"
#include "app/keysound.h"
#include "level/play/level.h"

namespace game {

// Tweens started here join movetransitions_. Calling rt().transitionTo directly keeps an animation
// off that list, as collectcrowns does for departing crowns.
pf::TaskRef Level::tween(pf::DisplayObject& obj, pf::Tween tw) {
  pf::TaskRef t = rt().transitionTo(obj, std::move(tw));
  movetransitions_ += t;
  return t;
}

// Slides both pieces and leaves the change of cells to exchange. With check false, the swap back,
// exchange runs no match pass.
void Level::swapit(CandyPiece& a, CandyPiece& b, bool check) {
  LevelStatus& s = levelstatus_;
  togglepesttimer(false);
  s.swapping = true;
  s.swapcount = 0;
  game_.keysound().swap();
  // Both positions are copied before either slide starts, so b heads for where a stood, not for
  // where a has got to.
  const pf::Point at{a.x, a.y}, bt{b.x, b.y};
  pf::Ref<CandyPiece> aref(a), bref(b);
  auto arrived = [this, aref, bref, check] {
    LevelStatus& st = levelstatus_;
    // Both slides share this callback: the first arrival makes the count 1 and returns, the second
    // makes it 2 and may go on to exchange.
    st.swapcount = st.swapcount.value_or(0) + 1;
    if (*st.swapcount < 2 || !animationsdone()) return;
    CandyPiece* pa = aref.get();
    CandyPiece* pb = bref.get();
    if (pa && pb) exchange(*pa, *pb, check);
  };
  auto slide = [&](CandyPiece& piece, pf::Point to) {
    pf::Tween t;
    t.time = 150;
    t.x = to.x;
    t.y = to.y;
    t.onComplete = arrived;
    tween(piece, t);
  };
  slide(a, bt);
  slide(b, at);
}

void Level::exchange(CandyPiece& a, CandyPiece& b, bool check) {
  LevelStatus& s = levelstatus_;
  // Both numbers are kept because the indexes are overwritten below: with a in 12 and b in 21,
  // cell 12 takes b and cell 21 takes a.
  const int na = a.index, nb = b.index;
  BoardCell* ca = cells_.find(na);
  BoardCell* cb = cells_.find(nb);
  if (!ca || !cb) return;
  auto take = [](BoardCell& cell, CandyPiece& piece) {
    cell.candy = pf::Ref<CandyPiece>(piece);
    cell.ctypeid = piece.ctypeid;
    cell.setkind(piece);
  };
  take(*ca, b);
  take(*cb, a);
  a.index = nb;
  b.index = na;
  ca->currentmove = cb->currentmove = true;
  s.nocurrentmove = false;
  swappedpieces_ = {pf::Ref<CandyPiece>(b), pf::Ref<CandyPiece>(a)};

  if (combospecials(na, nb)) {
    s.swapping = true;
    countmove();
  } else if (check) {
    const bool matched = matchpass(false);
    togglepesttimer(true);
    s.swapping = false;
    s.swapcount = 0;
    if (matched) {
      // Only a swap that matched, or a combination of specials above, uses up a move; one that is
      // swapped back costs nothing.
      countmove();
    } else if (variant_.swapback) {
      CandyPiece* first = swappedpieces_[0].get();
      CandyPiece* second = swappedpieces_[1].get();
      // Passing false stops the swap back from being checked and reversed in its turn, which would
      // go on without end.
      if (first && second) swapit(*first, *second, false);
    } else {
      // The pieces stay where they were swapped to, both cells still marked as the move's.
      ca->currentmove = cb->currentmove = true;
    }
  }
  if (!check) {
    s.swapping = false;
    togglepesttimer(true);
    s.swapcount = 0;
  }
}

void Level::countmove() {
  LevelStatus& s = levelstatus_;
  if (!s.hasmovesleft) return;
  ++s.moves;
  --currentlevel_.movesleft;
  HudBox* box = pf::objectas<HudBox>(movesleftbox());
  if (!box) return;
  if (auto* value = dynamic_cast<pf::Text*>(box->child(2))) value->text = std::to_string(currentlevel_.movesleft);
  // From 6 moves upward only the text changes; at 5 and below the box is also coloured, pulses and
  // sounds.
  if (currentlevel_.movesleft > 5) return;
  if (pf::DisplayObject* image = box->child(1)) image->setFillColor(1, 0, 0);
  if (pf::DisplayObject* label = box->child(3)) label->setFillColor(1, 1, 0);
  box->toFront();
  // A pulse still running is cut short and the new one starts from the box's own size.
  if (box->trans.active()) box->xScale = box->yScale = 1;
  box->trans.cancel();
  pf::Ref<HudBox> ref(box);
  pf::Tween grow;
  grow.time = 200;
  grow.xScale = grow.yScale = 1.5f;
  grow.onComplete = [ref] {
    if (HudBox* b = ref.get()) {
      b->xScale = b->yScale = 1;
      b->trans.cancel();
      b->trans.reset();
    }
  };
  box->trans = tasks_.add(rt().transitionTo(*box, grow));
  game_.keysound().timebeat();
}

}  // namespace game
