// The match pass: the board's runs found and coded, spent wrappers taken, marked specials
// detonated in a chain, blockers hit, every marked piece removed with its points and sound,
// specials born, and the crowns on their exits collected.
#include <algorithm>
#include <array>

#include "app/game.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/play/level.h"

namespace game {

bool Level::matchpass(bool forced) {
  LevelStatus& s = levelstatus_;
  s.cascading = s.gotmatch = s.cancascade = false;
  s.wrapcount = s.matchsound = s.jellysound = 0;
  for (BoardCell& c : cells_) c.isimmune = false;
  if (pf::Group* pieces = piecesgroup())
    for (const auto& child : pieces->children())
      if (auto* p = pf::objectas<CandyPiece>(child.get())) p->isimmune = false;

  if (!forced) {
    matchcodes_.clear();
    s.cascadecount = s.cascadedone = 0;
    BoardAnalysis a = analyseboard(cells_, boardsize_, colourtable_, s.nocurrentmove);
    matchcodes_ = std::move(a.codes);
    s.cascaders += a.cascaders;
  }

  // Wrappers spent in the last pass go now, with their second blast.
  for (BoardCell& c : cells_) {
    const CandyPiece* p = c.candy.get();
    if (!p || p->special != specialcode::spentwrapper) continue;
    matchcodes_[c.index] = matchcode::remove;
    c.special = specialcode::spentwrapper;
    blastwrapper(c.index);
  }

  chainit();
  hitblockers();
  s.nocurrentmove = true;
  removalstep();
  if (s.cascaders > 0) collectcrowns();

  if (s.gotmatch) {
    if (++s.matchpitch > 5) s.matchpitch = 1;
  } else {
    // The move has settled.
    if (!forced) {
      checkwin();
      setswipeflags();
    }
    startfalconflight();
    s.cascading = false;
    starthint();
  }
  s.cancascade = true;
  s.swapcount = 0;
  s.swapping = false;
  return s.gotmatch;
}

void Level::chainit() {
  MarkBoard b = markboard();
  ChainBlasts fire;
  fire.row = [this](int n) { blastrow(n); };
  fire.column = [this](int n) { blastcolumn(n); };
  fire.wrapper = [this](int n) { blastwrapper(n); };
  fire.goldframe = [this] { takegoldframe(); };
  levelstatus_.cascaders += chainwalk(b, fire);
}

void Level::hitblockers() {
  MarkBoard b = markboard();
  Keysound& sound = game_.keysound();
  for (const BlockerHit& hit : markblockerhits(b)) {
    switch (hit.kind) {
      case BlockerKind::crate:
        // The crate breaks into four layers of dark pulp; its removal takes one at once.
        if (variant_.cratedrums)
          sound.drums();
        else
          sound.wrapper();
        if (JellyTile* t = tile(hit.cell); t && t->jelly()) t->jelly()->set = 4;
        shadetile(hit.cell);
        break;
      case BlockerKind::icing:
        if (variant_.icingballoon) {
          if (CandyPiece* p = cells_.at(hit.cell).candy.get()) p->outtype = outstyle::balloonpop;
        } else {
          sound.biteapple();
        }
        levelstatus_.scorebuffer += 100;
        break;
      case BlockerKind::scarab:
        scarabhit(hit.cell);
        break;
      case BlockerKind::scarablast:
        game_.animate().animateworm(cells_, boardconfig_, hit.cell);
        break;
    }
  }
}

// A scarab that has hits left wobbles and is remade in place with one fewer.
void Level::scarabhit(int n) {
  BoardCell& cell = cells_.at(n);
  CandyPiece* piece = cell.candy.get();
  if (!piece) return;
  const int hits = cell.isworm - 1;
  HoldRef h = hold();
  game_.keysound().winding();
  if (variant_.scarabdust) game_.animate().showParticle(piece, "angeldust");
  pf::Tween grow;
  grow.time = 150;
  grow.xScale = grow.yScale = 2.5f;
  grow.onComplete = [this, n, hits, h] {
    makescarab(n, hits);
    BoardCell* c = cells_.find(n);
    CandyPiece* fresh = c ? c->candy.get() : nullptr;
    if (!fresh) {
      h->release();
      return;
    }
    c->isworm = hits;
    fresh->xScale = fresh->yScale = 2.5f;
    pf::Tween back;
    back.time = 150;
    back.y = c->y;
    back.xScale = back.yScale = 1;
    back.onComplete = [h] { h->release(); };
    tween(*fresh, back);
  };
  tween(*piece, grow);
}

void Level::removalstep() {
  LevelStatus& s = levelstatus_;
  Keysound& sound = game_.keysound();
  for (BoardCell& cell : cells_) {
    const int n = cell.index;
    auto it = matchcodes_.find(n);
    if (it == matchcodes_.end() || !ismarked(it->second) || cell.isBlackhole) continue;
    std::string code = it->second;
    s.gotmatch = true;
    CandyPiece* p = cell.candy.get();
    const bool pest = p && p->ispest > 0;
    // A netted piece and the pest carry no special away.
    if (p && (p->islock || pest) && code != matchcode::remove) {
      code = matchcode::remove;
      matchcodes_[n] = code;
    }
    // One landing or self-report to wait for. The pest stays on its cell, but its last hit,
    // or any hit once its countdown has run out, leaves the cell to the refill, whose new
    // piece lands like any other.
    const bool lastpesthit = pest && (p->ispest == 1 || p->bombvalue <= 0) && !cell.isBlackhole;
    if (!pest || lastpesthit) ++s.cascadecount;
    bool netout = false;
    if (p) {
      if (p->isbear && !p->islock) cell.isbear = false;
      if (p->islock) {
        // Only the net goes; the piece stays on its cell.
        p->outtype = outstyle::lock;
        p->islock = false;
        cell.islock = false;
        netout = true;
        sound.netout();
      }
      if (p->isegg) cell.isegg = false;
    }
    if (p && p->ismystery)
      openmystery(cell, *p, code);
    else
      removepiece(p, code);
    if (code != matchcode::wasmystery) cell.istwirl = cell.isicing = cell.ismystery = false;
    if (netout || code == matchcode::wasmystery || pest) continue;
    if (code == matchcode::line || code == matchcode::wrapper || code == matchcode::colourbomb) {
      birth(cell, code);
    } else {
      s.scorebuffer += 50;
      cell.ctypeid = pieceid::empty;
      cell.special = specialcode::none;
      if (p) p->special = specialcode::none;
    }
  }
}

void Level::birth(BoardCell& cell, const std::string& code) {
  LevelStatus& s = levelstatus_;
  const int n = cell.index;
  s.scorebuffer += 1000;
  game_.keysound().newpowerup();
  cell.special = code == matchcode::line      ? specialcode::line
                 : code == matchcode::wrapper ? specialcode::wrapper
                                              : specialcode::colourbomb;
  if (cell.special == specialcode::colourbomb) cell.ctypeid = pieceid::colourbomb;
  CandyPiece& piece = makepiece(n, cell.x, cell.y, 0, cell.special, false);
  cell.candy = pf::Ref<CandyPiece>(piece);
  piece.index = n;
  piece.origx = cell.x;
  piece.origy = cell.y;
  game_.animate().putstars(&piece, "star", 70);
  piece.ctypeid = cell.ctypeid;
  piece.special = cell.special;
  piece.direction = s.lastdirection;
  piece.addrotation = piece.special == specialcode::line && piece.direction == swipe::horizontal ? 90 : 0;
  popandland(piece, 720.0f + static_cast<float>(piece.addrotation));
}

// A new special or an opened obstacle swells on its cell and reports itself as landed.
void Level::popandland(CandyPiece& piece, float turn) {
  piece.toFront();
  HoldRef h = hold();
  pf::Ref<CandyPiece> ref(piece);
  pf::Tween grow;
  grow.time = 300;
  grow.xScale = grow.yScale = 2.5f;
  if (turn != 0) grow.rotation = piece.rotation + turn;
  grow.onComplete = [this, ref, h] {
    pf::Tween back;
    back.time = 300;
    back.xScale = back.yScale = 1;
    back.onComplete = [this, h] {
      h->release();
      countlanding();
    };
    if (CandyPiece* p = ref.get()) tween(*p, back);
  };
  tween(piece, grow);
}

void Level::openmystery(BoardCell& cell, CandyPiece& box, std::string& code) {
  LevelStatus& s = levelstatus_;
  Keysound& sound = game_.keysound();
  const int n = cell.index;
  box.ismystery = false;
  cell.ismystery = false;
  if (s.status == playstate::encore) box.theitem = matchcode::remove;
  const std::string item = box.theitem;
  if (item == "1" || item == "L" || item == "w" || item == "x") {
    removepiece(&box, code);
    code = item;
    matchcodes_[n] = code;
    s.scorebuffer += 100;
    return;
  }
  static const std::array<std::string, 6> obstacles{"LOCK", "CRATE", "WORM", "BOMB", "PIE", "EGG"};
  if (std::find(obstacles.begin(), obstacles.end(), item) == obstacles.end()) {
    // A box without a known item leaves like a plain piece.
    removepiece(&box, code);
    return;
  }
  if (item == "EGG")
    sound.crack();
  else
    sound.obstacle();
  s.scorebuffer += 50;
  // A fresh piece in the cell's colour (one is drawn only when a line blast cleared the id).
  auto freshpiece = [&] {
    removepiece(&box, matchcode::wasmystery);
    CandyPiece& fresh = makepiece(n, cell.x, cell.y, 0, specialcode::none, true);
    cell.candy = pf::Ref<CandyPiece>(fresh);
    fresh.index = n;
    fresh.origx = cell.x;
  };
  if (item == "LOCK") {
    freshpiece();
    addnet(n);
    ++currentlevel_.netnumber;
  } else if (item == "WORM") {
    makescarab(n, s.wormmax);
    s.wormnumber = s.wormnumber.value_or(0) + 1;
  } else if (item == "CRATE") {
    makecrate(n);
  } else if (item == "PIE") {
    makeicing(n);
  } else if (item == "BOMB") {
    freshpiece();
    makebomb(n, true);
  } else {
    makestar(n);
  }
  code = matchcode::wasmystery;
  matchcodes_[n] = code;
  CandyPiece* made = cell.candy.get();
  if (!made) {
    // Nothing stands on the cell to report itself.
    --s.cascadecount;
    return;
  }
  made->index = n;
  cell.special = specialcode::none;
  cell.ctypeid = made->ctypeid;
  made->origy = cell.y;
  popandland(*made, 0);
}

}  // namespace game
