// The objectives: the HUD boxes kept current and ticked, the jelly tiles shaded by their
// layers, the shown score rolled toward the points earned, and the win and loss test that
// runs each time the board has settled, with the encore of the leftover specials and the
// voice that follows a move.
#include "level/play/objectives.h"

#include <algorithm>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/voicecaption.h"
#include "level/fx/animate.h"
#include "level/play/level.h"
#include "level/rules/objective_rules.h"

namespace game {

namespace {

// The path both draws the tick and recognises it again later, so both uses have to share this
// constant.
constexpr const char* kCheckMark = "skins/checked.png";

// The tick is known by its place and its image path together: whatever else sits at child 4 leaves
// the box counting as unticked.
pf::DisplayObject* checkmark(const pf::Group* box) {
  pf::DisplayObject* mark = box ? box->child(4) : nullptr;
  auto* image = dynamic_cast<pf::Image*>(mark);
  return image && image->path == kCheckMark ? image : nullptr;
}

std::string outof(int done, int target) { return std::to_string(done) + " / " + std::to_string(target); }

}  // namespace

bool Objectives::ischecked(const pf::Group* box) { return checkmark(box) != nullptr; }

// The mark image is itself the ticked state, so repeated calls with unchanged counts do nothing
// and the stars and sound come only on the crossing. With target 3, done 3 adds the mark, another
// 3 returns early, and a fall to 2 turns the colours white and takes the mark off. A target of 0
// is met at once.
void Objectives::tickobjective(pf::Group* box, int target, int done) {
  // A box the HUD did not build has nothing to tick.
  if (!box || box->numChildren() < 3) return;
  pf::DisplayObject* image = box->child(1);
  pf::DisplayObject* value = box->child(2);
  if (done >= target) {
    if (ischecked(box)) return;
    image->setFillColor(1, 1, 0);
    value->setFillColor(1, 1, 0);
    pf::Image& mark = box->add<pf::Image>(kCheckMark, 20, 15);
    mark.x = -34;
    game_.animate().putstars(box, "", 50);
    game_.keysound().checked();
  } else if (pf::DisplayObject* mark = checkmark(box)) {
    image->setFillColor(1, 1, 1);
    value->setFillColor(1, 1, 1);
    game_.gameconfig().groupClean(*mark);
  }
}

// A box that yields no value text is left alone, tick included, so the update methods need not ask
// first whether the level shows that box.
void Objectives::refreshbox(pf::Group* box, const std::string& value, int target, int done) {
  pf::Text* text = Hud::boxvalue(box);
  if (!text) return;
  text->text = value;
  text->anchorX = text->anchorY = 0.5f;
  tickobjective(box, target, done);
}

// Reads jellycount as layers cleared, not layers left; checkwin turns its count round before
// calling here. With 20 layers and 6 left it shows "14 / 20".
void Objectives::updatejellycount() {
  const LevelStatus& s = level_.getlevelstatus();
  refreshbox(level_.darkpulpbox(), outof(s.jellycount, s.jellynumber), s.jellynumber, s.jellycount);
}

void Objectives::updatescarabcount() {
  const LevelStatus& s = level_.getlevelstatus();
  const int done = s.wormcount.value_or(0), target = s.wormnumber.value_or(0);
  refreshbox(level_.scarabbox(), outof(done, target), target, done);
}

void Objectives::updatenetcount() {
  const int target = level_.currentlevel().netnumber, done = level_.getlevelstatus().netcount;
  refreshbox(level_.netbox(), outof(done, target), target, done);
}

// Recounts the board and stores the bears still on it in bearcount, then shows the difference: 5
// bears with 2 left reads "3 / 5".
void Objectives::updatebearcount() {
  LevelStatus& s = level_.getlevelstatus();
  const CellList& cells = level_.cells();
  s.bearcount = static_cast<int>(std::count_if(cells.begin(), cells.end(), [](const BoardCell& c) {
    const CandyPiece* p = c.candy.get();
    return p && p->isbear;
  }));
  const int done = s.bearnumber - s.bearcount;
  refreshbox(level_.bearbox(), outof(done, s.bearnumber), s.bearnumber, done);
}

// An egg still hidden in a mystery piece counts as left, so the box cannot reach its target before
// that piece is dealt with.
void Objectives::updatestarcount() {
  LevelStatus& s = level_.getlevelstatus();
  const CellList& cells = level_.cells();
  s.eggcount = static_cast<int>(std::count_if(cells.begin(), cells.end(), [](const BoardCell& c) {
    const CandyPiece* p = c.candy.get();
    return p && (p->isegg || (p->ismystery && p->theitem == "EGG"));
  }));
  const int target = level_.currentlevel().egg, done = target - s.eggcount;
  refreshbox(level_.starbox(), outof(done, target), target, done);
}

// parrotcount holds the skips still to go, so it is subtracted from the level's figure; a level
// without that figure counts as 0.
void Objectives::updatefalconcount() {
  const int skips = level_.currentlevel().parrot.skips.value_or(0), done = skips - level_.getlevelstatus().parrotcount;
  refreshbox(level_.falconskipbox(), outof(done, skips), skips, done);
}

// The text counts up while the tick tests what is left: orbcount goes in as the target against a
// done of 0. With 2 keys, 4 orbs and 2 left, the box reads "4 / 6" and 0 >= 2 fails; at 0 left, 0
// >= 0 ticks it.
void Objectives::updateorbcount() {
  const CurrentLevel& cur = level_.currentlevel();
  const int total = static_cast<int>(cur.orb.key.size() + cur.orb.orbs.size());
  const int left = level_.getlevelstatus().orbcount;
  refreshbox(level_.orbbox(), outof(total - left, total), left, 0);
}

void Objectives::shadetile(int cell) {
  JellyTile* t = level_.tile(cell);
  JellyImage* jelly = t ? t->jelly() : nullptr;
  if (!jelly) return;
  pf::Image* flash = t->flash();
  const int set = jelly->set;
  if (set > 3) return;  // a broken crate's four layers, until its removal takes one
  if (set >= 1) {
    // The fewer the layers, the lighter the tile: 0.1 for three, 0.3 for two, 0.55 for one.
    const float shade = set == 3 ? 0.1f : set == 2 ? 0.3f : 0.55f;
    jelly->setFillColor(shade, shade, shade);
    jelly->alpha = 1;
    if (flash) flash->alpha = 0.2f;
  } else {
    jelly->setFillColor(1, 1, 1);
    jelly->alpha = static_cast<float>(level_.getlevelstatus().pulpalpha);
    if (flash) flash->alpha = 0;
  }
}

// Shared by the timer's idle test and by rollscore, so the timer sleeps under exactly the
// condition in which a step would do nothing.
bool Objectives::scoreatrest() const {
  const LevelStatus& s = level_.getlevelstatus();
  return s.scorebuffer == s.score || s.status == playstate::gameover;
}

// The text is looked up through its reference on each tick, since it may be gone before the timer
// is. The caller keeps the returned task to cancel it: two rolls running together would advance
// the score twice every 20 ms.
pf::TaskRef Objectives::scoreroll(pf::TaskGroup& into, pf::Ref<pf::Text> text) {
  pf::Runtime& rt = game_.runtime();
  pf::TaskRef roll = into.add(rt.performWithDelay(20, [this, text](const pf::TimerEvent&) { rollscore(text.get()); }, 0));
  rt.idleWhile(roll, [this] { return scoreatrest(); });
  return roll;
}

void Objectives::rollscore(pf::Text* text) {
  if (scoreatrest()) return;
  LevelStatus& s = level_.getlevelstatus();
  s.score = scorestep(s.score, s.scorebuffer, level_.variant().scorerollpercent);
  if (s.score >= s.scorebuffer) {
    // An overshooting step is pulled back to the exact total, because scoreatrest compares for
    // equality.
    s.score = s.scorebuffer;
    if (s.endwatchscore) {
      game_.keysound().chaching();
      level_.stopleveltimers();
    }
  }
  pf::Text* shown = Hud::boxvalue(level_.scorebox());
  if (shown) shown->text = Gameconfig::comma_value(s.score);
  // The cap is tested against the points earned, not the rolling figure, so the tick can appear
  // before the shown score gets there.
  if (s.hasscorecap) tickobjective(level_.scorecapbox(), level_.currentlevel().scorecap, s.scorebuffer);
  if (text) text->text = (shown ? shown->text : Gameconfig::comma_value(s.score)) + " points.";
}

// ---- the win and loss test ----

void Objectives::checkwin() {
  LevelStatus& s = level_.getlevelstatus();
  const CurrentLevel& cur = level_.currentlevel();
  // A level that has ended stays ended: a clock that ran out is not followed by a completion,
  // and a completion is not reached twice.
  if (s.status == playstate::gameover || s.status == playstate::completed) return;

  // A tile without jelly, or with a layer count below zero, adds nothing to the jelly left.
  const BoardLeft left = countleft(level_.cells(), [this](int n) {
    JellyTile* t = level_.tile(n);
    return t && t->jelly() ? std::max(0, t->jelly()->set) : 0;
  });
  // These fields first take what is left. Where the level sets a target, the worm, jelly and net
  // counts are then turned into what is done: 8 scarabs with 3 left become 5. The bear and egg
  // counts stay as what is left.
  s.jellycount = left.jelly;
  s.netcount = left.nets;
  s.wormcount = left.scarabs;
  s.bearcount = left.bears;
  s.eggcount = left.stars;
  if (s.wormnumber.value_or(0) > 0) {
    s.wormcount = *s.wormnumber - left.scarabs;
    updatescarabcount();
  }
  if (s.jellynumber > 0) {
    s.jellycount = s.jellynumber - left.jelly;
    updatejellycount();
  }
  if (cur.netnumber > 0) {
    s.netcount = cur.netnumber - left.nets;
    updatenetcount();
  }

  WinInputs in;
  // The verdict works from the untouched counts in left, as some status fields now hold what is
  // done instead.
  in.left = left;
  in.scoreok = scoremet(cur.scorecap, s.hasscorecap, s.scorebuffer);
  in.keyholecount = s.keyholecount;
  in.parrotcount = s.parrotcount;
  in.orbcount = s.orbcount;
  static_cast<PlayLimits&>(in) = level_.playlimits();
  in.boardloss = level_.variant().boardloss;
  const WinVerdict v = judgewin(in);
  if (v.won) {
    encore();
    return;
  }
  if (v.outofswaps) level_.showgameover("YOU RAN OUT OF SWAPS.");
  if (v.outoftime) level_.showgameover("YOU RAN OUT OF TIME.");
  // The status is read again after the calls above, so a loss recorded there silences the voice
  // for this move.
  if (level_.getlevelstatus().status != playstate::gameover) sayvoice();
}

// A won level detonates its leftover specials, 200 ms after each settled board, until none is
// left; then the completion.
void Objectives::encore() {
  // The rounds loop through checkwin: its opening test lets the encore status pass, so the next
  // settled board is judged again and comes back here while it still counts as won.
  LevelStatus& s = level_.getlevelstatus();
  const bool testscells = level_.variant().encoretestscells;
  level_.stopleveltimers();
  s.status = playstate::encore;
  bool marked = false;
  for (BoardCell& c : level_.cells()) {
    CandyPiece* p = c.candy.get();
    // The variant decides what counts as a leftover. One form skips black holes and cells without
    // a piece; the other falls back on the cell's own special when the piece is missing.
    if (testscells ? c.isBlackhole || !p || p->special.empty() : (p ? p->special : c.special).empty()) continue;
    marked = true;
    level_.matchcodes()[c.index] = matchcode::remove;
    if (p) p->wasspecial = p->special;
    // The id has to be compared before the next line empties it.
    if (c.ctypeid == pieceid::colourbomb) level_.blastwrapper(c.index);
    c.ctypeid = pieceid::empty;
  }
  if (!marked) {
    // The completion goes first because sayvoice chooses "outtro" by the status it finds.
    level_.showcompletion();
    sayvoice();
    return;
  }
  level_.oneshottimers() += game_.runtime().performWithDelay(200, [this](const pf::TimerEvent&) {
    // A pass that takes nothing (a wrapper whose first blast found no neighbour only turns
    // spent) would leave the encore waiting for a refill that never comes: test again.
    if (!level_.matchpass(true) && level_.getlevelstatus().status == playstate::encore) checkwin();
  });
}

// The order of the tests sets the priority. A reshuffle and a completion speak whatever the banner
// setting. The "two" threshold comes before "one", since a chain long enough for both would
// otherwise stop at "one"; a voicetwo of 0 turns that category off.
void Objectives::sayvoice(bool reshuffling) {
  const LevelStatus& s = level_.getlevelstatus();
  const LevelVariant& variant = level_.variant();
  std::string category;
  if (reshuffling)
    category = "reshuffle";
  else if (s.status == playstate::completed)
    category = "outtro";
  else if (game_.gameconfig().getAppConfig().bannerstate != toggle::on)
    return;
  else if (variant.voicetwo > 0 && s.cascaders >= variant.voicetwo)
    category = "two";
  else if (s.cascaders >= variant.voiceone)
    category = "one";
  else
    return;
  say(category);
}

// Each request is appended, repeats included, so the record keeps the order in which voices were
// asked for.
void Objectives::say(const std::string& category) {
  saidvoices_.push_back(category);
  game_.voicecaption().say(category);
}

}  // namespace game
