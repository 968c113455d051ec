// The game in a real window, left alone on one screen: the splash, then the main menu
// ("menu"), or the first level of the main mode started from it ("level"). It runs until
// something outside ends it: the frame probe that scripts/bench preloads does, once it has
// counted; without the probe, close the window.
//
//   bench_idle_window menu|level|splash [--size WxH]
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/game.h"
#include "level/level.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  std::string scene = argc > 1 ? argv[1] : "level";
  pf::RuntimeOptions opts = game::defaultOptions(false);
  for (int i = 2; i + 1 < argc; ++i) {
    std::string a = argv[i];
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
    game::Game g(rt);
    g.start();
    // The main menu is up once the splash has gone (5 s); the level starts from it, as the
    // level chooser starts it.
    bool started = false;
    rt.addFrameListener([&] {
      if (scene == "level" && !started && rt.now() >= 6000) {
        started = true;
        g.level().jumpstart("3", 1);
      }
    });
    if (rt.headless()) {
      std::fprintf(stderr, "bench_idle_window: no window\n");
      code = 1;
    } else {
      rt.runWindow();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(docs, ec);
  return code;
}
