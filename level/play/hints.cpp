// Hints and the reshuffle: once the board has rested for the hint delay, the first swap that
// does something is shown by its pieces pulsing; a board without such a swap is reshuffled,
// every plain piece replaced by one that makes no line.
#include <memory>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/play/hints.h"
#include "level/play/level.h"

namespace game {

Hints::Hints(Level& level, Game& game, pf::TaskGroup& leveltasks) : level_(level), game_(game), tasks_(leveltasks) {}

pf::Runtime& Hints::rt() { return game_.runtime(); }

void Hints::starthint() {
  if (level_.getlevelstatus().status == playstate::playing) armhint();
}

void Hints::armhint() {
  hintdelaytimer_.cancel();
  const int delay = game_.gameconfig().getAppConfig().hintdelay;
  hintdelaytimer_ = tasks_.add(rt().performWithDelay(delay, [this](const pf::TimerEvent&) { hintsearch(); }));
}

void Hints::cancelhint() {
  hintdelaytimer_.cancel();
  hintdelaytimer_.reset();
  stoppulse();
}

void Hints::forget() {
  hintcells_.clear();
  reshufflewaiting_ = false;
}

void Hints::stoppulse() {
  if (hintpulsetimer_.active()) {
    hintpulsetimer_.cancel();
    for (int n : hintcells_)
      if (BoardCell* c = level_.cells().find(n))
        if (CandyPiece* p = c->candy.get()) p->xScale = p->yScale = 1;
  }
  hintpulsetimer_.reset();
}

void Hints::hintsearch() {
  if (level_.getlevelstatus().status == playstate::gameover) return;
  // A board still busy gets a fresh delay; the search runs all the same.
  if (!level_.animationsdone()) starthint();
  // A pulse of an earlier search stops with its pieces back at their size.
  stoppulse();
  hintcells_.clear();
  FoundMove move = findmove(level_.cells(), level_.boardsize());
  if (move.hint.empty()) {
    reshuffleboard();
    return;
  }
  hintcells_ = std::move(move.hint);
  pulsehint();
}

void Hints::pulsehint() {
  for (int n : hintcells_)
    if (CandyPiece* p = level_.cells().at(n).candy.get()) p->toFront();
  hintpulsetimer_.cancel();
  hintpulsetimer_.reset();
  if (game_.gameconfig().getAppConfig().hintstate != toggle::on) return;
  // One scale shared by the pieces, stepped by 0.02 for each piece at each tick; kept in
  // hundredths so that it meets 1 and 1.5 exactly.
  struct Pulse {
    bool growing = true;
    int scale = 100;
  };
  auto pulse = std::make_shared<Pulse>();
  hintpulsetimer_ = tasks_.add(rt().performWithDelay(
      50,
      [this, pulse](const pf::TimerEvent&) {
        for (int n : hintcells_) {
          if (pulse->growing) {
            pulse->scale += 2;
            if (pulse->scale >= 150) pulse->growing = false;
          } else {
            pulse->scale -= 2;
            if (pulse->scale <= 100) pulse->growing = true;
          }
          BoardCell* c = level_.cells().find(n);
          CandyPiece* p = c ? c->candy.get() : nullptr;
          if (p) p->xScale = p->yScale = static_cast<float>(pulse->scale) / 100;
        }
      },
      0));
}

namespace {

// A piece the reshuffle may replace: a plain piece of a colour that carries nothing.
bool reshufflable(const BoardCell& c) {
  const CandyPiece* p = c.candy.get();
  if (!p || c.isBlackhole) return false;
  if (!c.ctypeid.empty() && !pieceid::iscolour(c.ctypeid)) return false;
  if (!c.special.empty() || !p->special.empty()) return false;
  for (const PieceKind* k : {static_cast<const PieceKind*>(&c), static_cast<const PieceKind*>(p)})
    if (k->ismystery || k->iskey || !k->iskeyhole.empty() || k->ispest > 0 || k->isbear || k->isegg || k->isparrot ||
        k->isorb || k->isorbkey || k->islock || k->eng || k->istwirl || k->isicing || k->isworm != 0)
      return false;
  return !p->bombtimer.active();
}

}  // namespace

void Hints::reshuffleboard() {
  // Pieces still falling or waiting for a pass would land in a board being remade, and the
  // refill would wait for landings that never come: a busy board is reshuffled once at rest.
  if (!level_.boardatrest()) {
    reshufflewaiting_ = true;
    return;
  }
  reshufflewaiting_ = false;
  LevelStatus& s = level_.getlevelstatus();
  const std::string held = s.status;
  s.status = playstate::reshuffling;
  game_.keysound().bonus();
  level_.togglehazardtimers(false);
  // No hint stands over a board being remade.
  stoppulse();
  hintcells_.clear();
  CellList& cells = level_.cells();
  std::vector<int> replaced;
  for (const BoardCell& c : cells)
    if (reshufflable(c)) replaced.push_back(c.index);
  for (int n : replaced) {
    // Every replaced piece shrinks and grows back at the same time: the reshuffle is over when
    // the last of them has grown.
    const bool last = n == replaced.back();
    pf::Tween shrink;
    shrink.time = 500;
    shrink.xScale = shrink.yScale = 0.01f;
    shrink.onComplete = [this, n, last, held] {
      level_.resetcell(n);
      CandyPiece* fresh = level_.cells().at(n).candy.get();
      if (!fresh) {
        if (last) endreshuffle(held);
        return;
      }
      fresh->xScale = fresh->yScale = 0.01f;
      pf::Tween grow;
      grow.time = 500;
      grow.xScale = grow.yScale = 1;
      if (last) grow.onComplete = [this, held] { endreshuffle(held); };
      level_.movetransitions() += rt().transitionTo(*fresh, grow);
    };
    level_.movetransitions() += rt().transitionTo(*cells.at(n).candy, shrink);
  }
  level_.sayvoice(true);
  if (replaced.empty()) endreshuffle(held);
}

// The end of a reshuffle. Under the options panel, still open, the level stays paused as the
// panel left it; a panel that closed during the reshuffle found the level reshuffling and left
// it to this end to play on. Either way the new board is searched one delay later.
void Hints::reshufflewhenrested() {
  if (!reshufflewaiting_ || !level_.boardatrest()) return;
  reshufflewaiting_ = false;
  const std::string& status = level_.getlevelstatus().status;
  if (status != playstate::playing && status != playstate::options) return;
  // The move that kept the board busy may have left a swap to play.
  if (findmove(level_.cells(), level_.boardsize()).hint.empty()) reshuffleboard();
}

void Hints::endreshuffle(const std::string& held) {
  LevelStatus& s = level_.getlevelstatus();
  // A level that ended meanwhile keeps its end.
  if (s.status != playstate::reshuffling) return;
  const bool underpanel = held == playstate::options && game_.leveloptionsopen();
  s.status = underpanel ? playstate::options : playstate::playing;
  if (!underpanel) level_.togglehazardtimers(true);
  armhint();
}

}  // namespace game
