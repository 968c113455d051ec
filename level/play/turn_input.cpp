// Turn input: the swipe on a piece that starts a move.
#include "app/game.h"
#include "app/object_records.h"
#include "level/play/level.h"

namespace game {

void Level::addListener(CandyPiece& piece) {
  piece.touch = [this](const pf::TouchEvent& e) { return onpiecetouch(e); };
  piece.hasbutton = true;
}

void Level::removeListener(pf::DisplayObject& obj) {
  obj.touch = nullptr;
  sethasbutton(obj, false);
}

bool Level::onpiecetouch(const pf::TouchEvent& e) {
  // A press that is not taken leaves nothing to measure its release against.
  if (e.phase == pf::TouchPhase::Began) touchid_.reset();
  auto* piece = pf::objectas<CandyPiece>(e.target);
  if (!piece || !animationsdone()) return true;
  const LevelStatus& s = levelstatus_;
  // Tested afresh at every phase: a release while the board is busy does nothing.
  if (s.gotmatch || s.swapping || s.cascading || s.status != playstate::playing) return true;
  if (piece->isicing || piece->istwirl || piece->isworm != 0) return true;
  if (e.phase == pf::TouchPhase::Began) {
    rt().setFocus(piece, e.id);
    touchstart_ = {e.x, e.y};
    touchid_ = e.id;
    return true;
  }
  if (e.phase != pf::TouchPhase::Ended) return true;
  rt().setFocus(nullptr, e.id);
  touchend_ = {e.x, e.y};
  // Only a release whose press was taken is measured.
  if (touchid_ != e.id) return true;
  touchid_.reset();
  const std::string direction = swipedirection(touchstart_, touchend_);
  if (direction.empty()) return true;
  const BoardCell* cell = cells_.find(piece->index);
  if (!cell) return true;
  const bool allowed = (direction == swipe::left && cell->canswipe_left) ||
                       (direction == swipe::right && cell->canswipe_right) ||
                       (direction == swipe::down && cell->canswipe_down) || (direction == swipe::up && cell->canswipe_up);
  if (allowed) startmove(*piece, direction);
  return true;
}

void Level::startmove(CandyPiece& touched, const std::string& direction) {
  LevelStatus& s = levelstatus_;
  s.swapping = true;
  s.swapcount = 0;
  s.cascaders = 0;
  s.matchpitch = 0;
  cancelmovetimers();
  BoardCell* from = cells_.find(touched.index);
  BoardCell* to = cells_.find(swipetarget(touched.index, direction, boardsize_.rows));
  CandyPiece* moving = from ? from->candy.get() : nullptr;
  CandyPiece* other = to ? to->candy.get() : nullptr;
  s.lastdirection = swipeaxis(direction);
  s.cascadecount = 0;
  s.cascadedone = 0;
  s.animationcount = 0;
  ++holdgeneration_;
  ++movestarts_;
  if (!moving || !other) {
    s.swapping = false;
    return;
  }
  swapit(*moving, *other, true);
}

}  // namespace game
