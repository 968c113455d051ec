// The piece factory: every piece on the board is made here, with its colour drawn so that
// a new board holds no line of three, and its image picked by its kind. Also the orb key's
// overlay, the reset of one cell and the release of a caged orb.
#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

namespace {

std::string candyimage(const std::string& id, const std::string& suffix) { return "movingimg/candy" + id + suffix + ".png"; }

}  // namespace

CandyPiece& Level::makepiece(int counter, float x, float y, float indent, const std::string& special, bool ignorerule,
                             bool ising, bool istwirl, bool isicing, int isworm) {
  BoardCell& cell = cells_.at(counter);
  const BoardConfig& bc = boardconfig_;

  // The colour draw: only a cell without an id gets one.
  if (cell.ctypeid.empty() && !ising) {
    cell.ctypeid = drawcolour(rt().random(), exclusions(cells_, counter, boardsize_.rows), ignorerule);
  }
  const std::string& id = cell.ctypeid;

  CandyPiece& piece = groups().pieces->add<CandyPiece>();
  const float w = static_cast<float>(bc.width), h = static_cast<float>(bc.height);
  const float cw = static_cast<float>(bc.cwidth), ch = static_cast<float>(bc.cheight);
  Animate& animate = game_.animate();
  auto image = [&piece](const std::string& path, float iw, float ih) -> pf::Image& {
    return piece.add<pf::Image>(path, iw, ih);
  };
  if (ising) {
    animate.waddle(image("movingimg/ing.png", cw, ch), piece, 12);
  } else if (istwirl) {
    image("movingimg/twirl2.png", w + 2, h);
  } else if (isicing) {
    image("movingimg/icing.png", w, h);
  } else if (isworm > 0) {
    image("movingimg/worm" + std::to_string(std::min(isworm, 4)) + ".png", w, h);
  } else if (special == specialcode::colourbomb && variant_.colourbombpirate) {
    game_.keysound().hoho();
    animate.pirate(piece, cw + 5, ch + 5);
  } else if (special == specialcode::colourbomb) {
    animate.spin(image("movingimg/candyz.png", cw + 5, ch + 5), piece, 1, 10, false);
  } else if (special == specialcode::line) {
    image(candyimage(id, "1"), cw, ch);
  } else if (cell.ismystery) {
    const float inset = static_cast<float>(variant_.mysteryinset);
    image(candyimage(id, "m" + special), w - inset, h - inset);
  } else if (cell.isbear) {
    image(candyimage(id, "b" + special), w + 2, h + 2);
  } else if (cell.isegg) {
    image("movingimg/egg" + id + ".png", w, h);
  } else if (cell.isorb) {
    animate.waddle(image("movingimg/orb.png", 0.9f * w, 0.9f * h), piece, 10);
    pf::Image& orb2 = image("movingimg/orb2.png", 0.8f * w, 0.8f * h);
    orb2.alpha = 0.3f;
    idlespin(orb2, 8, 200, true);
    pf::Image& bubble = image("movingimg/orbbubble.png", w, h);
    bubble.alpha = 0.3f;
    idlespin(bubble, 5, 200, false);
  } else {
    image(candyimage(id, special), cw, ch);
  }

  piece.x = x;
  piece.y = y - indent;
  piece.ctypeid = id;
  piece.wastypeid = id;
  piece.wasspecial.clear();
  piece.procdel = false;
  addListener(piece);
  return piece;
}

void Level::idlespin(pf::DisplayObject& obj, float step, double interval, bool pulse) {
  // The older form names no interval, so its turn ticks at the idle rate; it still passes
  // the pulse, which the caged orb's inner ring keeps on every screen.
  const std::optional<double> every = variant_.spininterval ? std::optional<double>(interval) : std::nullopt;
  game_.animate().spin(obj, obj, step, every, pulse);
}

void Level::addorbkey(int n, int remaining) {
  BoardCell* cell = cells_.find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->isorbkey = true;
  piece->isorbkey = true;
  const float w = static_cast<float>(boardconfig_.width), h = static_cast<float>(boardconfig_.height);
  Animate& animate = game_.animate();
  pf::DisplayObject* own = piece->mainimage();
  if (own) own->xScale = own->yScale = 0.8f;
  pf::Image& orb = piece->add<pf::Image>("movingimg/orb.png", w, h);
  animate.waddle(orb, orb, 12);
  if (own) own->toFront();
  pf::Image& orb2 = piece->add<pf::Image>("movingimg/orb2.png", w, h);
  orb2.alpha = 0.3f;
  idlespin(orb2, 5, 200, false);
  if (remaining == 1) {
    if (own) animate.waddle(*own, *own, 12);
    piece->special = specialcode::five;
    cell->special = specialcode::five;
  }
}

void Level::resetcell(int n) {
  BoardCell* cell = cells_.find(n);
  if (!cell) return;
  cell->ctypeid = pieceid::empty;
  if (CandyPiece* old = cell->candy.get()) {
    removeListener(*old);
    clean(old);
  }
  cell->isorb = false;
  CandyPiece& piece = makepiece(n, cell->x, cell->y, 0, specialcode::none, false);
  cell->candy = pf::Ref<CandyPiece>(piece);
  piece.index = n;
  piece.origx = cell->x;
  piece.origy = cell->y;
  cell->index = n;
  cell->isBlackhole = false;
  cell->currentmove = false;
  cell->clearkind();
  cell->ctypeid = piece.ctypeid;
  piece.direction.clear();
  piece.special = specialcode::none;
  piece.wasspecial.clear();
}

void Level::releaseorb(CandyPiece& key) {
  // The caged orbs left, and the Orb box.
  std::vector<int> caged;
  for (const BoardCell& c : cells_)
    if (const CandyPiece* p = c.candy.get(); p && p->isorb) caged.push_back(c.index);
  levelstatus_.orbcount = static_cast<int>(caged.size());
  updateorbcount();
  if (caged.empty()) return;

  // The orb that goes free.
  const int orbcell = caged[static_cast<std::size_t>(rt().random().random(static_cast<int>(caged.size())) - 1)];
  CandyPiece* orbpiece = cells_.at(orbcell).candy.get();
  pf::Group* spare = sparegroup();
  if (!orbpiece || !spare) return;
  const int remaining = static_cast<int>(caged.size());
  const float w = static_cast<float>(boardconfig_.width), h = static_cast<float>(boardconfig_.height);

  // A loose orb at the key, drawn above the board (the spare group lies over every
  // other level group and goes with the level).
  const pf::Point at = spare->contentToLocal(key.localToContent(0, 0).x, key.localToContent(0, 0).y);
  pf::Image& loose = spare->add<pf::Image>("movingimg/orb.png", w, h);
  loose.x = at.x;
  loose.y = at.y;
  loose.xScale = loose.yScale = 0.1f;
  loose.setFillColor(1, 1, 1);
  pf::Ref<pf::Image> looseref(loose);

  // The bolt from the key to the orb.
  Animate& animate = game_.animate();
  if (pf::Group* lightning = lightninggroup())
    animate.dolightning(*lightning, key, *orbpiece, "point", lightningtimers_, boardconfig_, tilesgroup(), piecesgroup());

  // The orb turns and swells; the loose orb grows.
  orbpiece->toFront();
  updateanimation(1);
  pf::Ref<CandyPiece> orbref(orbpiece);
  pf::Tween grow;
  grow.time = 500;
  grow.xScale = grow.yScale = 1.5f;
  grow.rotation = orbpiece->rotation + 760;
  grow.onComplete = [this, orbref, orbcell, remaining, looseref] {
    // The orb's cell becomes the next orb key, growing in from nothing.
    animate_release(orbref, orbcell, remaining, looseref);
  };
  movetransitions_ += rt().transitionTo(*orbpiece, grow);
  pf::Tween loosegrow;
  loosegrow.time = 500;
  loosegrow.xScale = loosegrow.yScale = 1;
  loosegrow.rotation = loose.rotation + 760;
  movetransitions_ += rt().transitionTo(loose, loosegrow);

  // The lightning sound, and the bolt cleared half a second later.
  if (animate.canlightning("point")) {
    game_.keysound().tesla2();
    remakelightning(untrackedtimers_);
  }
}

void Level::animate_release(const pf::Ref<CandyPiece>& orbref, int orbcell, int remaining,
                            const pf::Ref<pf::Image>& looseref) {
  game_.animate().showParticle(orbref.get(), "berry");
  resetcell(orbcell);
  addorbkey(orbcell, remaining);
  CandyPiece* fresh = cells_.at(orbcell).candy.get();
  pf::Image* loose = looseref.get();
  if (!fresh) {
    if (loose) loose->removeSelf();
    updateanimation(-1);
    return;
  }
  fresh->xScale = fresh->yScale = 0.01f;
  pf::Ref<CandyPiece> freshref(*fresh);

  // The key grows while the loose orb flies onto it with one full turn.
  pf::Tween swell;
  swell.time = 500;
  swell.xScale = swell.yScale = 1.5f;
  swell.onComplete = [this, freshref, looseref] {
    // Back to size; the loose orb goes; the board is free again 200 ms later.
    if (pf::Image* l = looseref.get()) l->removeSelf();
    game_.keysound().staticoff();
    CandyPiece* f = freshref.get();
    if (!f) {
      updateanimation(-1);
      return;
    }
    pf::Tween settle;
    settle.time = 200;
    settle.xScale = settle.yScale = 1;
    settle.onComplete = [this] { updateanimation(-1); };
    movetransitions_ += rt().transitionTo(*f, settle);
  };
  movetransitions_ += rt().transitionTo(*fresh, swell);
  if (loose && loose->parent()) {
    const pf::Point c = fresh->localToContent(0, 0);
    const pf::Point to = loose->parent()->contentToLocal(c.x, c.y);
    pf::Tween fly;
    fly.time = 500;
    fly.x = to.x;
    fly.y = to.y;
    fly.rotation = loose->rotation + 360;
    fly.easing = pf::Easing::inOutBack;
    movetransitions_ += rt().transitionTo(*loose, fly);
  }
}

}  // namespace game
