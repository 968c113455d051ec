/*
 * Builds the modules in one fixed order, gives each a reference to this Game, and takes them down
 * in reverse. Modules find one another through the accessors, and start() hands control to Main.
 * Three Level objects exist side by side; running_ points at the one started last, so that
 * levelstarting can tear it down when another takes over.
 */
#include "app/game.h"

#include "app/gameconfig.h"
#include "app/keysound.h"
#include "app/voicecaption.h"
#include "app/xad.h"
#include "app/adlib.h"
#include "app/promotions.h"
#include "app/preloadassets.h"
#include "app/main.h"
#include "earlier/earlier_screens.h"
#include "level/play/level.h"
#include "level/play/level_table.h"
#include "level/fx/animate.h"
#include "level/fx/sp_effects.h"
#include "level/fx/particles.h"
#include "screens/scanim.h"
#include "screens/mainscreen.h"
#include "screens/choosemain.h"
#include "screens/levelchoose.h"
#include "screens/leveloptions.h"
#include "screens/howto.h"
#include "screens/about.h"
#include "screens/exitdialog.h"

namespace game {

Game::Game(pf::Runtime& rt) : rt_(rt) {
  // The order matters: the accessors dereference without a check, so a constructor may use only
  // the modules made above its own line.
  gameconfig_ = std::make_unique<Gameconfig>(*this);
  keysound_ = std::make_unique<Keysound>(*this);
  voicecaption_ = std::make_unique<Voicecaption>(*this);
  xad_ = std::make_unique<Xad>(*this);
  adlib_ = std::make_unique<Adlib>(*this);
  promotions_ = std::make_unique<Promotions>(*this);
  preloadassets_ = std::make_unique<Preloadassets>(*this);
  main_ = std::make_unique<Main>(*this);
  level_ = std::make_unique<Level>(*this);
  // The same class as the live level, set apart by the variant it is given.
  levelcopy_ = std::make_unique<Level>(*this, levelcopyvariant());
  levelcopy2_ = std::make_unique<Level>(*this, levelcopy2variant());
  levels_ = std::make_unique<Levels>(*this);
  animate_ = std::make_unique<Animate>(*this);
  spEffects_ = std::make_unique<SpEffects>(*this);
  particles_ = std::make_unique<Particles>(*this);
  scanim_ = std::make_unique<Scanim>(*this);
  mainscreen_ = std::make_unique<Mainscreen>(*this);
  choosemain_ = std::make_unique<Choosemain>(*this);
  levelchoose_ = std::make_unique<Levelchoose>(*this);
  leveloptions_ = std::make_unique<Leveloptions>(*this);
  howto_ = std::make_unique<Howto>(*this);
  about_ = std::make_unique<About>(*this);
  exitdialog_ = std::make_unique<Exitdialog>(*this);
}

// Modules go in the reverse order of their making.
Game::~Game() {
  // While a module's destructor runs, those made before it still exist and those made after it are
  // already null. A new module needs its line here at the mirrored place.
  exitdialog_.reset();
  about_.reset();
  howto_.reset();
  leveloptions_.reset();
  levelchoose_.reset();
  choosemain_.reset();
  mainscreen_.reset();
  scanim_.reset();
  particles_.reset();
  spEffects_.reset();
  animate_.reset();
  levels_.reset();
  // Cleared before the levels go, since it points at one of them; runninglevel() then falls back
  // to level_ instead of a destroyed screen.
  running_ = nullptr;
  levelcopy2_.reset();
  levelcopy_.reset();
  level_.reset();
  main_.reset();
  preloadassets_.reset();
  promotions_.reset();
  adlib_.reset();
  xad_.reset();
  voicecaption_.reset();
  keysound_.reset();
  gameconfig_.reset();
}

void Game::start() { main().main(); }

// The Game keeps ownership; callers must not delete the result and should expect null for an
// unknown name.
Level* Game::levelscreen(const std::string& name) {
  if (name == levelscreen::live) return level_.get();
  if (name == levelscreen::copy) return levelcopy_.get();
  if (name == levelscreen::copy2) return levelcopy2_.get();
  return nullptr;
}

void Game::levelstarting(Level& screen) {
  // If the live screen runs and the copy starts, the live one is torn down and running_ moves to
  // the copy. During that teardown runninglevel() still gives the old screen. A screen that starts
  // again is not torn down here.
  if (running_ && running_ != &screen) running_->teardown();
  running_ = &screen;
}

// main asks for the window form and then lays the command line over it, so --seed fills the seed
// that was emptied here.
pf::RuntimeOptions defaultOptions(bool headless) {
  pf::RuntimeOptions o;
  o.headless = headless;
  o.resourceDir = PIRROWEN_ASSET_DIR;
  // Headless runs repeat exactly; a window deals new boards on every launch.
  if (!headless) o.seed.reset();
  return o;
}

// These forwards are defined here because the header only declares the menu classes, while their
// full types are included above.
void Game::showleveloptions(pf::Group& settings) { leveloptions().show(settings); }
bool Game::leveloptionsopen() { return leveloptions().isopen(); }
void Game::showmodechoice() { choosemain().show(); }
void Game::showmainmenu() { mainscreen().show(); }
void Game::pausetitlebackdrop() { scanim().pause(); }

}  // namespace game
