// The HUD above the board: the title line, one box for the score and for each limit and
// objective of the level, the settings button; and the level clock that counts a timed
// level's seconds down once play has begun.
#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/play/level.h"
#include "level/rules/objective_rules.h"

namespace game {

namespace {

constexpr float kTitleY = 8;

std::string outofnone(std::size_t target) { return "0 / " + std::to_string(target); }

}  // namespace

void Level::makehudbox(pf::Group& box, const std::string& label, const std::string& value, pf::Point at) {
  const std::string font = game_.gameconfig().font(fontlist::text);
  box.x = at.x;
  box.y = at.y;
  box.add<pf::Image>("skins/hudbox2.png", 78, 25);
  pf::Text& shown = box.add<pf::Text>(value, font, 10);
  shown.y = 6;
  pf::Text& caption = box.add<pf::Text>(label, font, 10);
  caption.y = -6;
}

void Level::buildhud() {
  Groups& g = groups();
  LevelStatus& s = levelstatus_;
  const CurrentLevel& cur = currentlevel_;
  pf::Group* hud = g.hudroot.get();
  pf::Group* title = g.title.get();
  pf::Group* settings = g.settings.get();
  if (!hud || !title || !settings) return;

  s.hastimer = cur.expires > nolimit;
  s.hasmovesleft = cur.movesleft > nolimit;
  s.hasscorecap = cur.scorecap > nolimit;

  // 1. The title line.
  title->x = pf::Runtime::kContentWidth / 2;
  title->y = kTitleY;
  pf::Text& caption =
      title->add<pf::Text>(s.levelmodelabel + " - LEVEL " + s.levelcaption, game_.gameconfig().font(fontlist::text), 15);
  hud->insert(*title);

  // 2. The boxes, in their fixed order, each only when the level needs it.
  struct Box {
    pf::Group* group;
    std::string label;
    bool shown;
    std::string value;
  };
  const Box boxes[] = {
      {g.score.get(), "Score", true, "0"},
      {g.timeleft.get(), "Time left", s.hastimer, "00:00"},
      {g.movesleft.get(), "Moves Left", s.hasmovesleft, std::to_string(cur.movesleft)},
      {g.scorecap.get(), "Score Cap", s.hasscorecap, Gameconfig::comma_value(cur.scorecap)},
      {g.darkpulp.get(), "Dark Pulp", !cur.jelly.empty() || !cur.twirl.empty(), "0 / " + std::to_string(s.jellynumber)},
      {g.crown.get(), variant_.crownword, !cur.ing.empty(), outofnone(cur.ing.size())},
      {g.net.get(), "Net", !cur.lock.empty(), outofnone(cur.lock.size())},
      {g.scarab.get(), variant_.scarabword, !cur.worm.empty(), outofnone(cur.worm.size())},
      {g.goldframe.get(), variant_.goldframeword, !cur.key.keys.empty(), "0 / 1"},
      {g.bear.get(), "na", s.bearnumber > 0, "0 / " + std::to_string(s.bearnumber)},
      {g.star.get(), "Star", cur.egg > 0, "0 / " + std::to_string(cur.egg)},
      {g.falconskip.get(), variant_.falconword, s.parrotcount > 0, "0 / " + std::to_string(s.parrotcount)},
      {g.orb.get(), "Orb", s.orbcount > 0, "0 / " + std::to_string(s.orbcount)},
  };
  int made = 0;
  for (const Box& b : boxes) {
    if (!b.shown || !b.group) continue;
    makehudbox(*b.group, b.label, b.value, hudslot(++made, boardconfig_.xscore, boardconfig_.yscore));
    hud->insert(*b.group);
  }

  // 3. The settings button: wide in the title line when the boxes take the whole strip,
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
  settings->touch = [this](const pf::TouchEvent& e) { return onpanelbutton(e); };
  control(*settings).hasbutton = true;
  hud->insert(*settings);
}

void Level::startclock() {
  CurrentLevel& cur = currentlevel_;
  LevelStatus& s = levelstatus_;
  pf::Group* box = timeleftbox();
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
      heartbeatpulse(*box, clockpulse_);
    }
  } else {
    text = "EXPIRED";
    showgameover("YOU RAN OUT OF TIME.");
    // The time is up once: the clock goes with the game over.
    clocktimer_.cancel();
    clocktimer_.reset();
  }
  if (pf::Text* shown = boxvalue(box)) shown->text = text;
}

// A warning beat: the object swells to 1.5 in 200 ms and snaps back. A beat still running is
// cut short, and the new one starts from the object's own size.
void Level::heartbeatpulse(pf::DisplayObject& obj, pf::TaskRef& running) {
  running.cancel();
  obj.xScale = obj.yScale = 1;
  pf::Ref<pf::DisplayObject> ref(obj);
  pf::Tween grow;
  grow.time = 200;
  grow.xScale = grow.yScale = 1.5f;
  grow.onComplete = [ref] {
    if (pf::DisplayObject* o = ref.get()) o->xScale = o->yScale = 1;
  };
  running = rt().transitionTo(obj, grow);
}

}  // namespace game
