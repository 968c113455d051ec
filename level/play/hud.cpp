// The HUD above the board: the title line, one box for the score and for each limit and
// objective of the level, the settings button; and the level clock that counts a timed
// level's seconds down once play has begun.
#include "level/play/hud.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/fx/heartbeat.h"
#include "level/play/level.h"
#include "level/rules/objective_rules.h"

namespace game {

namespace {

constexpr float kTitleY = 8;

std::string outofnone(std::size_t target) { return "0 / " + std::to_string(target); }

}  // namespace

void Hud::makehudbox(pf::Group& box, const std::string& label, const std::string& value, pf::Point at) {
  const std::string font = game_.gameconfig().font(fontlist::text);
  box.x = at.x;
  box.y = at.y;
  box.add<pf::Image>("skins/hudbox2.png", 78, 25);
  pf::Text& shown = box.add<pf::Text>(value, font, 10);
  shown.y = 6;
  pf::Text& caption = box.add<pf::Text>(label, font, 10);
  caption.y = -6;
}

void Hud::buildhud() {
  Level& l = level_;
  LevelStatus& s = l.getlevelstatus();
  const CurrentLevel& cur = l.currentlevel();
  const LevelVariant& variant = l.variant();
  const BoardConfig& config = l.returnboardconfig();
  pf::Group* hud = l.hudroot();
  pf::Group* title = l.titlegroup();
  pf::Group* settings = l.settingsgroup();
  if (!hud || !title || !settings) return;

  s.hastimer = cur.expires > nolimit;
  s.hasmovesleft = cur.movesleft > nolimit;
  s.hasscorecap = cur.scorecap > nolimit;

  // The title line.
  title->x = pf::Runtime::kContentWidth / 2;
  title->y = kTitleY;
  pf::Text& caption =
      title->add<pf::Text>(s.levelmodelabel + " - LEVEL " + s.levelcaption, game_.gameconfig().font(fontlist::text), 15);
  hud->insert(*title);

  // The boxes, in their fixed order, each only when the level needs it.
  struct Box {
    pf::Group* group;
    std::string label;
    bool shown;
    std::string value;
  };
  const Box boxes[] = {
      {l.scorebox(), "Score", true, "0"},
      {l.timeleftbox(), "Time left", s.hastimer, "00:00"},
      {l.movesleftbox(), "Moves Left", s.hasmovesleft, std::to_string(cur.movesleft)},
      {l.scorecapbox(), "Score Cap", s.hasscorecap, Gameconfig::comma_value(cur.scorecap)},
      {l.darkpulpbox(), "Dark Pulp", !cur.jelly.empty() || !cur.twirl.empty(), "0 / " + std::to_string(s.jellynumber)},
      {l.crownbox(), variant.crownword, !cur.ing.empty(), outofnone(cur.ing.size())},
      {l.netbox(), "Net", !cur.lock.empty(), outofnone(cur.lock.size())},
      {l.scarabbox(), variant.scarabword, !cur.worm.empty(), outofnone(cur.worm.size())},
      {l.goldframebox(), variant.goldframeword, !cur.key.keys.empty(), "0 / 1"},
      {l.bearbox(), "na", s.bearnumber > 0, "0 / " + std::to_string(s.bearnumber)},
      {l.starbox(), "Star", cur.egg > 0, "0 / " + std::to_string(cur.egg)},
      {l.falconskipbox(), variant.falconword, s.parrotcount > 0, "0 / " + std::to_string(s.parrotcount)},
      {l.orbbox(), "Orb", s.orbcount > 0, "0 / " + std::to_string(s.orbcount)},
  };
  int made = 0;
  for (const Box& b : boxes) {
    if (!b.shown || !b.group) continue;
    makehudbox(*b.group, b.label, b.value, hudslot(++made, config.xscore, config.yscore));
    hud->insert(*b.group);
  }

  // The settings button: wide in the title line when the boxes take the whole strip,
  // square beside the box columns otherwise.
  if (made >= 11) {
    settings->add<pf::Image>("skins/btnsettings2.png", 145, 25);
    settings->x = pf::Runtime::kContentWidth - 145 / 2.0f - 2;
    settings->y = kTitleY + 2;
    caption.x = -75;
  } else {
    settings->add<pf::Image>("skins/btnsettings.png", 45, 45);
    settings->x = pf::Runtime::kContentWidth - 45 / 2.0f - 3;
    // Ten boxes put one in a fourth column, at the top: the button stands under it.
    settings->y = made == 10 ? 67 : 55;
  }
  control(*settings).id = "settings";
  settings->touch = [this](const pf::TouchEvent& e) { return level_.onpanelbutton(e); };
  control(*settings).hasbutton = true;
  hud->insert(*settings);
}

void Hud::startclock() {
  CurrentLevel& cur = level_.currentlevel();
  LevelStatus& s = level_.getlevelstatus();
  pf::Group* box = level_.timeleftbox();
  std::string text;
  const int t = cur.expires;
  if (t > 0) {
    text = clocktext(t);
    --cur.expires;
    ++s.elapsed;
    if (cur.expires <= 10 && box && box->numChildren() >= 3) {
      box->child(1)->setFillColor(1, 0, 0);
      box->child(3)->setFillColor(1, 1, 0);
      game_.keysound().timebeat();
      box->toFront();
      heartbeatpulse(game_.runtime(), tasks_, *box, clockpulse_);
    }
  } else {
    text = "EXPIRED";
    level_.showgameover("YOU RAN OUT OF TIME.");
    // The time is up once: the clock goes with the game over.
    pf::TaskRef& clock = level_.clocktimer();
    clock.cancel();
    clock.reset();
  }
  if (pf::Text* shown = boxvalue(box)) shown->text = text;
}

pf::Text* Hud::boxvalue(const pf::Group* box) { return box ? dynamic_cast<pf::Text*>(box->child(2)) : nullptr; }

}  // namespace game
