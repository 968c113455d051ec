// The board's blockers: holes and jelly, nets over pieces, crates, icing and scarabs that take
// a piece's place, and the mystery boxes with their hidden items; placed at level start from
// the entry's lists, and made again in play by an opened box, a dynamite or a scarab's hit.
#include "level/play/blockers.h"

#include <algorithm>
#include <set>

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

// ---- holes and jelly ----

void Blockers::makehole(int n) {
  BoardCell* cell = level_.cells().find(n);
  if (!cell) return;
  if (CandyPiece* piece = cell->candy.get()) {
    if (pf::DisplayObject* image = piece->mainimage()) {
      image->setFillColor(0, 0, 0);
      image->alpha = 0.01f;
      level_.removeListener(*piece);
      piece->ctypeid = pieceid::hole;
    }
  }
  cell->ctypeid = pieceid::hole;
  cell->isBlackhole = true;
  if (JellyTile* t = level_.tile(n)) t->alpha = 0.01f;
}

void Blockers::placeholesandjelly() {
  LevelStatus& s = level_.getlevelstatus();
  const CurrentLevel& cur = level_.currentlevel();
  const ModeRule* mode = findmode(s.levelmode);
  const bool ringonly = mode && mode->ringholes;
  const std::vector<int>& ring = Level::ringholes();
  for (int n : cur.blackhole) {
    if (ringonly && std::find(ring.begin(), ring.end(), n) == ring.end()) continue;
    makehole(n);
  }
  for (const JellyDef& j : cur.jelly) {
    JellyTile* t = level_.tile(j.cell);
    if (!t || !t->jelly()) continue;
    t->jelly()->set = j.layers;
    s.jellynumber += j.layers;
    level_.shadetile(j.cell);
  }
}

// ---- nets, crates, icing and scarabs ----

void Blockers::dropold(CandyPiece* old) {
  if (!old) return;
  level_.removeListener(*old);
  game_.gameconfig().groupClean(*old);
}

CandyPiece* Blockers::placeblocker(int n, const PieceKind& kind) {
  BoardCell* cell = level_.cells().find(n);
  if (!cell) return nullptr;
  dropold(cell->candy.get());
  cell->ctypeid = pieceid::blocker;
  if (kind.istwirl) cell->istwirl = true;
  if (kind.isicing) cell->isicing = true;
  if (kind.isworm > 0) cell->isworm = kind.isworm;
  CandyPiece& piece = level_.makepiece(n, cell->x, cell->y, 0, specialcode::none, true, false, kind.istwirl,
                                       kind.isicing, kind.isworm);
  cell->candy = pf::Ref<CandyPiece>(piece);
  piece.ctypeid = pieceid::blocker;
  piece.istwirl = kind.istwirl;
  piece.isicing = kind.isicing;
  piece.isworm = kind.isworm;
  piece.rotation = 0;
  piece.index = n;
  piece.origx = cell->x;
  piece.origy = cell->y;
  // A blocker is never swiped.
  level_.removeListener(piece);
  return &piece;
}

void Blockers::makecrate(int n) {
  PieceKind kind;
  kind.istwirl = true;
  // A crate is four units of dark pulp, whenever it is made.
  if (placeblocker(n, kind)) level_.getlevelstatus().jellynumber += 4;
}

void Blockers::makeicing(int n) {
  PieceKind kind;
  kind.isicing = true;
  placeblocker(n, kind);
}

void Blockers::makescarab(int n, int hits) {
  PieceKind kind;
  kind.isworm = hits;
  placeblocker(n, kind);
}

void Blockers::addnet(int n) {
  BoardCell* cell = level_.cells().find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->islock = true;
  piece->islock = true;
  const BoardConfig& bc = level_.returnboardconfig();
  pf::Image& net =
      piece->add<pf::Image>("movingimg/net2.png", static_cast<float>(bc.width + 3), static_cast<float>(bc.height + 3));
  net.rotation = -piece->rotation;
  piece->index = n;
  level_.removeListener(*piece);
  ++level_.getlevelstatus().netcount;
}

void Blockers::placenets() {
  for (int n : level_.currentlevel().lock) addnet(n);
}

void Blockers::placecrates() {
  for (int n : level_.currentlevel().twirl) makecrate(n);
}

void Blockers::placeicing() {
  for (int n : level_.currentlevel().icing) makeicing(n);
}

void Blockers::placescarabs() {
  for (int n : level_.currentlevel().worm) makescarab(n, level_.getlevelstatus().wormmax);
}

// ---- mystery boxes ----

void Blockers::placemystery() {
  const CurrentLevel& cur = level_.currentlevel();
  const std::vector<int>& boxes = cur.mystery;
  const int count = static_cast<int>(boxes.size());
  const int egg = cur.egg;
  pf::Random& random = game_.runtime().random();
  // The star boxes: as many different positions of the list as the level has stars, or none
  // when it has fewer boxes than stars.
  std::set<int> stars;
  if (egg > 0 && count > 0 && count >= egg)
    while (static_cast<int>(stars.size()) < egg) stars.insert(random.random(count));
  const std::vector<std::string>& items = level_.returnboardconfig().mysteryitems;
  for (int p = 1; p <= count; ++p) {
    const int n = boxes[static_cast<std::size_t>(p - 1)];
    BoardCell* cell = level_.cells().find(n);
    if (!cell) continue;
    cell->ismystery = true;
    if (CandyPiece* old = cell->candy.get()) old->ismystery = true;
    dropold(cell->candy.get());
    // The cell keeps the colour of the board fill, so the box is of that colour.
    CandyPiece& box = level_.makepiece(n, cell->x, cell->y, 0, specialcode::none, false);
    cell->candy = pf::Ref<CandyPiece>(box);
    box.rotation = 0;
    box.ismystery = true;
    box.index = n;
    box.origx = cell->x;
    box.origy = cell->y;
    if (!items.empty())
      box.theitem = items[static_cast<std::size_t>(random.random(static_cast<int>(items.size())) - 1)];
    if (stars.count(p)) box.theitem = "EGG";
  }
}

}  // namespace game
