/*
 * Builds the dialog as children of one root group and answers its touches and the back key.
 * display() gives the controls string ids, and ontouch() later chooses the action by the id of the
 * control under the finger. The shared modaled flag is set while the dialog is up, and both ways
 * out, close() and onkey(), have to clear it. The order of the children matters, because close()
 * finds the dim by its position.
 */
#include "screens/about.h"

#include <algorithm>
#include <cctype>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/promotions.h"

namespace game {

namespace {

constexpr float kMidX = pf::Runtime::kContentWidth / 2;
constexpr float kMidY = pf::Runtime::kContentHeight / 2;
constexpr float kBarWidth = 260, kBarHeight = 22;
constexpr float kRowY = 404;  // the bottom row: "Like us.", the social images and the logo

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Starts with free(), so opening again rebuilds the dialog rather than adding to the old one.
void About::display() {
  free();
  listenkeys();
  pf::Group& root = rootgroup();
  const AppConfig& c = cfg();

  // 1, 2. The dim covers the bars of any window shape, not only the content area.
  auto& dim = root.add<pf::Rect>(1000, 1400);
  // Has to stay the first child: close() hides child 1.
  dim.x = kMidX;
  dim.y = kMidY;
  dim.setFillColor(0, 0, 0);
  // Starts almost clear; the fade near the end of this method brings it to 0.8.
  dim.alpha = 0.01f;
  image(root, "skins/optionsback.png", 300, 400, kMidX, kMidY);
  cfg().modaled = true;

  // 3 to 5.
  inktext(text(root, c.title + " v" + c.appversion, 18, kMidX, 68, true));
  inktext(text(root, c.company, 12, kMidX, 90, true));
  inktext(text(root, kMotto, 12, kMidX, 106, true));

  // 6 to 13: four bars with their texts; only the texts hide with the flags.
  struct Bar {
    // An empty id marks a bar that only shows its text. When shown is false the text is still
    // added, just invisible, so the number and positions of the children don't depend on the
    // flags.
    std::string caption;
    const char* id;
    float size, y;
    bool shown, turned;
    int font;
  };
  const Bar bars[] = {
      {"Dev Page : " + c.url, "website", 12, 136, true, true, fontlist::text},
      {"Check out other challenging Puzzles Apps by Quorvane", "otherapp", 9, 164, c.showotherapp == flag::T, true,
       fontlist::text},
      {"Review and rate " + c.title, "rate", 12, 192, c.showratelink == flag::T, true, fontlist::text},
      {"Support : " + c.email, "", 16, 222, true, false, fontlist::promotion},
  };
  for (const Bar& b : bars) {
    auto& bar = image(root, "skins/indent.png", kBarWidth, kBarHeight, kMidX, b.y);
    bar.alpha = 0.7f;
    if (b.turned) bar.rotation = 180;
    auto& t = root.add<pf::Text>(b.caption, gc().font(b.font), b.size);
    t.x = kMidX;
    t.y = b.y;
    t.embossed = true;
    inktext(t);
    // Leaves 250 of the bar's 260 units to the text, which is 5 free on either side.
    fitwidth(t, kBarWidth - 10);
    control(t).id = b.id;
    t.isVisible = b.shown;
    // Tests the first character of the id, so the support line, whose id is empty, takes no
    // touches.
    if (*b.id) touchable(t);
  }

  // 14 to 17: the bottom row.
  auto& like = text(root, "Like us.", 16, 62, kRowY, true);
  inktext(like);
  // The words and the picture beside them share this id, so both open the same page.
  control(like).id = "fb";
  touchable(like);
  auto& fb = image(root, "skins/fblike.png", 30, 30, 120, kRowY);
  control(fb).id = "fb";
  touchable(fb);
  auto& twit = image(root, "skins/twit.png", 30, 30, 160, kRowY);
  control(twit).id = "twit";
  touchable(twit);
  image(root, "skins/quorvane2.png", 50, 30, 250, kRowY);

  // The close cross, top right.
  auto& close = image(root, "skins/exit.png", 25, 27, 296, 54);
  control(close).id = "mainmenu";
  touchable(close);

  fadeto(dim, 0.8f, kFadeMs);
  gc().popdown(transitions(), root);

  // The promotion slot.
  Promotions& promotions = game_.promotions();
  if (promotions.showInEndlevelChoose())
    if (pf::Group* tile = promotions.parseObj(root, kTileX, kTileY, touchhandler())) gc().popdot(transitions(), *tile);
}

void About::close() {
  pf::Group* root = this->root();
  if (!root) return;
  // Children count from 1, so this is the dim. It is hidden at once and doesn't slide away with
  // the rest.
  if (pf::DisplayObject* dim = root->child(1)) dim->isVisible = false;
  // The flag is cleared in the callback, not here, so the dialog still counts as modal while it
  // slides out.
  leavevertically(*root, -600, kCloseMs, [this] { cfg().modaled = false; });
}

// The controls grow when pressed but take no focus: a release acts on the control under the
// finger, wherever the press began.
bool About::ontouch(const pf::TouchEvent& e) {
  pf::DisplayObject* o = e.target;
  if (!o) return true;
  if (e.phase == pf::TouchPhase::Began) {
    growto(*o, kGrow);
    return true;
  }
  if (e.phase != pf::TouchPhase::Ended) return true;
  game_.keysound().select();
  torest(*o);
  const AppConfig& c = cfg();
  const std::string id = controlid(*o);
  if (id == "mainmenu") {
    close();
  } else if (id == "website") {
    // Only the link is put in lower case; the caption shows the address as configured.
    openlink(lower(c.url), "", kNoLinkWebsite);
  } else if (id == "otherapp") {
    openlink(c.otherappurl, "", kNoLinkOtherApps);
  } else if (id == "rate") {
    ratelink(kNoLinkRate);
  } else if (id == "fb") {
    openlink(c.fbpage, c.fbpagebrowser, kNoLinkFacebook);
  } else if (id == "twit") {
    openlink(c.tpage, "", kNoLinkTwitter);
  } else if (promotecontrol::is(id)) {
    // Controls of the promotion tile carry ids of their own and bring the action to run with them.
    runexec(*o);
  }
  return true;
}

bool About::onkey(const pf::KeyEvent& e) {
  if (!backormenuup(e)) return false;
  // The back key skips the slide of close(), and with it the callback that clears the flag, so the
  // flag is cleared here before the dialog is freed.
  cfg().modaled = false;
  free();
  return true;
}

}  // namespace game
