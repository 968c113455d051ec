// The game: owns exactly one instance of every module and hands them out by the module's name.
// Modules keep their state as members, so a fresh Game on a fresh runtime is a clean world.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime.h"

namespace game {

class Gameconfig;
class Keysound;
class Voicecaption;
class Xad;
class Adlib;
class Promotions;
class Preloadassets;
class Main;
class Level;
class Levels;
class Animate;
class SpEffects;
class Particles;
class Scanim;
class Mainscreen;
class Choosemain;
class Levelchoose;
class Leveloptions;
class Howto;
class About;
class Exitdialog;

class Game {
 public:
  explicit Game(pf::Runtime& rt);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pf::Runtime& runtime() { return rt_; }
  // Runs the start-up (`main`).
  void start();

  Gameconfig& gameconfig() { return *gameconfig_; }
  Keysound& keysound() { return *keysound_; }
  Voicecaption& voicecaption() { return *voicecaption_; }
  Xad& xad() { return *xad_; }
  Adlib& adlib() { return *adlib_; }
  Promotions& promotions() { return *promotions_; }
  Preloadassets& preloadassets() { return *preloadassets_; }
  Main& main() { return *main_; }
  Level& level() { return *level_; }
  // The two earlier level screens, "level - Copy" and "level - Copy (2)".
  Level& levelcopy() { return *levelcopy_; }
  Level& levelcopy2() { return *levelcopy2_; }
  // One of the three level screens by its own name, or nullptr.
  Level* levelscreen(const std::string& name);
  // The level screen started last (the live one before any has started).
  Level& runninglevel() { return running_ ? *running_ : *level_; }
  // A level screen is starting: whichever other one runs is torn down first.
  void levelstarting(Level& screen);
  Levels& levels() { return *levels_; }
  Animate& animate() { return *animate_; }
  SpEffects& spEffects() { return *spEffects_; }
  Particles& particles() { return *particles_; }
  Scanim& scanim() { return *scanim_; }
  Mainscreen& mainscreen() { return *mainscreen_; }
  Choosemain& choosemain() { return *choosemain_; }
  Levelchoose& levelchoose() { return *levelchoose_; }
  Leveloptions& leveloptions() { return *leveloptions_; }
  Howto& howto() { return *howto_; }
  About& about() { return *about_; }
  Exitdialog& exitdialog() { return *exitdialog_; }

  // What the level screens ask of the menus around them. The menus sit above the level (they
  // start it), so the level reaches them only through these and includes none of their headers.
  void showleveloptions(pf::Group& settings);
  bool leveloptionsopen();
  void showmodechoice();
  void showmainmenu();
  void pausetitlebackdrop();

 private:
  pf::Runtime& rt_;
  std::unique_ptr<Gameconfig> gameconfig_;
  std::unique_ptr<Keysound> keysound_;
  std::unique_ptr<Voicecaption> voicecaption_;
  std::unique_ptr<Xad> xad_;
  std::unique_ptr<Adlib> adlib_;
  std::unique_ptr<Promotions> promotions_;
  std::unique_ptr<Preloadassets> preloadassets_;
  std::unique_ptr<Main> main_;
  std::unique_ptr<Level> level_;
  std::unique_ptr<Level> levelcopy_;
  std::unique_ptr<Level> levelcopy2_;
  Level* running_ = nullptr;
  std::unique_ptr<Levels> levels_;
  std::unique_ptr<Animate> animate_;
  std::unique_ptr<SpEffects> spEffects_;
  std::unique_ptr<Particles> particles_;
  std::unique_ptr<Scanim> scanim_;
  std::unique_ptr<Mainscreen> mainscreen_;
  std::unique_ptr<Choosemain> choosemain_;
  std::unique_ptr<Levelchoose> levelchoose_;
  std::unique_ptr<Leveloptions> leveloptions_;
  std::unique_ptr<Howto> howto_;
  std::unique_ptr<About> about_;
  std::unique_ptr<Exitdialog> exitdialog_;
};

// The runtime options for the game on this machine (window or headless).
pf::RuntimeOptions defaultOptions(bool headless);

}  // namespace game
