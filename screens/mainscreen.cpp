/*
 * Runs the main menu: `show` clears what was there and `build` makes the controls anew, ending in
 * `entrance`, which pops the play button and fades in the controls listed in `fading_`. A delayed
 * `promotionslot` may add a promotion tile and push the play button aside. The logo has its own
 * group outside the root, so it outlasts `free` and is animated separately. Touches are told apart
 * by control id, except for play, which is known by its type and leaves through `leaveforplay`.
 * While the shared `modaled` flag is set, touches here do nothing.
 */
#include "screens/mainscreen.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"
#include "app/xad.h"
#include "level/fx/particles.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/howto.h"
#include "screens/scanim.h"

namespace game {

namespace {

constexpr float kHidden = 0.01f;
constexpr float kPanelY = 430;      // the white panel along the bottom
constexpr float kEntriesY = 405;    // About and How to Play, on the panel
constexpr float kMoreAppsY = 452;
constexpr float kHowtoRoom = 100;  // the width "How to Play" may take, centred on its place
constexpr float kTopY = 22;         // the row of small controls at the top
constexpr double kTileMoveMs = 500;

}  // namespace

Mainscreen::Mainscreen(Game& g) : Screen(g) { logo_ = pf::Ref<pf::Group>(g.runtime().stage().add<pf::Group>()); }

Mainscreen::~Mainscreen() {
  if (logo_) logo_->removeSelf();
}

void Mainscreen::free() {
  // The timer is held apart from the screen's lists, so it is cancelled by hand; left running, it
  // would call `promotionslot` after the menu had closed.
  promotiontimer_.cancel();
  promotiontimer_.reset();
  Screen::free();
  fading_.clear();
}

void Mainscreen::show() {
  game_.xad().Prepare();
  game_.scanim().resume();
  free();
  gc().setEnv();
  game_.particles().letitsnow();
  listenkeys();
  build();
  raisemodals();
}

void Mainscreen::build() {
  pf::Group& root = rootgroup();
  const LayoutAdj& adj = gc().getAdj();
  const AppConfig& c = cfg();
  auto fades = [this](pf::DisplayObject& o) { fading_.emplace_back(o); };

  auto& play = image(root, "skins/btnplay.png", 120, 120, kPlayX, kPlayY);
  control(play).type = "menu";
  control(play).exec = [this] { game_.choosemain().show(); };
  touchable(play);
  play_ = pf::Ref<pf::DisplayObject>(play);

  PromotionSettings& ps = cfg().promotions;
  // The network test decides only whether `initiate` runs. The timer below is set either way, so
  // `promotionslot` still gets to `versionUpdate` when offline.
  if (ps.initiating == flag::F) {
    ps.gotpromotion = flag::F;
    if (gc().testNetworkConnection()) game_.promotions().initiate();
  }
  promotiontimer_ = apart(rt().performWithDelay(kPromotionDelayMs, [this](const pf::TimerEvent&) { promotionslot(); }));
  game_.keysound().ambienceOn();

  pf::Group& social = root.add<pf::Group>();
  social.x = 287 + static_cast<float>(adj.dot_x);
  social.y = kTopY;
  control(social).id = "fb";
  image(social, "skins/fblike.png", 27, 27, 0, 0);
  text(social, "Like us!", 15, 0, 24);
  touchable(social);
  sociallink_ = pf::Ref<pf::Group>(social);
  fades(social);

  pf::Group& logo = *logo_;
  // The group is reused from one `show` to the next, so its scale and alpha are put back before
  // the logo drops in.
  logo.xScale = logo.yScale = 1;
  logo.alpha = 1;
  game_.scanim().popTitleLogo("down");

  image(root, "skins/bigwhitebox.png", 320, 100, 160, kPanelY);
  const bool otherapps = c.showotherapp == flag::T;
  auto& icing = image(root, "movingimg/icing.png", 35, 35, 40, kMoreAppsY);
  icing.isVisible = otherapps;
  fades(icing);
  auto& more = text(root, "More apps by this developer", 16, 175, kMoreAppsY, true);
  inktext(more);
  control(more).id = "moregames";
  more.isVisible = otherapps;
  touchable(more);
  fades(more);

  const float menuX = static_cast<float>(adj.menu_x);
  auto speaker = [&](const char* path) -> pf::DisplayObject& {
    auto& s = image(root, path, 30, 30, 60 + menuX, kTopY);
    control(s).id = "speaker";
    touchable(s);
    fades(s);
    return s;
  };
  // Both images share one place and one id, and `showspeaker` leaves just one visible, so a tap on
  // either means the same.
  speakeron_ = pf::Ref<pf::DisplayObject>(speaker("skins/speakon.png"));
  speakeroff_ = pf::Ref<pf::DisplayObject>(speaker("skins/speakoff.png"));
  showspeaker(c.soundstate);

  fades(image(root, "movingimg/worm2.png", 35, 35, 32 + menuX, kEntriesY));
  auto& about = text(root, "About", 20, 85 + menuX, kEntriesY, true);
  inktext(about);
  control(about).id = "about";
  touchable(about);
  fades(about);

  auto& exit = image(root, "skins/exit.png", 30, 30, 22 + menuX, kTopY);
  control(exit).id = "exit";
  touchable(exit);
  fades(exit);

  fades(image(root, "movingimg/twirl2.png", 35, 35, 172, kEntriesY));
  // Centred on 245, a width of 100 spans 195 to 295, clear of the icon's right edge at 172 + 17.5
  // = 189.5.
  auto& howto = text(root, "How to Play", 20, 245, kEntriesY, true);
  inktext(howto);
  // Between its icon and the panel's rim.
  fitwidth(howto, kHowtoRoom);
  control(howto).id = "howto";
  touchable(howto);
  fades(howto);

  // Has to come last: it walks `fading_`, so a control added after it would not fade in.
  entrance();
}

void Mainscreen::entrance() {
  if (play_) gc().popdot(transitions(), *play_);
  for (auto& r : fading_) {
    if (!r) continue;
    // Alpha and visibility are separate, so the hidden speaker image fades up unseen and has full
    // strength when a toggle shows it.
    r->alpha = kHidden;
    fadeto(*r, 1, kFadeMs);
  }
}

void Mainscreen::showspeaker(const std::string& state) {
  const bool on = state == toggle::on;
  if (speakeron_) speakeron_->isVisible = on;
  if (speakeroff_) speakeroff_->isVisible = !on;
}

void Mainscreen::promotionslot() {
  Promotions& promotions = game_.promotions();
  if (promotions.showInMainScreen() && root()) {
    if (pf::Group* tile = promotions.parseObj(*root(), kPromoteX, kPromoteY, touchhandler())) {
      gc().popdot(transitions(), *tile);
      // The play button makes room only when a tile was really built; `versionUpdate` below runs
      // in every case.
      if (play_) slideto(*play_, kPlayX + 100, kTileMoveMs);
    }
  }
  promotions.versionUpdate();
}

void Mainscreen::leaveforplay() {
  if (!play_ || !root()) return;
  // With the type cleared, a second tap during the slide matches no branch in `ontouch`. The next
  // `build` makes a new play button with its type set.
  control(*play_).type.clear();
  // The logo is not a child of the root, so this slide does not carry it and it needs its own exit
  // below.
  leave(*root(), -480, kLeaveMs, execof(*play_));
  game_.scanim().popTitleLogo("up");
}

bool Mainscreen::ontouch(const pf::TouchEvent& e) {
  if (cfg().modaled) return true;
  if (!pressed(e, kGrow)) return true;
  pf::DisplayObject& o = *e.target;
  const AppConfig& c = cfg();
  const Control* pressedcontrol = findcontrol(o);
  if (!pressedcontrol) return true;
  const std::string id = pressedcontrol->id;
  if (pressedcontrol->type == "menu") {
    leaveforplay();
  } else if (id == "fb") {
    openlink(c.fbpage, c.fbpagebrowser, kNoLinkFacebook);
  } else if (id == "moregames") {
    openlink(c.otherappurl, "", kNoLinkOtherApps);
  } else if (id == "speaker") {
    showspeaker(game_.keysound().mute());
  } else if (id == "about") {
    game_.keysound().plank();
    game_.about().display();
  } else if (id == "howto") {
    game_.keysound().plank();
    game_.howto().show();
  } else if (id == "exit") {
    game_.exitdialog().show();
  } else if (promotecontrol::is(id)) {
    // The tile's close lets the play button slide back to its place.
    if (id == promotecontrol::close && play_) slideto(*play_, kPlayX, kTileMoveMs);
    runexec(o);
  }
  return true;
}

bool Mainscreen::onkey(const pf::KeyEvent& e) {
  if (!backormenuup(e)) return false;
  AppConfig& c = cfg();
  // With some other modal open, neither branch runs, yet the key still counts as handled.
  if (!c.modaled)
    game_.exitdialog().show();
  else if (c.modaledwindow == modalwindow::exitbox)
    game_.exitdialog().out();
  return true;
}

}  // namespace game
