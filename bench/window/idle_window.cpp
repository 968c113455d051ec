// The game in a real window, on one screen: the splash, then the main menu ("menu"), the level
// choice of the medium mode ("choice"), or the first level of that mode ("level"), each reached
// from the menu by a player's taps and then left alone; or that level played by a script that
// swaps a piece whenever the board rests ("play"). It runs until something outside ends it:
// the frame probe that scripts/bench preloads does, once it has counted; without the probe,
// close the window.
//
//   bench_idle_window menu|choice|level|play|splash [--size WxH] [--shot FILE.png]
// --shot writes what the stage shows once the screen is still (at 9 s, the level at 18 s).
//
// The taps and the script run on the game's timers, so that the screens at rest are left as a
// player leaves them: nothing of the benchmark's own runs between its taps.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game.h"
#include "level/play/level.h"
#include "level/rules/move_finder.h"
#include "platform/runtime.h"

namespace {
pf::Runtime* running = nullptr;
game::Game* playing = nullptr;

constexpr double kShotAt = 9000, kLevelShotAt = 18000;
constexpr double kPlayFrom = 17000;   // the scripted play starts once the level's board is still
constexpr double kPlayTickMs = 50;    // how often the script looks whether the board rests
constexpr double kRestBeforeMove = 300;
constexpr double kDragStepMs = 40;    // a drag: pressed, two steps toward the neighbour, lifted

struct Tap {
  double at;
  float x, y;
};

// Where the player taps: play, the medium mode, its first level box, the house ad's cross, the
// objective panel's button. The menu is up once the splash has gone (5 s); the level choice is
// still from about 9 s on, the level's board from about 16 s on.
const std::vector<Tap> kTaps = {{6000, 160, 320}, {8000, 160, 245}, {10000, 48, 100}, {12500, 292, 28}, {14500, 160, 425}};

void tap(pf::Runtime& rt, const Tap& t) {
  rt.performWithDelay(t.at - rt.now(), [&rt, t](const pf::TimerEvent&) {
    rt.injectTouch(pf::TouchPhase::Began, t.x, t.y);
    // Lifted on the next frame, as a quick tap is.
    rt.performWithDelay(1, [&rt, t](const pf::TimerEvent&) { rt.injectTouch(pf::TouchPhase::Ended, t.x, t.y); });
  });
}

// Swaps a piece whenever the board has rested a little: the moves the finder lists, taken in
// turn, each dragged from the piece's centre to its neighbour's.
class Script {
 public:
  Script(pf::Runtime& rt, game::Game& g) : rt_(rt), game_(g) {
    rt_.performWithDelay(kPlayFrom - rt_.now(), [this](const pf::TimerEvent&) {
      rt_.performWithDelay(kPlayTickMs, [this](const pf::TimerEvent&) { tick(); }, 0);
    });
  }

 private:
  void tick() {
    game::Level& level = game_.runninglevel();
    if (dragging_ || level.getlevelstatus().status != game::playstate::playing || !level.boardatrest()) {
      restSince_ = -1;
      return;
    }
    if (restSince_ < 0) restSince_ = rt_.now();
    if (rt_.now() - restSince_ < kRestBeforeMove) return;
    const std::vector<game::FoundMove> moves = game::listmoves(level.cells(), level.boardsize());
    if (moves.empty()) return;
    const game::FoundMove& m = moves[static_cast<std::size_t>(turn_++) % moves.size()];
    const game::BoardCell* cell = level.cells().find(m.cell);
    const game::CandyPiece* piece = cell ? cell->candy.get() : nullptr;
    if (!piece) return;
    const float step = static_cast<float>(level.returnboardconfig().xindent);
    static constexpr float kWays[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // right, down, left, up
    const float* way = kWays[static_cast<int>(m.way)];
    const pf::Point at = piece->localToContent(0, 0);
    drag(at.x, at.y, at.x + way[0] * step, at.y + way[1] * step);
  }

  void drag(float x1, float y1, float x2, float y2) {
    dragging_ = true;
    restSince_ = -1;
    rt_.injectTouch(pf::TouchPhase::Began, x1, y1);
    for (int i = 1; i <= 2; ++i) {
      const float f = static_cast<float>(i) / 2;
      rt_.performWithDelay(kDragStepMs * i, [this, x1, y1, x2, y2, f](const pf::TimerEvent&) {
        rt_.injectTouch(pf::TouchPhase::Moved, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
      });
    }
    rt_.performWithDelay(kDragStepMs * 3, [this, x2, y2](const pf::TimerEvent&) {
      rt_.injectTouch(pf::TouchPhase::Ended, x2, y2);
      dragging_ = false;
    });
  }

  pf::Runtime& rt_;
  game::Game& game_;
  bool dragging_ = false;
  double restSince_ = -1;
  int turn_ = 0;
};

}  // namespace

// For the frame probe: the draw calls of the frame just drawn, and whether the level's pieces
// are moving (exported from the program).
extern "C" __attribute__((visibility("default"))) int bench_draw_calls() { return running ? running->drawCalls() : 0; }
extern "C" __attribute__((visibility("default"))) int bench_moving() {
  if (!playing) return 0;
  game::Level& level = playing->runninglevel();
  return level.getlevelstatus().status == game::playstate::playing && !level.boardatrest() && running->runningTransitions() > 0 ? 1 : 0;
}

int main(int argc, char** argv) {
  std::string scene = argc > 1 ? argv[1] : "level";
  pf::RuntimeOptions opts = game::defaultOptions(false);
  std::string shot;
  for (int i = 2; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "--shot") shot = argv[++i];
    if (a == "--size") {
      std::string s = argv[++i];
      auto x = s.find('x');
      if (x != std::string::npos) {
        opts.windowWidth = std::stoi(s.substr(0, x));
        opts.windowHeight = std::stoi(s.substr(x + 1));
      }
    }
  }
  const std::string docs =
      (std::filesystem::temp_directory_path() / ("pirrowen-window-bench-" + std::to_string(::getpid()))).string();
  opts.documentsDir = docs;
  opts.seed = 7;
  int code = 0;
  {
    pf::Runtime rt(opts);
    running = &rt;
    game::Game g(rt);
    g.start();
    const bool toLevel = scene == "level" || scene == "play";
    const std::size_t taps = toLevel ? kTaps.size() : scene == "choice" ? 2 : 0;
    for (std::size_t i = 0; i < taps; ++i) tap(rt, kTaps[i]);
    std::unique_ptr<Script> script;
    if (scene == "play") {
      playing = &g;
      script = std::make_unique<Script>(rt, g);
    }
    if (!shot.empty())
      rt.performWithDelay(toLevel ? kLevelShotAt : kShotAt, [&](const pf::TimerEvent&) { rt.screenshot(shot, 320, 480); });
    if (rt.headless()) {
      std::fprintf(stderr, "bench_idle_window: no window\n");
      code = 1;
    } else {
      rt.runWindow();
    }
    playing = nullptr;
    running = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(docs, ec);
  return code;
}
