// The collectibles: the keys and the gold frame they open, bears, stars out of mystery boxes,
// the falcon that hops from piece to piece, and the caged orbs with their orb key. Placed at
// level start from the entry; what their removal scores and starts is the removal's.
#include "level/play/collectibles.h"

#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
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

void Collectibles::addkey(int n) {
  BoardCell* cell = level_.cells().find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->iskey = piece->iskey = true;
  const BoardConfig& bc = level_.returnboardconfig();
  pf::Image& key = piece->add<pf::Image>(kKeyOverlay, static_cast<float>(bc.width), static_cast<float>(bc.height));
  key.y = 2;
  if (pf::DisplayObject* own = piece->mainimage(); own && own != &key) {
    own->xScale = own->yScale = 0.9f;
    own->y -= 4;
  }
  LevelStatus& s = level_.getlevelstatus();
  ++s.keycount;
  s.keyholecount = 1;
}

void Collectibles::makekeyhole(int n) {
  BoardCell* cell = level_.cells().find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  // The frame keeps the colour its piece had; it matches nothing until it opens.
  cell->iskeyhole = piece->iskeyhole = piece->ctypeid;
  piece->ctypeid = pieceid::blocker;
  const BoardConfig& bc = level_.returnboardconfig();
  const float w = static_cast<float>(bc.width), h = static_cast<float>(bc.height);
  piece->add<pf::Image>(kFrameImage, w + 5, h + 5).isVisible = false;
  piece->add<pf::Image>(kKeyholeImage, w, h);
  piece->add<pf::Image>(kFrameKeyImage, w - 10, h - 10).isVisible = false;
  level_.getlevelstatus().keyholeobj = pf::Ref<CandyPiece>(piece);
  level_.removeListener(*piece);
  // One arrival at a time: keys cleared while one runs are counted when it ends.
  auto arriving = std::make_shared<bool>(false);
  pf::Ref<CandyPiece> ref(piece);
  piece->showkey = [this, ref, arriving] {
    if (CandyPiece* frame = ref.get()) keyarrival(*frame, arriving);
  };
}

void Collectibles::placekeys() {
  const KeyDef& k = level_.currentlevel().key;
  if (k.keys.empty()) return;
  for (int n : k.keys) addkey(n);
  if (!k.frame.empty()) makekeyhole(k.frame.front());
}

void Collectibles::keyarrival(CandyPiece& frame, const std::shared_ptr<bool>& arriving) {
  pf::Image* key = overlayimage(frame, kFrameKeyImage);
  if (!key) return;
  frame.toFront();
  game_.keysound().key();
  key->isVisible = true;
  key->xScale = key->yScale = 0.1f;
  key->rotation = 0;
  if (*arriving) return;
  *arriving = true;
  HoldRef h = level_.hold();
  ++level_.getlevelstatus().cascadecount;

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
      game_.runtime().cancelTransitions(*hole);
      hole->rotation = 0;
    }
    h->release();
    LevelStatus& s = level_.getlevelstatus();
    s.keycount = 0;
    for (const BoardCell& c : level_.cells())
      if (const CandyPiece* p = c.candy.get(); p && p->iskey) ++s.keycount;
    if (s.keycount == 0)
      if (CandyPiece* f = frameref.get()) openframe(*f);
    // Marked free before the landing is counted: a pass that this landing starts may clear
    // another key, and that key starts an arrival of its own.
    *arriving = false;
    level_.countlanding();
  };
  // The key swells and the frame with it, the keyhole rocks, then all come back.
  auto back = [this, frameref, keyref, holeref, scaled, turned, ended] {
    pf::Tween k = scaled(250, 1);
    k.rotation = 360;
    k.onComplete = ended;
    if (pf::Image* key = keyref.get()) level_.tween(*key, k);
    if (pf::Image* hole = holeref.get()) level_.tween(*hole, turned(250, -20));
    if (CandyPiece* f = frameref.get()) level_.tween(*f, scaled(250, 1));
  };
  auto rock = [this, keyref, holeref, scaled, turned, back] {
    pf::Image* k = keyref.get();
    pf::Image* hole = holeref.get();
    if (k) level_.tween(*k, scaled(100, 1.5f));
    pf::Tween t = turned(250, 20);
    t.onComplete = back;
    if (hole)
      level_.tween(*hole, t);
    else
      back();
  };
  pf::Tween grow = scaled(250, 2);
  grow.onComplete = rock;
  level_.tween(*key, grow);
  if (pf::Image* hole = holeref.get()) level_.tween(*hole, turned(250, -20));
  level_.tween(frame, scaled(250, 2));
}

void Collectibles::openframe(CandyPiece& frame) {
  HoldRef h = level_.hold();
  for (const char* part : {kFrameKeyImage, kKeyholeImage})
    if (pf::Image* img = overlayimage(frame, part)) game_.gameconfig().groupClean(*img);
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
    level_.tween(*border, spin);
  }
  // The frame is a coloured piece again, a special that matches and detonates.
  for (BoardCell& c : level_.cells()) {
    if (c.iskeyhole.empty()) continue;
    const std::string colour = c.iskeyhole;
    c.ctypeid = colour;
    c.iskeyhole.clear();
    c.special = specialcode::goldframe;
    if (CandyPiece* p = c.candy.get()) {
      p->ctypeid = colour;
      p->iskeyhole.clear();
      p->special = specialcode::goldframe;
      level_.addListener(*p);
      game_.animate().putstars(p, "star", 70);
    }
  }
  level_.setswipeflags();
}

void Collectibles::swayframe(CandyPiece& piece) {
  piece.lightuptimer.cancel();
  pf::Ref<CandyPiece> ref(piece);
  pf::Runtime& runtime = game_.runtime();
  piece.lightuptimer = sways_.add(runtime.performWithDelay(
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
CandyPiece* Collectibles::collectiblepiece(int n, void (*mark)(PieceKind&)) {
  BoardCell* cell = level_.cells().find(n);
  if (!cell) return nullptr;
  mark(*cell);
  if (CandyPiece* old = cell->candy.get()) {
    mark(*old);
    game_.gameconfig().groupClean(*old);
  }
  CandyPiece& piece = level_.makepiece(n, cell->x, cell->y, 0, specialcode::none, true);
  cell->candy = pf::Ref<CandyPiece>(piece);
  piece.rotation = 0;
  mark(piece);
  piece.index = n;
  piece.origx = cell->x;
  piece.origy = cell->y;
  return &piece;
}

void Collectibles::placebears() {
  for (int n : level_.currentlevel().bear) collectiblepiece(n, [](PieceKind& k) { k.isbear = true; });
}

void Collectibles::makestar(int n) {
  if (BoardCell* cell = level_.cells().find(n))
    if (CandyPiece* old = cell->candy.get()) game_.animate().putstars(old, "star", 50);
  collectiblepiece(n, [](PieceKind& k) { k.isegg = true; });
}

// ---- the falcon ----

void Collectibles::addfalcon(int n) {
  BoardCell* cell = level_.cells().find(n);
  CandyPiece* piece = cell ? cell->candy.get() : nullptr;
  if (!piece) return;
  cell->isparrot = piece->isparrot = true;
  const BoardConfig& bc = level_.returnboardconfig();
  pf::Image& face = piece->add<pf::Image>(kFalconFace, static_cast<float>(bc.cwidth), static_cast<float>(bc.cheight));
  level_.idlespin(face, 10, 200, false);
  face.isVisible = false;
}

void Collectibles::placefalcon() {
  const std::optional<int> start = level_.currentlevel().parrot.start;
  if (level_.getlevelstatus().parrotcount <= 0 || !start) return;
  addfalcon(*start);
  CellList& cells = level_.cells();
  if (CandyPiece* piece = cells.has(*start) ? cells.at(*start).candy.get() : nullptr)
    if (pf::DisplayObject* face = piece->child(piece->numChildren())) face->isVisible = true;
}

void Collectibles::flyfalcon() {
  LevelStatus& s = level_.getlevelstatus();
  FalconFlightGroup* flight = level_.falconflightgroup();
  const std::vector<int> candidates =
      s.parrotcount > 0 ? falconcandidates(level_.cells(), s.parrotexlude, s.parrotinclude) : std::vector<int>{};
  if (candidates.empty()) {
    // Nowhere to land: the falcon hovers on, and the next settled board tries again.
    if (flight) flight->animating = false;
    return;
  }
  pf::Random& random = game_.runtime().random();
  const int n = candidates[static_cast<std::size_t>(random.random(static_cast<int>(candidates.size())) - 1)];
  addfalcon(n);
  CandyPiece* piece = level_.cells().at(n).candy.get();
  if (!piece) return;
  game_.animate().parrotin(flight, *piece, *piece);
}

// ---- orbs ----

void Collectibles::placeorbs() {
  LevelStatus& s = level_.getlevelstatus();
  if (s.orbcount <= 0) return;
  const OrbDef& orbs = level_.currentlevel().orb;
  for (int n : orbs.orbs)
    if (CandyPiece* orb = collectiblepiece(n, [](PieceKind& k) { k.isorb = true; }))
      orb->ctypeid = level_.cells().at(n).ctypeid = pieceid::blocker;
  if (!orbs.key.empty()) level_.addorbkey(orbs.key.front(), s.orbcount);
}

}  // namespace game
