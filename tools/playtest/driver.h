// The headless game driven by text commands, one a line; each command answers with one
// JSON object on one line. Used by the playtest tool, scenario tests and benchmarks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/runtime.h"

namespace playtest {

struct DriverOptions {
  std::string docs;   // documents directory; empty: a fresh temporary one
  std::string model;  // device model
  std::uint64_t seed = 0;
};

class Driver {
 public:
  explicit Driver(DriverOptions opts);
  ~Driver();

  // Runs one command line and gives its answer.
  nlohmann::json run(const std::string& line);
  bool quitRequested() const { return quit_; }

  pf::Runtime& runtime() { return *rt_; }
  game::Game& game() { return *game_; }
  const std::string& documentsDir() const { return docs_; }

  using Command = std::function<nlohmann::json(std::istringstream& args)>;
  void addCommand(const std::string& name, Command fn) { commands_[name] = std::move(fn); }

  // Touch helpers in content coordinates (each runs the frames the touch takes).
  void tap(float x, float y);
  void drag(float x1, float y1, float x2, float y2, double ms);

 private:
  void addBaseCommands();
  // Tears down the splash and whatever menu or dialog shows, as leaving for a level does.
  void leaveMenus();
  nlohmann::json adsjson();
  std::string docs_;
  bool ownDocs_ = false;
  bool quit_ = false;
  bool started_ = false;
  double advanceowed_ = 0;  // ms of the advances asked for that are less than a frame, still to run
  std::unique_ptr<pf::Runtime> rt_;
  std::unique_ptr<game::Game> game_;
  std::map<std::string, Command> commands_;
};

// The display tree as JSON: kind, id, image, text, x, y, bounds, scales, rotation, alpha,
// visible and children.
nlohmann::json treeJson(const pf::DisplayObject& obj);

}  // namespace playtest
