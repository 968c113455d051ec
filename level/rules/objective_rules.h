// The rules behind the HUD, the objective panel and the win and loss test that need no display:
// where the k-th HUD box stands, the clock's text, one step of the score roll, what a board
// still holds of the objectives, the verdict of the win and loss test, and the objective lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "level/rules/board.h"
#include "platform/geometry.h"

namespace game {

// The centre of the k-th HUD box (k from 1): columns of three boxes, filled top to bottom,
// the first at (xscore, yscore), each column 80 to the right of the last.
pf::Point hudslot(int k, int xscore = 40, int yscore = 30);

// The clock's text for t seconds: minutes and seconds of two digits each, "MM:SS".
std::string clocktext(int seconds);

// The shown score after one step of the roll toward the points earned: a share of the gap
// (40% unless told), rounded up, so that every gap closes; it never passes the points earned.
int scorestep(int score, int scorebuffer, int percent = 40);

// What a board still holds of the objectives, counted cell by cell.
struct BoardLeft {
  int crowns = 0;
  int jelly = 0;  // dark-pulp units: the tiles' layers plus 4 for each crate
  int nets = 0;
  int scarabs = 0;
  int bears = 0;
  int stars = 0;  // stars, and unopened mystery boxes that hide one
  int playable = 0;  // cells that are no hole
  bool operator==(const BoardLeft&) const = default;
};
// `layers` gives the jelly layers of a cell's tile.
BoardLeft countleft(const CellList& cells, const std::function<int(int)>& layers);

// The score condition: no score target at all, or one that the points earned meet.
bool scoremet(int scorecap, bool hasscorecap, int scorebuffer);

// The swap and time limits as they stand: whether the level has each, and what is left of it.
struct PlayLimits {
  bool hasmovesleft = false;
  int movesleft = -1;
  bool hastimer = false;
  int expires = -1;
};

struct WinInputs : PlayLimits {
  BoardLeft left;
  bool scoreok = false;
  int keyholecount = 0;
  int parrotcount = 0;
  int orbcount = 0;
  bool boardloss = true;  // a board with no playable cell is lost
};
// A win is judged before any loss: a board that meets every objective on the last swap, or
// with the clock at zero, is won.
struct WinVerdict {
  bool won = false;
  bool outofswaps = false;  // the swaps are used up, or no cell is playable
  bool outoftime = false;
  bool operator==(const WinVerdict&) const = default;
};
WinVerdict judgewin(const WinInputs& in);

// The theme words of four objective lines: the crowns' and scarabs' nouns (plural with "s"),
// the gold frame's whole line and the falcon's line up to its number.
struct ObjectiveWords {
  std::string crown = " Crown";
  std::string scarab = " scarab";
  std::string goldframe = ". Get the Gold Frame.";
  std::string falcon = ". Skip Falcon ";
};

// What the objective panel lists.
struct ObjectiveCounts : PlayLimits {
  bool hasscorecap = false;
  int scorecap = -1;
  int jellynumber = 0;
  int crowns = 0;
  int netcount = 0;
  int wormnumber = 0;
  int keycount = 0;
  int bearnumber = 0;
  int egg = 0;
  int parrotcount = 0;
  int orbcount = 0;
};
// The numbered lines of the panel: the score line (empty when there is no score target), the
// other objective lines, and the challenge lines, numbered again from 1.
struct ObjectiveLines {
  std::string score;
  std::vector<std::string> objectives;
  std::vector<std::string> challenges;
  bool operator==(const ObjectiveLines&) const = default;
};
ObjectiveLines objectivelines(const ObjectiveCounts& c, const ObjectiveWords& words = {});

}  // namespace game
