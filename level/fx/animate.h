// Board animations: the one-shot effects at pieces (image bursts, the star's flight to the HUD,
// a bear's bloom, jelly blobs, the freed scarab, the falcon's rise and landing, the pest's jump)
// and the endless idle motions of some pieces.
//
// One-shot effects draw at the top of the display in screen coordinates read at the call,
// clean up their own images and cancel their own transitions when they end; no screen owns
// or cancels them. Four of them hold the level back while they run, through the level's
// animation counter: the bloom, the falcon's landing, the pest's jump or vanishing and the
// first 200 ms of the star's flight. A held effect that ends after its level has gone lowers
// the counter of the level now running (the next move start clears that); one that ends
// after that move start has nothing left to lower.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "level/play/pieces.h"
#include "platform/display.h"
#include "platform/task_group.h"
#include "platform/tween.h"

namespace game {

class Game;
class CellList;
struct LevelStatus;
struct BoardConfig;

class Animate {
 public:
  // Idle motions tick at this rate unless told otherwise.
  static constexpr double kIdleTickMs = 200;
  static constexpr const char* kFalconSheet = "movingimg/parrotsheet.png";
  static constexpr int kFalconFrames = 4;
  static constexpr double kFalconFlapMs = 300;
  static constexpr const char* kPirateSheet = "movingimg/pirate.png";

  explicit Animate(Game& g);
  ~Animate();
  Animate(const Animate&) = delete;
  Animate& operator=(const Animate&) = delete;

  // ---- the falcon's sheet ----
  // Builds what a level needs: the falcon's sheet when it has a falcon.
  void preload(LevelStatus& status, BoardConfig& config);
  // Releases the falcon's sheet; effects still running from this level no longer count.
  void free();
  // One row of n frames of w by h.
  static pf::ImageSheet createsheet(const std::string& path, int frames, int w, int h);
  // A new falcon sprite in `into` with the sequence "parrot" (frames 1 to 4 in 300 ms), not
  // yet playing; nullptr when no sheet was built.
  pf::Sprite* createparrot(pf::Group& into);
  const std::optional<pf::ImageSheet>& falconsheet() const { return falconsheet_; }

  // ---- one-shot effects ----
  // An image burst at an object: kinds "snow", "ray", "snowjelly", "smoke", "fireball1",
  // "feathers", anything else coloured stars; styles 0 (none), 1 (rising) and 2 (lifting).
  void putstars(pf::DisplayObject* anchor, const std::string& kind, float size, int style = 0);
  // A particle burst at an object; none on the limited device.
  void showParticle(pf::DisplayObject* anchor, const std::string& pool, int count = 0, const std::string& colour = "");
  // A star leaves its cleared piece and flies to the Star box; holds the level while it swells.
  void eggout(CandyPiece& piece, pf::Group* starbox, BoardConfig& config);
  // A cleared bear blooms for 1000 ms, holding the level.
  void bloomflower(CandyPiece& piece, BoardConfig& config);
  // A jelly blob pops out of a cell's tile and falls away.
  void jellyout(pf::Group* tiles, int cell);
  // A freed scarab flies off its cell, one step per timer firing.
  void animateworm(CellList& cells, BoardConfig& config, int cell);
  // The falcon rises from its cleared piece into the flight group; on its last skip it
  // leaves over the top and the flight group goes.
  void parrotout(FalconFlightGroup* flight, pf::DisplayObject& piece, BoardConfig& config, int skipsleft);
  // The falcon lands on its new piece in 1500 ms, holding the level, and shows its face there.
  void parrotin(FalconFlightGroup* flight, CandyPiece& face, pf::DisplayObject& target);
  // The pest jumps from one cell's place to another's (or vanishes), holding the level; the
  // hold ends just before `done` runs.
  void movePest(CellList& cells, int from, int to, std::function<void()> done, bool vanish);

  // ---- idle motions; the timer goes into the holder's `lightuptimer` ----
  void waddle(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude = 12);
  // A missing or non-positive interval ticks at the idle rate.
  void spin(pf::DisplayObject& obj, pf::DisplayObject& holder, float step, std::optional<double> interval,
            bool pulse = false);
  void backforth(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay);

  // ---- lightning (drawn by spEffects) ----
  bool canlightning(const std::string& kind) const;
  void dolightning(pf::Group& group, pf::DisplayObject& from, pf::DisplayObject& to, const std::string& kind,
                   pf::TimerList& timers, BoardConfig& config, pf::Group* tiles, pf::Group* pieces);
  void dolightninglines(int cell, const std::string& kind, pf::TimerList& timers, BoardConfig& config,
                        pf::Group* tiles, pf::Group* pieces);

  // ---- effects of the earlier level screens ----
  // A cannonball shot upward from a piece that tilts back.
  void cannonboom(pf::DisplayObject& piece, BoardConfig& config);
  // A spring throws a piece off the top of the board; holds the level until the spring
  // lets go, 450 ms after the start.
  void boingout(pf::DisplayObject& piece, BoardConfig& config);
  // The vertical twin of `backforth`.
  void updown(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay);
  // A rocking bubble over a piece, tinted by the piece's colour.
  void spiral(CandyPiece& piece, BoardConfig& config);
  // Eight legs on a piece; one of them twitches every 200 ms.
  void spiderlegs(CandyPiece& piece, BoardConfig& config);
  // Five blinking coloured dots around a cell's piece, every 100 ms.
  void lightaroundbox(pf::Group& holder, BoardConfig& config);
  // A playing four-frame sprite "pirate" (500 ms) of the pirate sheet: the earlier screens' colour bomb.
  pf::Sprite& pirate(pf::Group& into, float w, float h);
  // An image that pops up at an object and falls away below the screen.
  void popObject(pf::DisplayObject* anchor, const std::string& path, float w, float h);
  // A strip of two copies of an image side by side, and its sideways step (it wraps round).
  pf::Group& createParallax(pf::Group& into, const std::string& path, float w, float h);
  void doparallax(pf::Group& strip, float step);

 private:
  class Hold;
  using Effect = std::shared_ptr<pf::TransitionList>;

  // Raises the level's animation counter; the hold lowers it once, when released, or when
  // it is dropped unreleased during the same level (its object went from under it), unless
  // a move start has set the counter back to 0 meanwhile.
  std::shared_ptr<Hold> raise();
  // A completion that does nothing once the module has gone.
  std::function<void()> guarded(std::function<void()> fn) const;
  // A new effect's group of transitions.
  Effect neweffect();
  pf::TaskRef tween(const Effect& effect, pf::DisplayObject& obj, pf::Tween tw);
  void clean(pf::DisplayObject* obj);
  // An image at the top of the display at a screen point.
  pf::Image& ontop(const std::string& path, float w, float h, pf::Point at);
  // The pop-and-fall of a blob from a screen point.
  void popaway(pf::Point at, const std::string& path, float w, float h);
  // Starts an endless timer for the holder (ending any it had); each firing steps `obj`
  // until the object goes.
  void idle(pf::DisplayObject& obj, pf::DisplayObject& holder, double interval,
            std::function<void(pf::DisplayObject&)> step);
  // backforth and updown: about the object's place at the call, once the delay is over.
  void sway(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay, bool vertical);

  Game& game_;
  std::optional<pf::ImageSheet> falconsheet_;
  // Counts level teardowns: a hold dropped after one no longer touches the counter.
  int generation_ = 0;
  // Completions and timers check this before touching the module.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  // The module's timed work, which ends with it: the idle motions, the scarab's flight, and
  // every effect's own group, made in this one.
  pf::TaskGroup tasks_;
};

}  // namespace game
