/*
 * Turns the state of a level into what the player reads and into the verdict on the game. The
 * totals that countleft takes from a board, together with the answer of scoremet and the counts
 * and limits a caller holds, are the inputs judgewin weighs. The panel's lines are built from a
 * separate set of counts, and the box layout, clock text and score roll work from their arguments
 * alone. No function keeps state between calls.
 */
#include "level/rules/objective_rules.h"

#include "level/rules/format.h"

namespace game {

// Counting from 0 lets the quotient by 3 pick the column and the remainder the row: k = 5 gives i
// = 4, column 1, row 1, so (120, 55) with the default origin.
pf::Point hudslot(int k, int xscore, int yscore) {
  const int i = k - 1;
  return {static_cast<float>(xscore + 80 * (i / 3)), static_cast<float>(yscore + 25 * (i % 3))};
}

// Minutes are not wrapped into hours: 65 gives "01:05" and 6000 gives "100:00".
std::string clocktext(int seconds) {
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(seconds / 60) + ":" + two(seconds % 60);
}

// From 0 toward 100 the steps give 40, then 64. With a gap of 1, (40 + 99) / 100 is still 1, so
// the roll ends; a percent of 0 would never move it.
int scorestep(int score, int scorebuffer, int percent) {
  // Widened before the subtraction and the product with percent, which could overflow an int.
  const long long gap = static_cast<long long>(scorebuffer) - score;
  // Also covers points earned below the shown score: the display drops to them at once.
  if (gap <= 0) return scorebuffer;
  // The ceiling of the share of the gap, in whole numbers.
  const long long next = score + (percent * gap + 99) / 100;
  return next >= scorebuffer ? scorebuffer : static_cast<int>(next);
}

BoardLeft countleft(const CellList& cells, const std::function<int(int)>& layers) {
  BoardLeft left;
  for (const BoardCell& c : cells) {
    if (c.eng) ++left.crowns;
    // An empty function is allowed; then only crates add to the jelly.
    if (layers) left.jelly += layers(c.index);
    if (c.istwirl) left.jelly += 4;
    if (c.islock) ++left.nets;
    if (c.isworm > 0) ++left.scarabs;
    if (c.isbear) ++left.bears;
    const PieceRecord* p = c.candy.record();
    // A cell counts as one star even if both tests hold. The record pointer is tested first
    // because a cell may have no piece record.
    if (c.isegg || (c.ismystery && p && p->ismystery && p->theitem == "EGG")) ++left.stars;
    if (!c.isBlackhole) ++left.playable;
  }
  return left;
}

// Without a target the cap must also be -1; any other cap with the flag off is not met.
bool scoremet(int scorecap, bool hasscorecap, int scorebuffer) {
  return (scorecap == -1 && !hasscorecap) || (hasscorecap && scorebuffer >= scorecap);
}

WinVerdict judgewin(const WinInputs& in) {
  const BoardLeft& l = in.left;
  WinVerdict v;
  // The falcon's and the orbs' counts go down as they are cleared; one below zero is met too.
  v.won = l.crowns == 0 && l.jelly <= 0 && in.scoreok && l.nets == 0 && l.scarabs == 0 && in.keyholecount == 0 &&
          l.bears == 0 && l.stars == 0 && in.parrotcount <= 0 && in.orbcount <= 0;
  if (v.won) return v;
  // The flags matter: the limits default to -1, which would otherwise read as used up. Both loss
  // reasons can be set together.
  v.outofswaps = (in.hasmovesleft && in.movesleft <= 0) || (in.boardloss && l.playable == 0);
  v.outoftime = in.hastimer && in.expires <= 0;
  return v;
}

// The running number advances only when a line is really added, so hidden objectives leave no
// gaps. With a score target and two crowns, the score line is 1 and the crowns' line is 2.
ObjectiveLines objectivelines(const ObjectiveCounts& c, const ObjectiveWords& words) {
  ObjectiveLines out;
  int number = 0;
  auto numbered = [&number](const std::string& text) { return std::to_string(++number) + text; };
  auto plural = [](int n) { return std::string(n > 1 ? "s." : "."); };
  auto count = [](int n) { return std::to_string(n); };
  if (c.hasscorecap) out.score = numbered(". Must score " + comma_value(c.scorecap) + " points.");
  auto line = [&](bool shown, const std::string& text) {
    if (shown) out.objectives.push_back(numbered(text));
  };
  line(c.jellynumber > 0, ". Remove " + count(c.jellynumber) + " dark pulps.");
  line(c.crowns > 0, ". Bring down " + count(c.crowns) + words.crown + plural(c.crowns));
  line(c.netcount > 0, ". Free " + count(c.netcount) + " item from net" + plural(c.netcount));
  line(c.wormnumber > 0, ". Remove " + count(c.wormnumber) + words.scarab + plural(c.wormnumber));
  line(c.keycount > 0, words.goldframe);
  line(c.bearnumber > 0, ". Get na");
  line(c.egg > 0, ". Find " + count(c.egg) + " Star" + plural(c.egg));
  line(c.parrotcount > 0, words.falcon + count(c.parrotcount) + " times.");
  line(c.orbcount > 0, ". Remove " + count(c.orbcount) + " Orb" + plural(c.orbcount));
  number = 0;
  if (c.hastimer) out.challenges.push_back(numbered(". Time limit " + FormatTime(c.expires)));
  if (c.hasmovesleft) out.challenges.push_back(numbered(". Limited to " + count(c.movesleft) + " swaps."));
  return out;
}

}  // namespace game
