// How a level ends, as the player sees it: the game-over panel, and the completion with its
// celebration, bonus tally and save; and the level's one button handler, which also serves the
// HUD's settings button, the objective panel's close button and the promotion tiles.
#pragma once

#include <functional>
#include <string>

#include "platform/display.h"
#include "platform/task_group.h"
#include "platform/tween.h"

namespace pf {
class Runtime;
}

namespace game {

class Game;
class Level;

class EndPanels {
 public:
  // The completion's score roll belongs to a group made inside the level's, so that the
  // level's teardown, pause and resume reach it.
  EndPanels(Level& level, Game& game, pf::TaskGroup& leveltasks);

  // The touch handler of the level's buttons.
  bool onpanelbutton(const pf::TouchEvent& e);
  // The game-over panel with its message ("YOU RAN OUT OF SWAPS." or "OF TIME."); shown once.
  void showgameover(const std::string& message);
  // The completion: the board's celebration, then the panel with the bonus tally, the save
  // of the progress and the buttons.
  void showcompletion();
  // The debug statistics block of the completion panel: score, moves and time, with what is left.
  std::string levelstatistics() const;

 private:
  struct Tally;
  pf::Runtime& rt();
  // A transition of the board's, ended with the move's transitions.
  void tween(pf::DisplayObject& obj, pf::Tween tw);
  // The end panel group at the screen's centre with its dim layer and panel image.
  pf::Group& endpanelframe(const std::string& image, float width, float height);
  // The row of buttons home, level, restart, next level (when asked) and the social link.
  void endbuttons(pf::Group& panel, float y, bool withnext);
  void tiltboard();
  void spinpieces();
  void showcompletionpanel();
  void tallystep(Tally& t);
  void bonusrow(Tally& t, const std::string& text, int points);
  void ratebar(Tally& t);
  void finishtally();
  // The level slides away; `exec` runs when it is gone.
  void slideout(std::function<void()> exec);
  // The connectivity probe; without a connection the "Notification" alert with the message.
  bool online(const std::string& message);

  Level& level_;
  Game& game_;
  pf::TaskGroup tasks_;
  // The end panel group whose button has started the slide-out (empty once the level is freed).
  pf::Ref<pf::Group> leavingpanel_;
};

}  // namespace game
