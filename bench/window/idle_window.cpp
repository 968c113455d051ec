// The game in a real window, left alone on one screen: the splash, then the main menu
// ("menu"), or the first level of the medium mode reached from it by taps ("level"). It runs until
// something outside ends it: the frame probe that scripts/bench preloads does, once it has
// counted; without the probe, close the window.
//
//   bench_idle_window menu|level|splash [--size WxH] [--shot FILE.png]
// --shot writes what the stage shows once the screen is still (at 9 s, the level at 18 s).
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game.h"
#include "platform/runtime.h"

namespace {
pf::Runtime* running = nullptr;
}

// For the frame probe: the draw calls of the frame just drawn (exported from the program).
extern "C" __attribute__((visibility("default"))) int bench_draw_calls() { return running ? running->drawCalls() : 0; }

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
    // The main menu is up once the splash has gone (5 s). The level is reached as a player
    // reaches it: play, the medium mode, its first level box, then the objective panel's
    // button (the house ad that the level box opens is closed by its cross first); the board is
    // still from about 16 s on.
    struct Tap {
      double at;
      float x, y;
    };
    const std::vector<Tap> taps = {{6000, 160, 320}, {8000, 160, 245}, {10000, 48, 100}, {12500, 292, 28}, {14500, 160, 425}};
    std::size_t next = 0;
    bool lifting = false;
    rt.addFrameListener([&] {
      if (!shot.empty() && rt.now() >= (scene == "level" ? 18000 : 9000)) {
        rt.screenshot(shot, 320, 480);
        shot.clear();
      }
      if (scene != "level") return;
      if (lifting) {
        rt.injectTouch(pf::TouchPhase::Ended, taps[next - 1].x, taps[next - 1].y);
        lifting = false;
      } else if (next < taps.size() && rt.now() >= taps[next].at) {
        rt.injectTouch(pf::TouchPhase::Began, taps[next].x, taps[next].y);
        ++next;
        lifting = true;
      }
    });
    if (rt.headless()) {
      std::fprintf(stderr, "bench_idle_window: no window\n");
      code = 1;
    } else {
      rt.runWindow();
    }
    running = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(docs, ec);
  return code;
}
