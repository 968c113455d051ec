// The level screen: its display groups, the board, the status records, the lists of running
// transitions and timers, the animation counter on which every step of play waits, the 200 ms
// driver that starts each refill, the key listener and the teardown. The rules of play that
// act on this state live in the other level/*.cpp files, one topic each.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "level/play/blockers.h"
#include "level/play/collectibles.h"
#include "level/play/hazards.h"
#include "level/rules/board.h"
#include "level/play/hud.h"
#include "level/play/objective_panel.h"
#include "level/play/objectives.h"
#include "level/play/level_status.h"
#include "level/play/level_table.h"
#include "level/rules/marking.h"
#include "level/rules/modes.h"
#include "level/rules/move_finder.h"
#include "level/rules/objective_rules.h"
#include "level/play/pieces.h"
#include "level/play/end_panels.h"
#include "level/play/hints.h"
#include "level/rules/play_rules.h"
#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/task_group.h"
#include "platform/tween.h"

namespace game {

class Game;

// The board configuration handed to the board animations; one record for the whole run.
struct BoardConfig {
  int cwidth = 32, cheight = 32;  // piece image: tile size less 2
  int width = 34, height = 34;    // tile size
  int xindent = 35, yindent = 35; // cell pitch: tile size plus 1
  int ytopindent = 40;            // the board's centre lies this far below the screen's
  int xscore = 40, yscore = 30;   // first column and first row of HUD boxes
  std::vector<int> bottom;        // per column the lowest playable cell (crown exits)
  std::vector<CellEdges> edges;   // one per cell
  std::vector<std::string> mysteryitems;
  std::pair<int, int> bombrange{30, 120};  // least and most seconds of a dynamite's fuse
  int delaycascade = 50;
};

// The running level's copy of its table entry, with the limits as the mode plays them.
struct CurrentLevel : LevelContent {
  int netnumber = 0;        // nets the level has had: its own, and every net made in play
  int movesleft = nolimit;  // counted down by the swaps
  int expires = nolimit;    // counted down by the clock
  int scorecap = nolimit;
};

// The 24 groups that the options panel slides away, in their fixed order.
struct LevelGroupList {
  std::vector<pf::Ref<pf::Group>> groups;
  int size() const { return static_cast<int>(groups.size()); }
  // Entry n, counted from 1 (nullptr outside or once removed).
  pf::Group* entry(int n) const { return n >= 1 && n <= size() ? groups[static_cast<std::size_t>(n - 1)].get() : nullptr; }
};

// What sets one state of the level screen apart from another: the live screen runs with the
// defaults; the earlier holiday screens run the same engine with their own record.
struct LevelVariant {
  bool levelstartad = true;     // the ad request that opens every level
  // The pest and all of its rules. Without it the blasts style every piece but a netted one,
  // every marked cell counts a landing, and a removal's last step knows only the net and the
  // rest (the pest's case, with its win test, never comes).
  bool haspest = true;
  int wormmax = 4;              // hits of a new scarab
  bool memoryreadout = false;   // debug: memory text in the HUD
  int memorysize = 11;          // the readout's text size
  bool memoryts = true;         // the readout ends with its " ts " part
  bool levelstatistics = false; // debug: statistics block on the completion panel
  int basefalltime = 150;       // ms, the refill's fall
  int fallrandom = 100;         // most ms drawn on top of the fall
  int fallextra = 0;            // ms added to every fall
  bool fallsettle = true;       // a falling piece overshoots its cell and settles back
  pf::Easing falleasing = pf::Easing::linear;  // the fall's easing
  int extraremovaltime = 0;     // ms added to a removal
  int mysteryinset = 10;        // a mystery box's image is this much smaller than a tile
  int scorerollpercent = 40;    // share of the gap the score roll closes each step
  bool boardloss = true;        // a board with no playable cell is lost, not only the swap limit
  bool encoretestscells = true; // the encore marks only cells that are no hole and hold a piece
  int voiceone = 4;             // cascaders of a move that ask for the voice "one"
  int voicetwo = 0;             // cascaders that ask for "two" instead (0: never)
  bool endpanelprepare = true;  // the end panels prepare the next interstitial
  bool endpanelpause = true;    // the end panels pause the dynamite under them
  bool colourbombpirate = false;// the colour bomb plays hoho and carries the pirate, not its turning image
  bool wrapperheld = true;      // the wrapper's first stage holds the animation counter
  bool bellforblue = false;     // a plain piece of colour "e" rings the bell as it leaves
  bool cratedrums = false;      // a crate's hit plays the drums, not the wrapper sound
  bool icingballoon = false;    // icing that is hit leaves silently with the "balloonpop" style
  bool scarabdust = true;       // a hit scarab shows the "angeldust" burst
  bool swapback = true;         // a swap that makes nothing goes back
  bool spininterval = true;     // the idle turns name their interval (the older form turns at the idle rate)
  std::string objectiveclose = "skins/btnnext.png";  // the objective panel's close button
  std::string introvoice;       // the voice asked for as the objective panel closes
  // Theme words of the HUD boxes and the objective lines.
  std::string crownword = "Crown";
  std::string scarabword = "Scarab";
  std::string goldframeword = "Gold Frame";
  std::string falconword = "Falcon Skip";
  ObjectiveWords objectivewords;
};

class Level;

// One counted animation: it raises the animation counter when made and lowers it once, when
// released or when its animation is dropped unfinished (its object went from under it). A
// hold that outlives a move start or the teardown, which reset the counter, leaves it alone.
class AnimationHold {
 public:
  explicit AnimationHold(Level& level);
  ~AnimationHold() { release(); }
  AnimationHold(const AnimationHold&) = delete;
  AnimationHold& operator=(const AnimationHold&) = delete;
  void release();

 private:
  Level* level_;
  std::weak_ptr<char> alive_;
  int generation_;
  bool released_ = false;
};
using HoldRef = std::shared_ptr<AnimationHold>;

class Level {
 public:
  explicit Level(Game& g, LevelVariant variant = {});
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // ---- operations other modules call ----
  // Starts level n of the table in a mode "1" to "5".
  void jumpstart(const std::string& mode, int n);
  // Tears the level down to an empty screen with a new status record.
  void free();
  // Tears the level down and stops listening to keys: another level screen takes its place.
  void teardown();
  // The current status record (a new one at every level start).
  LevelStatus& getlevelstatus() { return levelstatus_; }
  LevelGroupList getlevelgroups();
  // The options panel's pause: the clock and the hazard timers (the driver keeps running).
  void pausetime();
  void resumetime();
  BoardConfig& returnboardconfig() { return boardconfig_; }
  void ext_updateanimation(int delta) { updateanimation(delta); }
  // Detaches the piece touch handler from an object.
  void removeListener(pf::DisplayObject& obj);
  // The refill (started by the driver once the board is idle).
  void docascade();
  // Exchanges two neighbouring pieces; a player's swap (check true) is judged and counted,
  // and undone when it makes nothing.
  void swapit(CandyPiece& a, CandyPiece& b, bool check);
  // The chain detonation of the running match pass.
  void chainit();

  // ---- state shared across the level's rules ----
  int getanimationcount() const { return levelstatus_.animationcount; }
  bool animationsdone() const { return levelstatus_.animationcount <= 0; }
  // Nothing moves and nothing is due: no swap, no pass or refill pending, no counted animation.
  bool boardatrest() const {
    const LevelStatus& s = levelstatus_;
    return animationsdone() && !s.swapping && !s.cascading && !s.gotmatch;
  }
  // A reshuffle asked for while the board was busy, waiting for it to come to rest.
  bool reshufflewaiting() const { return hints_.reshufflewaiting(); }
  void updateanimation(int delta) { levelstatus_.animationcount += delta; }
  // A counted animation starting now.
  HoldRef hold() { return std::make_shared<AnimationHold>(*this); }
  // How many move starts have set the counter back to 0 (a teardown is no move start).
  int movestarts() const { return movestarts_; }
  void canceltransitions(pf::TransitionList& list) { list.cancelAll(); }
  void cancelhint() { hints_.cancelhint(); }
  void cancelmovetimers();
  void togglepesttimer(bool resume);
  void togglehazardtimers(bool resume);
  void stopleveltimers();
  void startfalconflight();
  // A warning beat on obj (the clock's, a dynamite's); `running` is the beat it cuts short.
  void heartbeatpulse(pf::DisplayObject& obj, pf::TaskRef& running);
  static bool ismarked(const std::string& code);
  void showmemory();
  void drivertick();
  // The driver's tick would do nothing: no cascade to end or start, no reshuffle waiting.
  bool driveridle() const;
  bool onlevelkey(const pf::KeyEvent& e);

  // ---- level set-up ----
  void setedges();
  void buildpatterns();
  const ColourTable& colourtable() const { return colourtable_; }
  // The cells that mode "1" keeps as holes: the outer ring of a 9 by 11 board.
  static const std::vector<int>& ringholes();

  // ---- piece factory ----
  CandyPiece& makepiece(int counter, float x, float y, float indent, const std::string& special, bool ignorerule,
                        bool ising = false, bool istwirl = false, bool isicing = false, int isworm = 0);
  void addorbkey(int cell, int remaining);
  // An endless turn of an object of a piece, in the form this screen asks for it.
  void idlespin(pf::DisplayObject& obj, float step, double interval, bool pulse);
  void resetcell(int cell);
  void releaseorb(CandyPiece& key);
  // Attaches the piece touch handler.
  void addListener(CandyPiece& piece);

  // ---- swipe flags ----
  void setswipeflags() { game::setswipeflags(cells_, boardsize_); }
  std::vector<int> blastarea(int n) const { return game::blastarea(n, boardsize_); }

  // ---- turn input ----
  // The touch handler of the pieces: a swipe of more than 10 pixels on a piece at rest
  // starts a move toward the neighbour in its main direction.
  bool onpiecetouch(const pf::TouchEvent& e);
  // Starts a move of the piece on the touched piece's cell toward "left", "right", "down" or "up".
  void startmove(CandyPiece& piece, const std::string& direction);

  // ---- swap and move counting ----
  // One move counted on a level with a swap limit, with the Moves Left warning at 5 or fewer.
  void countmove();

  // ---- match pass ----
  // A full pass (forced false) analyses the board first; a forced pass carries out the codes
  // already in the match-code list. True when it marked a cell that is no hole.
  bool matchpass(bool forced);
  // The crowns standing on their column's exit, collected at the end of a pass.
  void collectcrowns();

  // ---- blasts: they mark cells and set removal styles, and remove nothing ----
  bool isblastable(int i) const { return game::isblastable(cells_, i); }
  void blastrow(int i);
  void blastcolumn(int i);
  void blastwrapper(int i);
  // One jelly layer off cell i's tile, if it has any.
  void hitjelly(int i);
  void flashtile(JellyTile& tile);

  // ---- removal and refill ----
  // Takes a piece off the board: "x" animates its leaving; any other code removes it at once.
  void removepiece(CandyPiece* piece, const std::string& code);
  // One landing of a refill; the next full pass starts when all the expected ones are in.
  void countlanding();
  void showkeyhole();
  // Not used in play: a debugging line of the cell's flags (printed and returned), a ghost of a
  // piece that rises and fades, and a colour for a new piece on a cell that completes no line
  // with the pieces around it.
  std::string printprops(int cell) const;
  void ghosteffect(CandyPiece& piece);
  std::string chooserefillcolour(int cell);
  void placecrown(int cell);
  void placecrowns();

  // ---- board blockers ----
  void makehole(int cell) { blockers_.makehole(cell); }
  void placeholesandjelly() { blockers_.placeholesandjelly(); }
  void addnet(int cell) { blockers_.addnet(cell); }
  void placenets() { blockers_.placenets(); }
  void makecrate(int cell) { blockers_.makecrate(cell); }
  void placecrates() { blockers_.placecrates(); }
  void makeicing(int cell) { blockers_.makeicing(cell); }
  void placeicing() { blockers_.placeicing(); }
  void makescarab(int cell, int hits) { blockers_.makescarab(cell, hits); }
  void placescarabs() { blockers_.placescarabs(); }
  void placemystery() { blockers_.placemystery(); }

  // ---- HUD and clock ----
  // The title, a box for the score and for every limit and objective, the settings button.
  void buildhud() { hud_.buildhud(); }
  // One tick of the level clock, once a second from the end of the HUD's fade-in.
  void startclock() { hud_.startclock(); }

  // ---- objective panel and play start ----
  void showobjectives() { objectivepanel_.showobjectives(); }
  // Play begins: the board drops in, the HUD fades in, the timers start.
  void startplay() { objectivepanel_.startplay(); }
  // A new empty objective panel group in place of the closed panel's.
  void renewobjectivepanel() { groups_.objectivepanel = pf::Ref<pf::Group>(rt().stage().add<pf::Group>()); }

  // ---- collectibles ----
  void addkey(int cell) { collectibles_.addkey(cell); }
  void makekeyhole(int cell) { collectibles_.makekeyhole(cell); }
  void placekeys() { collectibles_.placekeys(); }
  void swayframe(CandyPiece& piece) { collectibles_.swayframe(piece); }
  void placebears() { collectibles_.placebears(); }
  void makestar(int cell) { collectibles_.makestar(cell); }
  void addfalcon(int cell) { collectibles_.addfalcon(cell); }
  void placefalcon() { collectibles_.placefalcon(); }
  void flyfalcon() { collectibles_.flyfalcon(); }
  void placeorbs() { collectibles_.placeorbs(); }

  // ---- timed hazards ----
  void makepest(int cell, int strength, int seconds, bool landed = false) {
    hazards_.makepest(cell, strength, seconds, landed);
  }
  void placepest() { hazards_.placepest(); }
  int randomplaincell() { return hazards_.randomplaincell(); }
  void makebomb(int cell, bool running = false) { hazards_.makebomb(cell, running); }
  void placebombs() { hazards_.placebombs(); }

  // ---- objectives, score and the win and loss test ----
  // Ticks a HUD box when done reaches target, and takes the tick off again when it falls short.
  void tickobjective(pf::Group* box, int target, int done) { objectives_.tickobjective(box, target, done); }
  static bool ischecked(const pf::Group* box) { return Objectives::ischecked(box); }
  // A HUD box's value text (child 2), or nullptr.
  static pf::Text* boxvalue(const pf::Group* box) { return Hud::boxvalue(box); }
  void updatejellycount() { objectives_.updatejellycount(); }
  void updatescarabcount() { objectives_.updatescarabcount(); }
  void updatenetcount() { objectives_.updatenetcount(); }
  void updatebearcount() { objectives_.updatebearcount(); }
  void updatestarcount() { objectives_.updatestarcount(); }
  void updatefalconcount() { objectives_.updatefalconcount(); }
  void updateorbcount() { objectives_.updateorbcount(); }
  // Shades a cell's jelly tile by its layers.
  void shadetile(int cell) { objectives_.shadetile(cell); }
  // One step of the score roll; the completion tally passes its score text.
  void rollscore(pf::Text* text = nullptr) { objectives_.rollscore(text); }
  pf::TaskRef scoreroll(pf::TaskGroup& into, pf::Ref<pf::Text> text = {}) { return objectives_.scoreroll(into, text); }
  // The win and loss test, run when the board has settled after a move.
  void checkwin() { objectives_.checkwin(); }
  // The voice after a move: "reshuffle" when a reshuffle asks, "outtro" on completion, "one"
  // after a long chain (only with the banner setting on).
  void sayvoice(bool reshuffling = false) { objectives_.sayvoice(reshuffling); }
  // Asks for a voice and keeps it in the record of voices said.
  void say(const std::string& category) { objectives_.say(category); }
  // The voice categories asked for since the game began, in order.
  const std::vector<std::string>& saidvoices() const { return objectives_.saidvoices(); }

  // ---- end panels ----
  // The game-over panel with its message ("YOU RAN OUT OF SWAPS." or "OF TIME."); shown once.
  void showgameover(const std::string& message) { endpanels_.showgameover(message); }
  // The completion: the board's celebration, then the panel with the bonus tally, the save
  // of the progress and the buttons.
  void showcompletion() { endpanels_.showcompletion(); }
  // The debug statistics block of the completion panel: score, moves and time, with what is left.
  std::string levelstatistics() const { return endpanels_.levelstatistics(); }
  // The touch handler of the level's buttons: the settings button, the objective panel's
  // close button, the promotion tiles' controls and the end panels' buttons.
  bool onpanelbutton(const pf::TouchEvent& e) { return endpanels_.onpanelbutton(e); }

  // ---- special-pair combos ----
  // Fires the pair that a swap brought together (source: the cell the moved piece left;
  // target: the cell it entered); true when a combo fired.
  bool combospecials(int source, int target);

  // ---- hints and reshuffle ----
  // Arms the hint delay, only while playing; the search then pulses a move or reshuffles.
  void starthint() { hints_.starthint(); }
  // Replaces every plain piece by one that makes no line, then plays on.
  void reshuffleboard() { hints_.reshuffleboard(); }

  // ---- rules that other parts of play fill in; each does nothing yet ----

  // ---- the level's state, for the rules and for tests ----
  const LevelVariant& variant() const { return variant_; }
  CellList& cells() { return cells_; }
  BoardSize boardsize() const { return boardsize_; }
  // The swap and time limits as they stand.
  PlayLimits playlimits() const {
    return {levelstatus_.hasmovesleft, currentlevel_.movesleft, levelstatus_.hastimer, currentlevel_.expires};
  }
  CurrentLevel& currentlevel() { return currentlevel_; }
  pf::Group* piecesgroup() { return groups().pieces.get(); }
  pf::Group* tilesgroup() { return groups().tiles.get(); }
  pf::Group* boardcontainer() { return groups().boardcontainer.get(); }
  pf::Group* hudroot() { return groups().hudroot.get(); }
  pf::Group* settingsgroup() { return groups().settings.get(); }
  pf::Group* endpanelgroup() { return groups().endpanel.get(); }
  // The end panel group, made anew on the stage when it has gone from it.
  pf::Group& makeendpanelgroup();
  pf::Group* boardbackinggroup() { return groups().boardbacking.get(); }
  pf::Group* objectivepanelgroup() { return groups().objectivepanel.get(); }
  pf::Group* lightninggroup() { return groups().lightning.get(); }
  pf::Group* sparegroup() { return groups().spare.get(); }
  pf::Group* movesleftbox() { return groups().movesleft.get(); }
  pf::Group* crownbox() { return groups().crown.get(); }
  pf::Group* goldframebox() { return groups().goldframe.get(); }
  pf::Group* starbox() { return groups().star.get(); }
  pf::Group* titlegroup() { return groups().title.get(); }
  pf::Group* scorebox() { return groups().score.get(); }
  pf::Group* timeleftbox() { return groups().timeleft.get(); }
  pf::Group* scorecapbox() { return groups().scorecap.get(); }
  pf::Group* darkpulpbox() { return groups().darkpulp.get(); }
  pf::Group* netbox() { return groups().net.get(); }
  pf::Group* scarabbox() { return groups().scarab.get(); }
  pf::Group* bearbox() { return groups().bear.get(); }
  pf::Group* falconskipbox() { return groups().falconskip.get(); }
  pf::Group* orbbox() { return groups().orb.get(); }
  FalconFlightGroup* falconflightgroup() { return groups().falconflight.get(); }
  JellyTile* tile(int cell);
  pf::TransitionList& movetransitions() { return movetransitions_; }
  // A transition of the move, held in the move transition list.
  pf::TaskRef tween(pf::DisplayObject& obj, pf::Tween tw);
  pf::TransitionList& paneltransitions() { return paneltransitions_; }
  pf::TimerList& oneshottimers() { return oneshottimers_; }
  pf::TimerList& lightningtimers() { return lightningtimers_; }
  pf::TimerList& hazardtimers() { return hazards_.hazardtimers(); }
  pf::TimerList& pesttimers() { return hazards_.pesttimers(); }
  std::map<int, std::string>& matchcodes() { return matchcodes_; }
  std::vector<int>& hintcells() { return hints_.hintcells(); }
  pf::TaskRef& drivertimer() { return drivertimer_; }
  pf::TaskRef& clocktimer() { return clocktimer_; }
  pf::TaskRef& scorerolltimer() { return scorerolltimer_; }
  pf::TaskRef& hintdelaytimer() { return hints_.hintdelaytimer(); }
  pf::TaskRef& hintpulsetimer() { return hints_.hintpulsetimer(); }
  pf::Ref<CandyPiece>& pestpiece() { return hazards_.pestpiece(); }
  std::array<pf::Ref<CandyPiece>, 2>& swappedpieces() { return swappedpieces_; }
  // True while the level's key listener is registered.
  bool haskeylistener() const { return keylistener_ != 0; }

 private:
  struct Groups {
    pf::Ref<pf::Group> lightning, boardbacking, pieces, tiles, title, objectivepanel, score, timeleft, movesleft,
        crown, scorecap, darkpulp, net, scarab, goldframe, bear, star, falconskip, orb;
    pf::Ref<FalconFlightGroup> falconflight;
    pf::Ref<pf::Group> settings, hudroot, boardcontainer, endpanel, spare;
  };
  // The groups, made on the module's first use.
  Groups& groups();
  void makegroups();
  void clean(pf::DisplayObject* obj);
  // The steps of the teardown, in the order `free` takes them.
  void stopmotion();
  void clearboard();
  void cleargroups();
  void freshrecords();
  void droppest();
  void forgetboard();
  pf::Runtime& rt();
  void setupboard(const LevelDef& def);
  // The steps of a level's start, in the order `jumpstart` takes them.
  void openscreen();
  void startmusic();
  void startstatus(const std::string& mode, const ModeRule* rule, int n, const LevelDef& def);
  void copyentry(const LevelDef& def);
  void sizeboard(std::pair<int, int> tilesize);
  void applymode(const std::string& mode, const ModeRule* rule, const LevelDef& def);
  void placecontent(const ModeRule* rule, const LevelDef& def);
  void placeboardgroups();
  // The second half of an orb's release, once its turn has ended.
  void animate_release(const pf::Ref<CandyPiece>& orb, int orbcell, int remaining, const pf::Ref<pf::Image>& loose);

  Game& game_;
  LevelVariant variant_;
  bool built_ = false;
  Groups groups_;

  LevelStatus levelstatus_ = LevelStatus::empty();
  BoardConfig boardconfig_;
  CurrentLevel currentlevel_;
  BoardSize boardsize_{8, 9};
  CellList cells_;
  ColourTable colourtable_;

  // All the timed work the level starts belongs to this group or to one made inside it, so
  // none of it outlives the module: the driver, the clock, the score roll, the hint and the
  // warning beats are held here by name as well.
  pf::TaskGroup tasks_;
  pf::TransitionList movetransitions_{tasks_};
  pf::TransitionList paneltransitions_{tasks_};
  pf::TimerList oneshottimers_{tasks_};
  pf::TimerList lightningtimers_{tasks_};
  // Timers no screen owns (the lightning group's clean-ups); they end only when the module goes.
  pf::TimerList untrackedtimers_{tasks_};
  std::map<int, std::string> matchcodes_;

  pf::TaskRef drivertimer_, clocktimer_, scorerolltimer_;
  std::array<pf::Ref<CandyPiece>, 2> swappedpieces_;
  int keylistener_ = 0;
  // Where the last accepted touch on a piece began and ended, and which touch that was (a
  // release whose press was not taken is ignored).
  pf::Point touchstart_, touchend_;
  std::optional<int> touchid_;

  // ---- the parts the level owns ----
  // Hud: the title, the boxes, the settings button and the level clock.
  Hud hud_{*this, game_, tasks_};
  // Objectives: the boxes' counts and ticks, the score roll, the win and loss test, the voices.
  Objectives objectives_{*this, game_};
  // ObjectivePanel: the panel that opens the level, and the start of play when it closes.
  ObjectivePanel objectivepanel_{*this, game_, tasks_};
  // Hints: the hint and the reshuffle. EndPanels: the end panels and the level's buttons.
  Hints hints_{*this, game_, tasks_};
  EndPanels endpanels_{*this, game_, tasks_};
  // Blockers: holes, jelly, nets, crates, icing, scarabs and mystery boxes.
  Blockers blockers_{*this, game_};
  // Collectibles: keys and the gold frame, bears, stars, the falcon and the orbs.
  Collectibles collectibles_{*this, game_, tasks_};
  // Hazards: the pest and the dynamites, with their timers.
  Hazards hazards_{*this, game_, tasks_};

  // Bumped by every move start and teardown: holds made before no longer count.
  int holdgeneration_ = 0;
  int movestarts_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  friend class AnimationHold;

  // ---- play internals ----
  MarkBoard markboard() { return MarkBoard{cells_, boardsize_, matchcodes_}; }
  void exchange(CandyPiece& a, CandyPiece& b, bool check);
  void hitblockers();
  void removalstep();
  void birth(BoardCell& cell, const std::string& code);
  void openmystery(BoardCell& cell, CandyPiece& box, std::string& code);
  void popandland(CandyPiece& piece, float rotation);
  void scarabhit(int cell);
  void removalstages(CandyPiece& piece, int cell, HoldRef hold);
  void removalsecond(CandyPiece& piece, int cell, HoldRef hold);
  void removalfinal(CandyPiece& piece, int cell, HoldRef hold);
  void removeatonce(CandyPiece& piece, HoldRef hold);
  void freekey(CandyPiece& piece);
  void freeorbkey(CandyPiece& piece, int points);
  void freefalcon(CandyPiece& piece, int points);
  void freebear(CandyPiece& piece);
  void freestar(CandyPiece& piece);
  void remakelightning(pf::TimerList& into, double ms = 500);
  // A fall to y and its settle, counted; `landed` runs when it has settled.
  void fall(CandyPiece& piece, float y, int overshoot, std::function<void()> landed);

  // ---- combos internals ----
  void combolines(BoardCell& source, BoardCell& target);
  void combocross(BoardCell& source, BoardCell& target);
  void combowrappers(BoardCell& source, BoardCell& target);
  void combobombs(BoardCell& source, BoardCell& target);
  void combocolour(BoardCell& bomb, BoardCell& other, Combo kind);
  // The colour bomb's swell and turn, then `then`.
  void bombspin(CandyPiece* bomb, double growms, std::function<void()> then);
  // The forced pass that carries out a combo's marks, ms from now.
  void forcedpass(double ms);
  void takegoldframe();
};

}  // namespace game
