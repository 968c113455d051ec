// The board's blockers: nets over pieces, crates, icing and scarabs that take a piece's place,
// and the mystery boxes with their hidden items; placed at level start from the entry's
// lists, and made again in play by an opened box, a dynamite or a scarab's hit.
#include <set>

#include "app/game.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

CandyPiece* Level::placeblocker(int n, const PieceKind& kind) {
  BoardCell* cell = cells_.find(n);
  if (!cell) return nullptr;
  if (CandyPiece* old = cell->candy.get()) {
    removeListener(*old);
    clean(old);
  }
  cell->ctypeid = pieceid::blocker;
  if (kind.istwirl) cell->istwirl = true;
  if (kind.isicing) cell->isicing = true;
  if (kind.isworm > 0) cell->isworm = kind.isworm;
  CandyPiece& piece = makepiece(n, cell->x, cell->y, 0, specialcode::none, true, false, kind.istwirl, kind.isicing,
                                kind.isworm);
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
  removeListener(piece);
  return &piece;
}

void Level::makecrate(int n) {
  PieceKind kind;
  kind.istwirl = true;
  // A crate is four units of dark pulp, whenever it is made.
  if (placeblocker(n, kind)) levelstatus_.jellynumber += 4;
}

void Level::makeicing(int n) {
  PieceKind kind;
  kind.isicing = true;
  placeblocker(n, kind);
}

void Level::makescarab(int n, int hits) {
  PieceKind kind;
  kind.isworm = hits;
  placeblocker(n, kind);
}

void Level::addnet(int n) {
  BoardCell* cell = cells_.find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->islock = true;
  piece->islock = true;
  pf::Image& net = piece->add<pf::Image>("movingimg/net2.png", static_cast<float>(boardconfig_.width + 3),
                                         static_cast<float>(boardconfig_.height + 3));
  net.rotation = -piece->rotation;
  piece->index = n;
  removeListener(*piece);
  ++levelstatus_.netcount;
}

void Level::placenets() {
  for (int n : currentlevel_.lock) addnet(n);
}

void Level::placecrates() {
  for (int n : currentlevel_.twirl) makecrate(n);
}

void Level::placeicing() {
  for (int n : currentlevel_.icing) makeicing(n);
}

void Level::placescarabs() {
  for (int n : currentlevel_.worm) makescarab(n, levelstatus_.wormmax);
}

void Level::placemystery() {
  const std::vector<int>& boxes = currentlevel_.mystery;
  const int count = static_cast<int>(boxes.size());
  const int egg = currentlevel_.egg;
  pf::Random& random = rt().random();
  // The star boxes: as many different positions of the list as the level has stars, or none
  // when it has fewer boxes than stars.
  std::set<int> stars;
  if (egg > 0 && count > 0 && count >= egg)
    while (static_cast<int>(stars.size()) < egg) stars.insert(random.random(count));
  const std::vector<std::string>& items = boardconfig_.mysteryitems;
  for (int p = 1; p <= count; ++p) {
    const int n = boxes[static_cast<std::size_t>(p - 1)];
    BoardCell* cell = cells_.find(n);
    if (!cell) continue;
    cell->ismystery = true;
    if (CandyPiece* old = cell->candy.get()) {
      old->ismystery = true;
      removeListener(*old);
      clean(old);
    }
    // The cell keeps the colour of the board fill, so the box is of that colour.
    CandyPiece& box = makepiece(n, cell->x, cell->y, 0, specialcode::none, false);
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
