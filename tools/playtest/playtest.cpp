// playtest: runs the game headless and reads commands, one a line, from a script file or
// standard input; every command answers with one JSON line on standard output.
//   playtest [--docs DIR] [--model NAME] [--seed N] [SCRIPT]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/cli.h"
#include "tools/playtest/driver.h"

// Options and the script are checked before the driver is built, so a bad argument ends with
// status 2 and no game started. After that the status is 0 even if commands failed, so callers
// must look for "error" in the answers.
int main(int argc, char** argv) {
  playtest::DriverOptions opts;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Captures i by reference and steps it past the value: with "--seed 7" at i = 1 it returns
    // argv[2], and the loop goes on at 3.
    auto need = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "playtest: " << a << " needs " << what << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--docs") opts.docs = need("a directory");
    else if (a == "--model") opts.model = need("a model name");
    else if (a == "--seed") {
      const std::string v = need("a number");
      auto seed = game::parseseed(v);
      if (!seed) {
        std::cerr << "playtest: --seed needs a whole number from 0 to 18446744073709551615, not \"" << v << "\"\n";
        return 2;
      }
      opts.seed = *seed;
    }
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: playtest [--docs DIR] [--model NAME] [--seed N] [SCRIPT]\n";
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "playtest: unknown option " << a << "\n";
      return 2;
    } else if (!script.empty()) {
      std::cerr << "playtest: one script at most (" << script << ", then " << a << ")\n";
      return 2;
    } else {
      script = a;
    }
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!script.empty()) {
    std::error_code ec;
    // Opening a folder can succeed on some platforms, so it is ruled out first. With ec a missing
    // path gives false instead of throwing, and the open below reports it.
    if (std::filesystem::is_directory(script, ec)) {
      std::cerr << "playtest: " << script << " is a folder, not a script\n";
      return 2;
    }
    file.open(script);
    if (!file) {
      std::cerr << "playtest: cannot read script " << script << "\n";
      return 2;
    }
    in = &file;
  }
  playtest::Driver driver(opts);
  std::string line;
  // Quit is tested before getline, so no further input is waited for.
  while (!driver.quitRequested() && std::getline(*in, line)) {
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    nlohmann::json answer;
    try {
      answer = driver.run(line);
    } catch (const std::exception& e) {
      answer = {{"error", e.what()}};
    }
    // The replace handler keeps invalid UTF-8 from throwing here, outside the try. The flush lets
    // a program on a pipe read each answer before sending its next command.
    std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
    if (driver.runtime().exitRequested()) break;
  }
  return 0;
}
