// The game executable: a window, the runtime, the game.
#include <cstdio>
#include <string>

#include "app/cli.h"
#include "app/config.h"
#include "app/game.h"

namespace {

// Starting from an empty string makes each + a string join; two plain character pointers can't be
// added.
const std::string kUsage = std::string() +
    "usage: pirrowen2 [--docs DIR] [--size WxH] [--model NAME] [--seed N] [--help]\n"
    "  --docs DIR    keep settings.json and levels.json in DIR (default: the per-user data folder)\n"
    "  --size WxH    the window's size in pixels (default 480x720; each side 1 to 16384; a window larger\n"
    "                than the screen opens at the largest size of its shape that fits)\n"
    "  --model NAME  play as this device model (default: this machine's); the game knows one, \"" +
    game::config::kLimitedModel + "\",\n"
    "                the limited device (30 frames a second, no antialiasing, at most 5 sound effects at\n"
    "                once); any other name plays as an ordinary model\n"
    "  --seed N      deal the boards from this seed, the same on every launch (default: a new one each launch)\n"
    "  --help        print this text and exit\n";

// Returns the exit code so that main can print and leave in one statement: 2 for a bad command
// line, against 1 for no display.
int fail(const std::string& line) {
  std::fprintf(stderr, "pirrowen2: %s\n", line.c_str());
  return 2;
}

void note(const std::string& line) { std::printf("pirrowen2: %s\n", line.c_str()); }

std::string sizetext(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string knownmodels() {
  std::string names;
  for (const char* m : game::config::kKnownModels) names += std::string(names.empty() ? "" : ", ") + "\"" + m + "\"";
  return names;
}

}  // namespace

// Options are read left to right and the first bad one ends the program before any window is
// opened. An option given twice keeps its last value.
int main(int argc, char** argv) {
  pf::RuntimeOptions opts = game::defaultOptions(false);
  opts.requireWindow = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Acts when it is reached, so "--size 5 --help" fails on the size first.
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage.c_str(), stdout);
      return 0;
    }
    if (a != "--docs" && a != "--size" && a != "--model" && a != "--seed")
      return fail("unknown option \"" + a + "\" (see --help)");
    // Must come before the ++i below, which would otherwise step past the last argument. The next
    // word is taken as the value whatever it looks like: "--docs --seed" names a folder "--seed".
    if (i + 1 >= argc) return fail(a + " needs a value (see --help)");
    const std::string v = argv[++i];
    if (a == "--docs") {
      if (auto problem = game::documentsproblem(v)) return fail("--docs \"" + v + "\" " + *problem);
      opts.documentsDir = v;
    } else if (a == "--model") {
      opts.model = v;
    } else if (a == "--seed") {
      auto seed = game::parseseed(v);
      // Tests the optional, not the number, since 0 is a valid seed.
      if (!seed) return fail("--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\"");
      opts.seed = *seed;
    } else {
      auto size = game::parsesize(v);
      if (!size) return fail("--size needs WIDTHxHEIGHT, each from 1 to 16384, not \"" + v + "\"");
      opts.windowWidth = size->width;
      opts.windowHeight = size->height;
    }
  }
  // An unknown model is only remarked on and still passed to the runtime. An empty name counts as
  // none given.
  if (!opts.model.empty() && !game::config::knownmodel(opts.model))
    note("--model \"" + opts.model + "\" is not a model the game knows (" + knownmodels() +
         "); it plays as an ordinary model");
  // Output to a pipe or file is buffered, so the note is pushed out before the game takes over.
  std::fflush(stdout);
  try {
    pf::Runtime rt(opts);
    const pf::RuntimeOptions& opened = rt.options();
    // The runtime may open a smaller window than asked; its own options hold the size it really
    // used, and the difference is told to the player.
    if (opened.windowWidth != opts.windowWidth || opened.windowHeight != opts.windowHeight) {
      const pf::WindowSize area = rt.usableArea();
      note("a " + sizetext(opts.windowWidth, opts.windowHeight) + " window does not fit the screen's free area (" +
           sizetext(area.width, area.height) + "); it opens at " + sizetext(opened.windowWidth, opened.windowHeight));
      std::fflush(stdout);
    }
    // Declared after rt, so it is destroyed first and the modules' destructors still have a live
    // runtime.
    game::Game g(rt);
    g.start();
    rt.runWindow();
  } catch (const pf::NoWindow& e) {
    std::fprintf(stderr, "pirrowen2: %s; the game needs a display to run\n", e.what());
    return 1;
  }
  return 0;
}
