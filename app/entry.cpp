// The game executable: a window, the runtime, the game.
#include <cstring>
#include <string>

#include "app/game.h"

int main(int argc, char** argv) {
  pf::RuntimeOptions opts = game::defaultOptions(false);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--model" && i + 1 < argc) opts.model = argv[++i];
    else if (a == "--docs" && i + 1 < argc) opts.documentsDir = argv[++i];
    else if (a == "--size" && i + 1 < argc) {
      std::string s = argv[++i];
      auto x = s.find('x');
      if (x != std::string::npos) {
        opts.windowWidth = std::stoi(s.substr(0, x));
        opts.windowHeight = std::stoi(s.substr(x + 1));
      }
    }
  }
  pf::Runtime rt(opts);
  game::Game g(rt);
  g.start();
  rt.runWindow();
  return 0;
}
