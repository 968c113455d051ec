// The level's status record: what the running level is doing, its counters and its score.
// A new record is made at every level start, so other modules fetch it through
// `Level::getlevelstatus` each time they need it instead of keeping a reference.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "level/rules/landing_rules.h"
#include "platform/display.h"

namespace game {

struct CandyPiece;

// Play states held in `LevelStatus::status`.
namespace playstate {
inline constexpr const char* none = "";
inline constexpr const char* playing = "playing";
inline constexpr const char* options = "options";
inline constexpr const char* reshuffling = "reshuffling";
inline constexpr const char* encore = "encore";
inline constexpr const char* completed = "completed";
inline constexpr const char* gameover = "gameover";
}  // namespace playstate

struct LevelStatus {
  // True only for the empty record that stands before the first level start: it holds no
  // meaningful value yet. Every record made by a level's teardown has it false.
  bool blank = false;

  std::string levelmode = "1";         // mode id "1" to "5"
  std::string levelmodelabel = "Easy";  // "RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"
  int levelid = 0;                      // position in the level table
  std::string levelcaption;             // the level's own id, shown in the title
  std::string status = playstate::none;

  bool swapping = false;
  std::optional<int> swapcount;  // absent until the first swap
  bool cascading = false;
  int cascadecount = 0;
  int cascadedone = 0;
  bool nocurrentmove = true;
  std::string lastdirection;  // "horizontal" or "vertical"
  int cascaders = 0;
  int moves = 0;

  int score = 0;        // the score shown, rolling toward scorebuffer
  int scorebuffer = 0;  // the points earned
  int elapsed = 0;      // seconds the clock has run

  int ingdone = 0;
  int jellynumber = 0;
  int jellycount = 0;
  int netcount = 0;
  int keycount = 0;
  int keyholecount = 0;
  pf::Ref<CandyPiece> keyholeobj;
  int bearnumber = 0;
  int bearcount = 0;
  int eggcount = 0;
  std::optional<int> wormnumber;  // absent until set-up counts the scarabs
  std::optional<int> wormcount;   // absent until the win test counts them
  int parrotcount = 0;
  std::set<int> parrotexlude;  // cells where the falcon must not land
  FalconInclude parrotinclude;
  int orbcount = 0;

  bool hasmovesleft = false;
  bool hastimer = false;
  bool hasscorecap = false;
  bool endwatchscore = false;
  bool gotmatch = false;
  bool cancascade = false;

  int wrapcount = 0;
  int wrapmax = 3;
  int matchsound = 0;
  int matchsoundmax = 3;
  int jellysound = 0;
  int jellysoundmax = 3;
  int wormmax = 4;
  int matchpitch = 0;
  double pulpalpha = 0.9;
  int animationcount = 0;

  // Carried in the record; play does not use them.
  int netnumber = 0;
  int eggnumber = 0;
  int ghostmax = 5;
  int ghostcount = 0;

  // The record that stands before the first level start.
  static LevelStatus empty() {
    LevelStatus s;
    s.blank = true;
    return s;
  }
};

}  // namespace game
