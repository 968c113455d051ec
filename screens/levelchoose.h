// The level choice: one mode's 60 levels on three pages of 20, with their locks and best
// scores; the arrows page, a level tile starts its level, home leads to the main menu and the
// back key to the mode choice.
#pragma once

#include <string>

#include "screens/screen.h"

namespace game {

// A level tile, a page arrow or the home button of the level choice.
struct ChoiceButton : pf::Image {
  using pf::Image::Image;
  std::string type;       // "level" for a tile, "arrow", or "home"
  std::string kind;       // an arrow's "left" or "right"
  std::string levelmode;  // the mode id "1" to "5"
  int number = 0;         // a tile's level, an arrow's page
};

class Levelchoose : public Screen {
 public:
  static constexpr int kPages = 3;
  static constexpr int kColumns = 5, kRows = 4;
  static constexpr int kPerPage = kColumns * kRows;
  static constexpr float kGridX = 54, kGridY = 103, kPitch = 55;
  static constexpr float kRowY = 330;  // the arrows and home under the grid
  static constexpr float kRestX = -5;
  static constexpr double kSlideMs = 200;

  explicit Levelchoose(Game& g) : Screen(g) {}
  // Shows a page (1 to 3) of a mode; it enters from the right for "right", else from the left.
  void show(const std::string& mode, int page, const std::string& direction);
  void free() override;

  // The level on a page's slot (column and row from 1).
  static int levelat(int page, int column, int row) { return (page - 1) * kPerPage + (row - 1) * kColumns + column; }
  // The mode's title.
  static std::string title(const std::string& mode);

  pf::Group* slidinggroup() const { return root(); }
  pf::Group* fixedgroup() const { return fixed_.get(); }
  bool touchgate() const { return gate_; }
  // The tile of level n while its page shows.
  ChoiceButton* tile(int n) const;

 protected:
  bool onkey(const pf::KeyEvent& e) override;
  bool ontouch(const pf::TouchEvent& e) override;

 private:
  void buildgrid(pf::Group& sliding, const std::string& mode, int page);
  void buildrow(pf::Group& fixed, const std::string& mode, int page);
  // The page slides out ("left": to the right, else to the left), then the action runs.
  void slideout(const std::string& direction, std::function<void()> action);

  pf::Ref<pf::Group> fixed_;
  bool gate_ = false;
};

}  // namespace game
