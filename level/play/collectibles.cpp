// The collectibles: the keys and the gold frame they open, bears, stars out of mystery boxes,
// the falcon that hops from piece to piece, and the caged orbs with their orb key. Placed at
// level start from the entry; what their removal scores and starts is the removal's.
#include <cmath>

#include "app/game.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/rules/landing_rules.h"
#include "level/play/level.h"
#include "platform/random.h"

namespace game {

namespace {

constexpr const char* kKeyOverlay = "movingimg/key2.png";
constexpr const char* kFrameImage = "movingimg/boneframe.png";
constexpr const char* kKeyholeImage = "movingimg/keyhole.png";
constexpr const char* kFrameKeyImage = "movingimg/key.png";
constexpr const char* kFalconFace = "movingimg/parrotface4.png";

// A piece's overlay image of a path, or nullptr once it has gone.
pf::Image* overlayimage(const pf::Group& piece, const std::string& path) {
  for (int i = 2; i <= piece.numChildren(); ++i)
    if (auto* img = dynamic_cast<pf::Image*>(piece.child(i)); img && img->path == path) return img;
  return nullptr;
}

pf::Tween tweenof(double ms) {
  pf::Tween t;
  t.time = ms;
  return t;
}

}  // namespace

// ---- keys and the gold frame ----

void Level::addkey(int n) {
  BoardCell* cell = cells_.find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->iskey = piece->iskey = true;
  pf::Image& key = piece->add<pf::Image>(kKeyOverlay, static_cast<float>(boardconfig_.width),
                                         static_cast<float>(boardconfig_.height));
  key.y = 2;
  if (pf::DisplayObject* own = piece->mainimage(); own && own != &key) {
    own->xScale = own->yScale = 0.9f;
    own->y -= 4;
  }
  ++levelstatus_.keycount;
  levelstatus_.keyholecount = 1;
}

void Level::makekeyhole(int n) {
  BoardCell* cell = cells_.find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  // The frame keeps the colour its piece had; it matches nothing until it opens.
  cell->iskeyhole = piece->iskeyhole = piece->ctypeid;
  piece->ctypeid = pieceid::blocker;
  const float w = static_cast<float>(boardconfig_.width), h = static_cast<float>(boardconfig_.height);
  piece->add<pf::Image>(kFrameImage, w + 5, h + 5).isVisible = false;
  piece->add<pf::Image>(kKeyholeImage, w, h);
  piece->add<pf::Image>(kFrameKeyImage, w - 10, h - 10).isVisible = false;
  levelstatus_.keyholeobj = pf::Ref<CandyPiece>(piece);
  removeListener(*piece);
  // One arrival at a time: keys cleared while one runs are counted when it ends.
  auto arriving = std::make_shared<bool>(false);
  pf::Ref<CandyPiece> ref(piece);
  piece->showkey = [this, ref, arriving] {
    if (CandyPiece* frame = ref.get()) keyarrival(*frame, arriving);
  };
}

void Level::placekeys() {
  const KeyDef& k = currentlevel_.key;
  if (k.keys.empty()) return;
  for (int n : k.keys) addkey(n);
  if (!k.frame.empty()) makekeyhole(k.frame.front());
}

void Level::keyarrival(CandyPiece& frame, const std::shared_ptr<bool>& arriving) {
  pf::Image* key = overlayimage(frame, kFrameKeyImage);
  if (!key) return;
  frame.toFront();
  game_.keysound().key();
  key->isVisible = true;
  key->xScale = key->yScale = 0.1f;
  key->rotation = 0;
  if (*arriving) return;
  *arriving = true;
  HoldRef h = hold();
  ++levelstatus_.cascadecount;

  pf::Ref<CandyPiece> frameref(frame);
  pf::Ref<pf::Image> keyref(key), holeref(overlayimage(frame, kKeyholeImage));
  auto scaled = [](double ms, float scale) {
    pf::Tween t = tweenof(ms);
    t.xScale = t.yScale = scale;
    return t;
  };
  auto turned = [](double ms, float rotation) {
    pf::Tween t = tweenof(ms);
    t.rotation = rotation;
    return t;
  };
  auto ended = [this, frameref, keyref, holeref, arriving, h] {
    if (pf::Image* k = keyref.get()) k->isVisible = false;
    // The keyhole's last turn ends on the same frame: stop it, so that it rests upright.
    if (pf::Image* hole = holeref.get()) {
      rt().cancelTransitions(*hole);
      hole->rotation = 0;
    }
    h->release();
    LevelStatus& s = levelstatus_;
    s.keycount = 0;
    for (const BoardCell& c : cells_)
      if (const CandyPiece* p = c.candy.get(); p && p->iskey) ++s.keycount;
    if (s.keycount == 0)
      if (CandyPiece* f = frameref.get()) openframe(*f);
    // Marked free before the landing is counted: a pass that this landing starts may clear
    // another key, and that key starts an arrival of its own.
    *arriving = false;
    countlanding();
  };
  // The key swells and the frame with it, the keyhole rocks, then all come back.
  auto back = [this, frameref, keyref, holeref, scaled, turned, ended] {
    pf::Tween k = scaled(250, 1);
    k.rotation = 360;
    k.onComplete = ended;
    if (pf::Image* key = keyref.get()) tween(*key, k);
    if (pf::Image* hole = holeref.get()) tween(*hole, turned(250, -20));
    if (CandyPiece* f = frameref.get()) tween(*f, scaled(250, 1));
  };
  auto rock = [this, keyref, holeref, scaled, turned, back] {
    pf::Image* k = keyref.get();
    pf::Image* hole = holeref.get();
    if (k) tween(*k, scaled(100, 1.5f));
    pf::Tween t = turned(250, 20);
    t.onComplete = back;
    if (hole)
      tween(*hole, t);
    else
      back();
  };
  pf::Tween grow = scaled(250, 2);
  grow.onComplete = rock;
  tween(*key, grow);
  if (pf::Image* hole = holeref.get()) tween(*hole, turned(250, -20));
  tween(frame, scaled(250, 2));
}

void Level::openframe(CandyPiece& frame) {
  HoldRef h = hold();
  clean(overlayimage(frame, kFrameKeyImage));
  clean(overlayimage(frame, kKeyholeImage));
  swayframe(frame);
  if (pf::DisplayObject* own = frame.mainimage()) own->xScale = own->yScale = 0.7f;
  game_.keysound().newpowerup();
  if (pf::Image* border = overlayimage(frame, kFrameImage)) {
    border->isVisible = true;
    border->xScale = border->yScale = 5;
    pf::Tween spin = tweenof(500);
    spin.rotation = 720;
    spin.xScale = spin.yScale = 1;
    spin.onComplete = [h] { h->release(); };
    tween(*border, spin);
  }
  // The frame is a coloured piece again, a special that matches and detonates.
  for (BoardCell& c : cells_) {
    if (c.iskeyhole.empty()) continue;
    const std::string colour = c.iskeyhole;
    c.ctypeid = colour;
    c.iskeyhole.clear();
    c.special = specialcode::goldframe;
    if (CandyPiece* p = c.candy.get()) {
      p->ctypeid = colour;
      p->iskeyhole.clear();
      p->special = specialcode::goldframe;
      addListener(*p);
      game_.animate().putstars(p, "star", 70);
    }
  }
  setswipeflags();
}

void Level::swayframe(CandyPiece& piece) {
  piece.lightuptimer.cancel();
  pf::Ref<CandyPiece> ref(piece);
  pf::Runtime& runtime = rt();
  piece.lightuptimer = tasks_.add(runtime.performWithDelay(
      100,
      [ref, &runtime](const pf::TimerEvent& e) {
        CandyPiece* p = ref.get();
        pf::DisplayObject* own = p ? p->mainimage() : nullptr;
        if (!own) {
          e.source.cancel();
          return;
        }
        own->rotation = static_cast<float>(12 * std::sin(runtime.now() / 400));
      },
      0));
}

// ---- bears and stars ----

// The cell's piece replaced by one of a collectible kind in the cell's colour: the kind's flag
// goes on the cell and on the old piece (the factory picks the image by it), then on the new one.
CandyPiece* Level::collectiblepiece(int n, void (*mark)(PieceKind&)) {
  BoardCell* cell = cells_.find(n);
  if (!cell) return nullptr;
  mark(*cell);
  if (CandyPiece* old = cell->candy.get()) {
    mark(*old);
    clean(old);
  }
  CandyPiece& piece = makepiece(n, cell->x, cell->y, 0, specialcode::none, true);
  cell->candy = pf::Ref<CandyPiece>(piece);
  piece.rotation = 0;
  mark(piece);
  piece.index = n;
  piece.origx = cell->x;
  piece.origy = cell->y;
  return &piece;
}

void Level::placebears() {
  for (int n : currentlevel_.bear) collectiblepiece(n, [](PieceKind& k) { k.isbear = true; });
}

void Level::makestar(int n) {
  if (BoardCell* cell = cells_.find(n))
    if (CandyPiece* old = cell->candy.get()) game_.animate().putstars(old, "star", 50);
  collectiblepiece(n, [](PieceKind& k) { k.isegg = true; });
}

// ---- the falcon ----

void Level::addfalcon(int n) {
  BoardCell* cell = cells_.find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->isparrot = piece->isparrot = true;
  pf::Image& face = piece->add<pf::Image>(kFalconFace, static_cast<float>(boardconfig_.cwidth),
                                          static_cast<float>(boardconfig_.cheight));
  idlespin(face, 10, 200, false);
  face.isVisible = false;
}

void Level::placefalcon() {
  const std::optional<int> start = currentlevel_.parrot.start;
  if (levelstatus_.parrotcount <= 0 || !start) return;
  addfalcon(*start);
  if (CandyPiece* piece = cells_.has(*start) ? cells_.at(*start).candy.get() : nullptr)
    if (pf::DisplayObject* face = piece->child(piece->numChildren())) face->isVisible = true;
}

void Level::flyfalcon() {
  LevelStatus& s = levelstatus_;
  FalconFlightGroup* flight = falconflightgroup();
  const std::vector<int> candidates =
      s.parrotcount > 0 ? falconcandidates(cells_, s.parrotexlude, s.parrotinclude) : std::vector<int>{};
  if (candidates.empty()) {
    // Nowhere to land: the falcon hovers on, and the next settled board tries again.
    if (flight) flight->animating = false;
    return;
  }
  const int n = candidates[static_cast<std::size_t>(rt().random().random(static_cast<int>(candidates.size())) - 1)];
  addfalcon(n);
  CandyPiece* piece = cells_.at(n).candy.get();
  if (!piece) return;
  game_.animate().parrotin(flight, *piece, *piece);
}

// ---- orbs ----

void Level::placeorbs() {
  LevelStatus& s = levelstatus_;
  if (s.orbcount <= 0) return;
  for (int n : currentlevel_.orb.orbs)
    if (CandyPiece* orb = collectiblepiece(n, [](PieceKind& k) { k.isorb = true; }))
      orb->ctypeid = cells_.at(n).ctypeid = pieceid::blocker;
  if (!currentlevel_.orb.key.empty()) addorbkey(currentlevel_.orb.key.front(), s.orbcount);
}

}  // namespace game
