// The blasts of special pieces: they mark cells for the match pass's removal and play their
// effects; a jelly layer taken off a tile; the yellow flash of a tile.
#include "app/game.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

void Level::hitjelly(int i) {
  JellyTile* t = tile(i);
  JellyImage* jelly = t ? t->jelly() : nullptr;
  if (!jelly || jelly->set < 1) return;
  LevelStatus& s = levelstatus_;
  s.scorebuffer += 500;
  if (++s.jellysound <= s.jellysoundmax) game_.keysound().jelly();
  game_.animate().jellyout(tilesgroup(), i);
  --jelly->set;
  shadetile(i);
}

void Level::flashtile(JellyTile& t) {
  pf::Image* flash = t.flash();
  if (!flash) return;
  flash->alpha = 1;
  flash->setFillColor(1, 1, 0);
  pf::Ref<pf::Image> ref(flash);
  pf::Tween fade;
  fade.time = 1000 + rt().random().random(300);
  fade.alpha = 0.01f;
  fade.onComplete = [ref] {
    if (pf::Image* f = ref.get()) f->alpha = 0.01f;
  };
  tasks_ += rt().transitionTo(*flash, fade);
}

// The lightning group is cleared and made anew a while after a lightning sound (half a second
// unless told otherwise); the timer goes into the given list.
void Level::remakelightning(pf::TimerList& into, double ms) {
  into += rt().performWithDelay(ms, [this](const pf::TimerEvent&) {
    clean(lightninggroup());
    groups_.lightning = pf::Ref<pf::Group>(rt().stage().add<pf::Group>());
  });
}

void Level::blastrow(int i) {
  if (!boardsize_.valid(i)) return;
  MarkBoard b = markboard();
  markrow(b, i);
  Animate& animate = game_.animate();
  animate.dolightninglines(boardsize_.row(i), "lineh", lightningtimers_, boardconfig_, tilesgroup(), piecesgroup());
  if (animate.canlightning("lineh")) {
    game_.keysound().tesla();
    remakelightning(untrackedtimers_);
  }
}

void Level::blastcolumn(int i) {
  if (!boardsize_.valid(i)) return;
  MarkBoard b = markboard();
  markcolumn(b, i);
  Animate& animate = game_.animate();
  animate.dolightninglines(i, "linev", lightningtimers_, boardconfig_, tilesgroup(), piecesgroup());
  if (animate.canlightning("linev")) {
    game_.keysound().tesla();
    remakelightning(untrackedtimers_);
  }
}

void Level::blastwrapper(int i) {
  BoardCell* cell = cells_.find(i);
  if (!cell) return;
  LevelStatus& s = levelstatus_;
  Animate& animate = game_.animate();
  CandyPiece* piece = cell->candy.get();
  const bool first = cell->special != specialcode::spentwrapper;
  if (first) {
    hitjelly(i);
    game_.keysound().wrapper();
  }
  MarkBoard b = markboard();
  markwrapper(b, i);
  if (first && piece) {
    // The spent wrapper stays swollen and turned until it goes at the next pass.
    animate.putstars(piece, "star", 40);
    pf::Tween swell;
    swell.time = 200;
    swell.rotation = 180;
    swell.xScale = swell.yScale = 1.5f;
    if (variant_.wrapperheld) swell.onComplete = [h = hold()] { h->release(); };
    tween(*piece, swell);
  }
  if (animate.canlightning("wrap")) {
    game_.keysound().tesla();
    remakelightning(untrackedtimers_);
  }
  if (++s.wrapcount <= s.wrapmax && piece)
    if (pf::Group* lightning = lightninggroup())
      animate.dolightning(*lightning, *piece, *piece, "wrapone", lightningtimers_, boardconfig_, tilesgroup(),
                          piecesgroup());
}

}  // namespace game
