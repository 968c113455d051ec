// Piece removal: a piece's leaving animation by its removal style, the points of what it
// carried and the effects those carriers start; the landing count of a refill.
#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/play/level.h"
#include "platform/random.h"

#include <cstdio>

namespace game {

namespace {

// The net overlay of a netted piece, or nullptr.
pf::DisplayObject* netoverlay(CandyPiece& piece) {
  // Children are numbered from 1, so the walk begins at the last one and returns the topmost image
  // with this path; a child that is not an image fails the cast and is passed over.
  for (int i = piece.numChildren(); i >= 1; --i)
    if (auto* img = dynamic_cast<pf::Image*>(piece.child(i)); img && img->path == "movingimg/net2.png") return img;
  return nullptr;
}

// The test reads the piece's own wasspecial, so clearing the cell's special code in removepiece
// does not change the answer for either stage.
bool isspecialremoval(const CandyPiece& p) { return !p.wasspecial.empty(); }

}  // namespace

// The argument only supplies a cell number: what gets removed is the piece that cell holds now.
// The procdel flag turns away a second call for the same piece before it can take another hold or
// hit the jelly again; removalfinal clears the flag on pieces that survive the hit.
void Level::removepiece(CandyPiece* piece, const std::string& code) {
  if (!piece) return;
  const int n = piece->index;
  BoardCell* cell = cells_.find(n);
  CandyPiece* p = cell ? cell->candy.get() : nullptr;
  if (!p || p->procdel) return;
  p->procdel = true;
  // The release comes at the end of removalfinal or removeatonce, so the hold is taken only once
  // the early returns are past.
  HoldRef h = hold();
  if (p->bombtimer.active()) {
    // A dynamite cleared in time is defused.
    p->bombtimer.cancel();
    p->bombtimer.reset();
    game_.keysound().steam();
  }
  if (code == matchcode::remove) {
    LevelStatus& s = levelstatus_;
    // The count goes up before the test and keeps rising past the limit: with a matchsoundmax of
    // 3, the first three removals sound and the fourth is silent.
    if (++s.matchsound <= s.matchsoundmax) game_.keysound().match();
    cell->special = specialcode::none;
    removalstages(*p, n, h);
  } else {
    removeatonce(*p, h);
  }
  // The cell number is passed, not the piece, because removeatonce has already cleaned the piece
  // by now, and so may a staged removal that went straight to its final step.
  hitjelly(n);
}

// The first stage of the animated removal; the second stage and the final step follow.
void Level::removalstages(CandyPiece& p, int n, HoldRef h) {
  LevelStatus& s = levelstatus_;
  Keysound& sound = game_.keysound();
  pf::Random& random = rt().random();
  pf::Ref<CandyPiece> ref(p);
  // The piece is looked up again when the tween ends, as it may have gone in the meantime. The
  // number n travels separately, so the last step works on the cell where the removal began.
  auto next = [this, ref, n, h] {
    if (CandyPiece* q = ref.get()) removalsecond(*q, n, h);
  };
  const bool net = p.outtype == outstyle::lock;
  const bool pest = p.ispest > 0;
  pf::Tween t;
  // The tween t carries the link to the second stage, so a branch below has to start t, pass next
  // to another tween or call removalfinal itself.
  t.onComplete = next;
  if (isspecialremoval(p)) {
    p.toFront();
    game_.animate().showParticle(&p, "powerup");
    sound.match();
    s.scorebuffer += 1000;
    sound.straightflush();
    // Special codes not named below keep this scale and the 200 ms; "zz", for example, grows to 7
    // times its size over 300 ms.
    float scale = 1.5f;
    t.time = 200;
    if (p.wasspecial == "2" || p.wasspecial == "22" || p.wasspecial == "zz" || p.wasspecial == "z") sound.wrapper();
    if (p.wasspecial == "2") {
      scale = 3;
    } else if (p.wasspecial == "22") {
      scale = 5;
      t.time = 300;
    } else if (p.wasspecial == "zz") {
      scale = 7;
      t.time = 300;
    } else if (p.wasspecial == "z") {
      scale = 4;
      t.time = 300;
      t.rotation = p.rotation + 360;
      if (pf::DisplayObject* image = p.mainimage()) image->anchorX = image->anchorY = 1;
    }
    t.xScale = t.yScale = scale;
    tween(p, std::move(t));
    return;
  }
  // A pest skips both animated stages, and removalfinal decides whether it survives. The special
  // test comes first, so a pest with wasspecial set is animated all the same.
  if (pest) {
    removalfinal(p, n, h);
    return;
  }
  if (variant_.bellforblue && p.wastypeid == "e") sound.bell();
  if (net) {
    p.toFront();
    pf::Tween grow;
    grow.time = 200;
    grow.xScale = grow.yScale = 2;
    // One of the two tweens carries the link to the second stage: the net's, at 250 ms, when there
    // is an overlay, otherwise the piece's own, at 200 ms. If both carried it, the second stage
    // would run twice.
    if (pf::DisplayObject* overlay = netoverlay(p)) {
      t.time = 250;
      t.xScale = t.yScale = 2;
      // The difference of two draws can lean either way: 40 and 15 give 25, while 15 and 40 give
      // -25.
      t.rotation = static_cast<float>(random.random(50) - random.random(50));
      tween(*overlay, std::move(t));
    } else {
      grow.onComplete = next;
    }
    tween(p, std::move(grow));
    return;
  }
  if (p.outtype == outstyle::twirl) {
    p.toFront();
    p.origx = p.x;
    p.origy = p.y;
    t.time = 200;
    t.xScale = t.yScale = 2;
    t.x = p.x + static_cast<float>(random.random(30) - random.random(30));
    // The draw is taken off 30, so the piece always moves the same way: a draw of 12 puts the
    // target y at 18 less than the present one.
    t.y = p.y - static_cast<float>(30 - random.random(20));
    t.rotation = static_cast<float>(random.random(50) - random.random(50));
    tween(p, std::move(t));
  } else if (p.outtype == outstyle::balloonpop) {
    p.toFront();
    t.time = 200;
    t.xScale = t.yScale = 2;
    tween(p, std::move(t));
  } else if ((p.isbear && !p.islock && !p.iskey) || p.isegg) {
    // The departure of a bear or a star is started by freebear or freestar in the final step, so
    // no shrink is played before it.
    removalfinal(p, n, h);
  } else if (game_.gameconfig().nosfx() && outstyle::iscompass(p.outtype)) {
    removalfinal(p, n, h);
  } else {
    // This shrink is the start for implode and for the styles not named above; the second stage
    // carries an implode further and sends the rest to the final step.
    p.toBack();
    t.time = 200;
    t.xScale = t.yScale = 0.7f;
    tween(p, std::move(t));
  }
}

// The special test comes first, as in the first stage, so a special piece keeps to the same path
// through both. A branch without a tween calls removalfinal directly.
void Level::removalsecond(CandyPiece& p, int n, HoldRef h) {
  pf::Random& random = rt().random();
  pf::Ref<CandyPiece> ref(p);
  pf::Tween t;
  t.onComplete = [this, ref, n, h] {
    if (CandyPiece* q = ref.get()) removalfinal(*q, n, h);
  };
  const double extra = variant_.extraremovaltime;
  if (isspecialremoval(p)) {
    p.toFront();
    // With an extraremovaltime of 50 and a draw of 30 this lasts 280 ms; the draw keeps
    // neighbouring pieces from finishing in step.
    t.time = 200 + extra + random.random(100);
    t.xScale = t.yScale = 3;
    // This is an absolute angle: a piece still at 0 makes a full turn, while a "z" piece that went
    // from 0 to 360 in the first stage does not turn again.
    t.rotation = 360;
    t.alpha = 0.5f;
    tween(p, std::move(t));
  } else if (p.outtype == outstyle::twirl) {
    p.toFront();
    t.time = 400;
    t.rotation = 360;
    t.y = 420;
    t.alpha = 0.5f;
    tween(p, std::move(t));
  } else if (p.outtype == outstyle::lock) {
    if (pf::DisplayObject* overlay = netoverlay(p)) {
      overlay->setFillColor(1, 0, 0);
      pf::Tween fall;
      fall.time = 400;
      fall.rotation = 360;
      fall.y = 420;
      fall.alpha = 0.5f;
      tween(*overlay, fall);
    }
    // The piece's tween alone leads on to removalfinal. It lasts as long as the net's fall, 400
    // ms, so the net is not taken off halfway.
    t.time = 400;
    t.xScale = t.yScale = 1;
    tween(p, std::move(t));
  } else if (p.outtype == outstyle::implode) {
    t.time = extra + random.random(100);
    t.xScale = t.yScale = 0.01f;
    t.y = p.y + 300;
    t.rotation = 360;
    game_.keysound().match();
    tween(p, std::move(t));
  } else {
    if (p.outtype == outstyle::balloonpop) game_.animate().showParticle(&p, "ball");
    removalfinal(p, n, h);
  }
}

// Ends a staged removal in one of three ways: the piece is cleaned away, a netted piece loses only
// its net, or a pest above 1 drops by one. The matchcode reset and the release at the end are
// shared by all of them.
void Level::removalfinal(CandyPiece& p, int n, HoldRef h) {
  LevelStatus& s = levelstatus_;
  p.lightuptimer.cancel();
  p.lightuptimer.reset();
  BoardCell* cell = cells_.find(n);
  // A pest taken off the board leaves its cell to the refill, unless the cell has become a
  // hole (the pest jumped away from it).
  auto emptypestcell = [&p, cell] {
    p.ctypeid = pieceid::empty;
    p.special = specialcode::none;
    if (cell && !cell->isBlackhole) {
      cell->ctypeid = pieceid::empty;
      cell->special = specialcode::none;
      cell->ispest = 0;
    }
  };
  if (p.outtype != outstyle::lock && p.ispest <= 1) {
    if (p.ispest == 1) emptypestcell();
    // These calls read the piece's flags and hand the piece to its effects, so they have to come
    // before clean.
    freekey(p);
    freeorbkey(p, 200);
    freefalcon(p, 100);
    freebear(p);
    freestar(p);
    removeListener(p);
    clean(&p);
  } else if (p.outtype == outstyle::lock) {
    addListener(p);
    if (pf::DisplayObject* overlay = netoverlay(p)) overlay->removeSelf();
    // With the style still set to lock, the next hit would play the net's removal again; with
    // procdel still set, removepiece would ignore that hit.
    p.outtype.clear();
    p.procdel = false;
    s.scorebuffer += 150;
    // The freed piece stays in its cell, so docascade drops no new piece there to report a
    // landing; it is counted here instead.
    countlanding();
  } else {
    s.scorebuffer += 150;
    // A pest at 3 survives this hit at 2 and the next at 1, as long as bombvalue is above 0; the
    // hit after that takes the first branch and clears it.
    --p.ispest;
    p.procdel = false;
    // Calling an empty std::function throws, and a piece need not have this one set.
    if (p.updatePestDisplay) p.updatePestDisplay();
    if (p.bombvalue <= 0) {
      // Its countdown had run out: any hit takes it.
      p.outtype.clear();
      emptypestcell();
      removeListener(p);
      clean(&p);
    } else {
      if (pf::DisplayObject* overlay = p.child(2)) {
        pf::Tween turn;
        turn.time = 500;
        turn.rotation = overlay->rotation + 360;
        tween(*overlay, turn);
      }
      game_.keysound().scrapeturn();
    }
    if (s.status == playstate::playing) checkwin();
  }
  // The cell's code is dropped before the hold is released, so the cell is no longer marked for
  // removal once the hold is gone.
  matchcodes_[n] = matchcode::none;
  h->release();
}

// Runs to the end without a tween, so the hold is released before removepiece returns. It ignores
// outtype and ispest: a netted piece or a strong pest goes in one hit. An orb key brings 100
// points here instead of 200, and a falcon none instead of 100.
void Level::removeatonce(CandyPiece& p, HoldRef h) {
  p.lightuptimer.cancel();
  p.lightuptimer.reset();
  freeorbkey(p, 100);
  freefalcon(p, 0);
  freekey(p);
  freebear(p);
  freestar(p);
  clean(&p);
  h->release();
}

// What a removed piece carried: each carrier is cleared, scored and sent on its way.
void Level::freekey(CandyPiece& p) {
  if (!p.iskey) return;
  p.iskey = false;
  showkeyhole();
}

void Level::freeorbkey(CandyPiece& p, int points) {
  if (!p.isorbkey) return;
  // With the flag cleared, a repeated call neither releases a second orb nor scores again.
  p.isorbkey = false;
  releaseorb(p);
  levelstatus_.scorebuffer += points;
}

void Level::freefalcon(CandyPiece& p, int points) {
  if (!p.isparrot) return;
  LevelStatus& s = levelstatus_;
  p.isparrot = false;
  // The count drops before parrotout is called, so the animation is given the number left: 2 when
  // the first of 3 falcons leaves.
  --s.parrotcount;
  game_.animate().parrotout(falconflightgroup(), p, boardconfig_, s.parrotcount);
  s.scorebuffer += points;
  updatefalconcount();
}

void Level::freebear(CandyPiece& p) {
  if (!p.isbear) return;
  p.isbear = false;
  game_.animate().bloomflower(p, boardconfig_);
  levelstatus_.scorebuffer += 50;
  updatebearcount();
}

void Level::freestar(CandyPiece& p) {
  if (!p.isegg) return;
  game_.animate().eggout(p, starbox(), boardconfig_);
  p.isegg = false;
  levelstatus_.scorebuffer += 100;
  updatestarcount();
}

// Landings come from the new pieces of docascade and from freed nets in removalfinal. With a
// cascadecount of 6, the sixth landing starts the match pass; with 0, landings are only counted.
// Both counters are reset before matchpass, so that anything it counts for the next cascade is not
// wiped afterwards.
void Level::countlanding() {
  LevelStatus& s = levelstatus_;
  ++s.cascadedone;
  if (s.cascadecount > 0 && s.cascadedone >= s.cascadecount) {
    matchcodes_.clear();
    s.cascadecount = 0;
    s.cascadedone = 0;
    matchpass(false);
  }
}

void Level::showkeyhole() {
  if (CandyPiece* frame = levelstatus_.keyholeobj.get())
    if (frame->showkey) frame->showkey();
}

}  // namespace game

namespace game {

// Reads the cell's copy of the flags, not the piece's own. The line goes to stderr and is also
// returned; a number without a cell prints nothing and returns an empty string.
std::string Level::printprops(int n) const {
  const BoardCell* c = cells_.find(n);
  if (!c) return {};
  std::string line = "cell " + std::to_string(n) + ": ctypeid \"" + c->ctypeid + "\"";
  auto flag = [&](const char* name, bool on) {
    if (on) line += std::string(" ") + name;
  };
  if (!c->special.empty()) line += " special \"" + c->special + "\"";
  flag("crown", c->eng);
  flag("hole", c->isBlackhole);
  flag("crate", c->istwirl);
  flag("icing", c->isicing);
  flag("net", c->islock);
  flag("mystery", c->ismystery);
  if (c->isworm > 0) line += " scarab " + std::to_string(c->isworm);
  flag("key", c->iskey);
  if (!c->iskeyhole.empty()) line += " goldframe \"" + c->iskeyhole + "\"";
  flag("bear", c->isbear);
  flag("star", c->isegg);
  flag("falcon", c->isparrot);
  flag("orb", c->isorb);
  flag("orbkey", c->isorbkey);
  if (c->ispest > 0) line += " pest " + std::to_string(c->ispest);
  flag("immune", c->isimmune);
  flag("currentmove", c->currentmove);
  std::fprintf(stderr, "%s\n", line.c_str());
  return line;
}

void Level::ghosteffect(CandyPiece& piece) {
  auto* image = dynamic_cast<pf::Image*>(piece.mainimage());
  pf::Group* parent = piece.parent();
  if (!image || !parent) return;
  game_.keysound().ghost();
  // The copy is added to the piece's parent, not to the piece, so it can go on rising and fading
  // after the piece itself has gone.
  pf::Image& ghost = parent->add<pf::Image>(image->path, image->width(), image->height());
  ghost.x = piece.x;
  ghost.y = piece.y;
  ghost.alpha = 0.6f;
  pf::Ref<pf::Image> ref(ghost);
  pf::Tween rise;
  rise.time = 500;
  rise.y = piece.y - 40;
  rise.alpha = 0;
  rise.xScale = rise.yScale = 1.5f;
  rise.onComplete = [this, ref] { clean(ref.get()); };
  tween(ghost, rise);
}

std::string Level::chooserefillcolour(int n) {
  if (!cells_.has(n)) return {};
  // Passing false for ignorerule keeps the exclusions in force, so the colour does not complete a
  // line with the cells as they stand now.
  return drawcolour(rt().random(), exclusions(cells_, n, boardsize_.rows), false);
}

}  // namespace game
