// One seeded game of a level in a mode, played to its end by the balance player on a fresh
// headless game and the virtual clock, with what it used and why it was lost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace balance {

// What a lost game still lacked, one bit each.
namespace short_of {
inline constexpr unsigned score = 1u << 0, pulp = 1u << 1, crowns = 1u << 2, nets = 1u << 3, scarabs = 1u << 4,
                          frame = 1u << 5, bears = 1u << 6, stars = 1u << 7, falcon = 1u << 8, orbs = 1u << 9;
inline constexpr int count = 10;
// The objective's short name ("score", "pulp", ...) for bit i.
const char* name(int i);
}  // namespace short_of

enum class End { won, outofswaps, outoftime, stuck };

// The state after one settled swap (for --fit).
struct Step {
  int swaps = 0;
  double seconds = 0;
  int score = 0;
  bool objectives = false;  // every objective but the score met
};

struct GameResult {
  End end = End::stuck;
  int swaps = 0;          // swaps played
  double seconds = 0;     // virtual seconds from the start of play to the end
  int score = 0;          // points earned when play ended
  int scorecap = -1;      // the mode's score target
  int movesleft = -1;     // the mode's swap limit and time limit
  int expires = -1;
  unsigned lacking = 0;   // short_of bits, for a lost game
  std::vector<Step> steps;
};

struct GameSetup {
  std::string mode = "3";
  int level = 1;
  std::uint64_t seed = 1;
  // Unbounded play: no swap or time limit and a score target out of reach; the game records
  // every settled swap and ends once every objective is met and the score stands at `scoreto`
  // (or the swaps or the time pass `swapsto` and `secondsto`).
  bool unbounded = false;
  int scoreto = 0;
  int swapsto = 0;
  double secondsto = 0;
};

// A fresh temporary directory for a game's documents.
std::string makedocs();
// Plays the game; `docs` is a writable directory for the game's documents (empty: a
// temporary one of its own).
GameResult playgame(const GameSetup& setup, const std::string& docs);

}  // namespace balance
