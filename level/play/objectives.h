// The objectives: the HUD boxes kept current and ticked, the jelly tiles shaded by their
// layers, the shown score rolled toward the points earned, and the win and loss test that
// runs each time the board has settled, with the encore of the leftover specials and the
// voice that follows a move.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/task_group.h"

namespace game {

class Game;
class Level;

class Objectives {
 public:
  Objectives(Level& level, Game& game) : level_(level), game_(game) {}
  Objectives(const Objectives&) = delete;
  Objectives& operator=(const Objectives&) = delete;

  // Ticks a HUD box when done reaches target, and takes the tick off again when it falls short.
  void tickobjective(pf::Group* box, int target, int done);
  static bool ischecked(const pf::Group* box);
  void updatejellycount();
  void updatescarabcount();
  void updatenetcount();
  void updatebearcount();
  void updatestarcount();
  void updatefalconcount();
  void updateorbcount();
  // Shades a cell's jelly tile by its layers.
  void shadetile(int cell);
  // One step of the score roll; the completion tally passes its score text.
  void rollscore(pf::Text* text = nullptr);
  // The roll has nothing to do: the shown score has reached the one earned, or the level is lost.
  bool scoreatrest() const;
  // The roll's timer, a step every 20 ms (with the completion tally's score text, if any) in
  // `into`; it wakes no loop while the roll has nothing to do.
  pf::TaskRef scoreroll(pf::TaskGroup& into, pf::Ref<pf::Text> text = {});
  // The win and loss test, run when the board has settled after a move.
  void checkwin();
  // The voice after a move: "reshuffle" when a reshuffle asks, "outtro" on completion, "one"
  // after a long chain (only with the banner setting on).
  void sayvoice(bool reshuffling = false);
  // Asks for a voice and keeps it in the record of voices said.
  void say(const std::string& category);
  // The voice categories asked for since the game began, in order.
  const std::vector<std::string>& saidvoices() const { return saidvoices_; }

 private:
  // A box's value text, centred, and its tick.
  void refreshbox(pf::Group* box, const std::string& value, int target, int done);
  void encore();

  Level& level_;
  Game& game_;
  std::vector<std::string> saidvoices_;
};

}  // namespace game
