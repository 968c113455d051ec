// The runtime: one stage, one event loop, one clock.
//
// A frame runs input, network completions, timers, transitions, sprites, per-frame listeners
// and frame tasks in that order, then draws. With a window the clock is real time; headless it
// is virtual and only moves when the caller advances it, frame by frame.
//
// With a window the loop runs frames on the slots of a grid at the frame rate, but only on the
// slots where something is due, and sleeps in between: a screen at rest costs nothing. Due are:
// input; the next timer (but not one idle for now: `idleWhile`); a playing sprite's next step; a
// running transition and a steady frame listener (these keep the loop at the frame rate); what
// `post` queued; and the wake-ups below, through which work that the runtime cannot see for
// itself asks for its frames. Whatever polls for something outside the loop (a service's
// poller, an on-demand frame listener, a worker thread's result) must ask, or it is not run
// again until something else wakes the loop:
// - on the loop's thread, `wantFrame()` asks for the next frame and `wakeAt(ms)` for a frame by
//   then; either holds until the next frame runs, so a poller or listener that still needs one
//   asks again each time it runs (services ask when a call changes what they wait for);
// - from any other thread, `wake()` runs a frame as soon as the frame rate allows: a worker
//   hands its result over (under its own lock) and calls `wake()`; the poller that picks the
//   result up runs in that frame.
// Headless, frames run only when the caller advances the clock, and none of this changes them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/display.h"
#include "platform/task_group.h"
#include "platform/text_key.h"
#include "platform/tween.h"

typedef struct _TTF_Font TTF_Font;
union SDL_Event;

namespace pf {

class Renderer;
class ImageCache;
class Audio;
class Files;
class System;
class Network;
class Random;

struct KeyEvent {
  std::string keyName;  // one of kKeyNames
  std::string phase;    // "down" or "up"
};

// The device keys the platform delivers: the back key and the menu key.
inline constexpr const char* kKeyNames[] = {"back", "menu"};
// A key listener reports true when it handled the key; that keeps the platform's own
// action from running but does not withhold the event from any other listener.
using KeyListener = std::function<bool(const KeyEvent&)>;

struct TimerEvent {
  int count = 0;  // how many times this timer has fired, this time included
  TaskRef source;
};
using TimerCallback = std::function<void(const TimerEvent&)>;

// How a per-frame listener bears on a window's loop, which otherwise sleeps until something is due.
enum class FramePace {
  Steady,    // it changes something on every frame by itself: the loop runs at the frame rate
             // while it is registered
  OnDemand,  // it runs on the frames that run anyway, and asks (`wantFrame`) for any it needs
};

struct RuntimeOptions {
  bool headless = true;
  std::string model;            // device model; empty: the host's
  std::string platformName = "Linux";
  std::string resourceDir;      // read-only assets
  std::string documentsDir;     // writable; empty: a per-user data folder
  int windowWidth = 480, windowHeight = 720;
  int fps = 60;
  bool antialias = true;
  // The shared random generator's first seed; none: one from the system's entropy, so that
  // every launch runs its own sequence.
  std::optional<std::uint64_t> seed = 0;
  bool requireWindow = false;   // no window: the constructor throws NoWindow instead of running headless
  std::int64_t wallClockStart = 1798761600;  // headless: epoch seconds at time 0
};

// A window's size in screen pixels.
struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The window for an asked size on a screen area of the given size: the asked size when it fits
// there, else the largest window of the asked shape that does (rounded down, at least 1 by 1).
WindowSize fitwindow(WindowSize asked, WindowSize area);

// A windowed runtime that was required to open a window and could not; what() says why.
struct NoWindow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Runtime {
 public:
  static constexpr float kContentWidth = 320;
  static constexpr float kContentHeight = 480;
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  explicit Runtime(RuntimeOptions opts);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const RuntimeOptions& options() const { return opts_; }
  bool headless() const { return opts_.headless; }
  int fps() const { return opts_.fps; }
  void setFps(int fps);
  void setAntialias(bool on) { opts_.antialias = on; }

  // --- display ---
  Group& stage() { return *stage_; }

  // --- clock ---
  // Milliseconds since start (the time of the frame being run).
  double now() const { return now_; }
  std::int64_t frameCount() const { return frame_; }
  // Whole seconds since the epoch.
  std::int64_t wallSeconds() const;

  // --- transitions ---
  TaskRef transitionTo(DisplayObject& obj, Tween tw);
  // Pauses or resumes a transition (the remaining time is kept).
  void pauseTransition(const TaskRef& t);
  void resumeTransition(const TaskRef& t);
  // Cancels every transition running on an object.
  void cancelTransitions(DisplayObject& obj);
  std::size_t runningTransitions() const;

  // --- timers ---
  // iterations: 1 once, n times, 0 or less forever.
  TaskRef performWithDelay(double delayMs, TimerCallback fn, int iterations = 1);
  // A repeating timer whose callback does nothing while `idle` says so (a counter already at its
  // target): while it does, the timer wakes no loop, and a firing that comes then is passed
  // over, the timer keeping its beat. `idle` must be true only when the callback would change
  // nothing, and may change only through work the loop runs (input, timers, transitions).
  void idleWhile(const TaskRef& t, std::function<bool()> idle);
  // Returns the ms that were left, or 0.
  double pauseTimer(const TaskRef& t);
  // Returns the ms left at resume, or 0.
  double resumeTimer(const TaskRef& t);
  std::size_t runningTimers() const;

  // --- input ---
  int addKeyListener(KeyListener fn);
  void removeKeyListener(int handle);
  // Layers above the whole game (an open alert, a full-screen ad) own the keys, as a device's
  // alert does: while any grab is held, every key event goes to the newest one alone and the
  // platform's own action does not run. The handle releases that grab, whichever is newest.
  int grabKeys(KeyListener fn);
  void releaseKeys(int handle);
  bool keyGrabbed() const { return !keyGrabs_.empty(); }
  std::size_t keyListenerCount() const { return keyListeners_.size(); }
  int addFrameListener(std::function<void()> fn, FramePace pace = FramePace::Steady);
  void removeFrameListener(int handle);
  // A function run every frame after the frame listeners, as work that a handle (and so a
  // task group) can pause, resume and cancel.
  TaskRef everyFrame(std::function<void()> fn);
  std::size_t runningFrameTasks() const;
  // Gives the rest of a touch to one object (nullptr releases it).
  void setFocus(DisplayObject* obj, int touchId = 0);
  DisplayObject* focus(int touchId = 0) const;
  // Queue input for the next frame (the window does this from its events; tests directly).
  void injectTouch(TouchPhase phase, float x, float y, int id = 0);
  void injectKey(const std::string& keyName, const std::string& phase);

  // --- the loop ---
  // Headless: runs whole frames until the clock has moved by ms.
  void advance(double ms);
  // Runs one frame.
  void step();
  // With a window: runs frames in real time until the app ends.
  void runWindow();
  // Ends the app: the loop stops after this frame.
  void exitApp() { exitRequested_ = true; }
  bool exitRequested() const { return exitRequested_; }
  // A function run once at the start of the next frame (used by services; the loop's thread only).
  void post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
  // Functions run every frame in the network phase, before the timers. Each asks, every time it
  // runs, for the wake-up it needs next (see the top of this file).
  int addPoller(std::function<void()> fn);
  void removePoller(int handle);

  // --- waking the loop (see the top of this file) ---
  // The loop's thread: the next frame, at the frame rate.
  void wantFrame() { wakeAt(now_); }
  // The loop's thread: a frame at `ms` on this clock at the latest.
  void wakeAt(double ms) { wakeAsked_ = std::min(wakeAsked_, ms); }
  // Any thread, at any time while the runtime lives: a frame as soon as the frame rate allows.
  void wake();
  // When the next frame is due on this clock, as things stand: now() or earlier for the next
  // frame at the frame rate, infinity when nothing is due.
  double nextDue() const;

  // --- drawing ---
  // Draws the stage into a PNG of the given window size (the content area letterboxed in it).
  bool screenshot(const std::string& path, int width = 320, int height = 480);
  // Fonts: maps a font name to a font file. The file registered for "" stands in for any
  // name without one of its own, and for a file that does not draw.
  void registerFont(const std::string& name, const std::string& file);
  std::string fontFile(const std::string& name) const;
  // The name's file and those that stand in for it, in the order they are tried: the default
  // font, then the platform's own.
  std::vector<std::string> fontFiles(const std::string& name) const;
  // The font that draws `name` at the size, opened in `cache`: the first of fontFiles that
  // opens and draws (each one that does not is said once on standard error); nullptr when
  // none does.
  TTF_Font* font(ImageCache& cache, const std::string& name, int pixelSize);
  // Moves on whenever a font name is given a file, so that what was made from the old one is
  // made again.
  int fontsGeneration() const { return fontsGeneration_; }
  // Text size in content units.
  Point measureText(const Text& t);
  // The file's own size in pixels (0, 0 when it cannot be read).
  Point imageSize(const std::string& path, BaseDir dir);
  // Image files by key: each file that an image, a sprite or a particle type names gets one
  // key when it joins this runtime, so that drawing finds its picture and its size by the key
  // alone, never by the path.
  int imageKey(const std::string& path, BaseDir dir);
  const std::string& imagePath(int key) const { return images_[static_cast<std::size_t>(key)].path; }
  BaseDir imageDir(int key) const { return images_[static_cast<std::size_t>(key)].dir; }
  Point imageSize(int key);
  // Where the key's path comes among the paths of all keys in name order (particles are drawn
  // in the order of their images' names).
  int imageOrder(int key);
  // Where a resource or documents path lies on disk.
  std::string resolvePath(const std::string& path, BaseDir dir) const;
  // Content units to window pixels (2 or more picks "@2x" images).
  float contentScale() const { return contentScale_; }
  // The display's area that windows may take (without its panels and docks) as it was when the
  // window opened; 0 by 0 when unknown or headless. A window asked larger was fitted into it.
  WindowSize usableArea() const { return usableArea_; }
  // Draw calls the window's last drawn frame made (0 without a window).
  int drawCalls() const;

  // --- services ---
  Audio& audio();
  Files& files();
  System& system();
  Network& network();
  Random& random();

  // Objects removed this frame are kept until its end, so that a pointer taken earlier
  // in the frame stays valid while the frame runs.
  void bury(std::shared_ptr<DisplayObject> obj);

 private:
  // Kept by pointer so that a frame's copy of the list is a list of plain pointers; one removed
  // while a round runs is kept until the round ends, so it outlives its own call.
  struct Hook {
    int id;
    std::unique_ptr<std::function<void()>> fn;
    bool steady = false;  // keeps a window's loop at the frame rate
  };
  friend class Group;
  friend class DisplayObject;
  friend class Sprite;
  // The display tree keeps the list of sprites that each frame moves on.
  void enlistSprite(Sprite& s);
  void unlistSprite(Sprite& s);
  struct TransitionTask;
  struct TimerTask;
  struct FrameTask;
  struct PendingTouch {
    TouchPhase phase;
    float x, y;
    int id;
  };
  void runInput();
  void runTimers();
  void runTransitions();
  void runFrameTasks();
  void runSprites();
  void runHooks(std::vector<Hook>& hooks, bool skipRemoved);
  void removeHook(std::vector<Hook>& hooks, int handle);
  void dispatchTouch(const PendingTouch& t);
  void dispatchKey(const KeyEvent& e);
  void collectHits(DisplayObject& obj, float x, float y, std::vector<DisplayObject*>& out, bool heard);
  void draw();
  void pumpWindowEvents();
  // Takes one window event into the next frame's input; true (and the next frame asked for)
  // when it makes a frame due.
  bool windowEvent(const SDL_Event& e);
  bool takeWindowEvent(const SDL_Event& e);
  // The slots a window's frames run on: one every period from start.
  struct FrameGrid {
    double start, period;
    double slotOf(double t) const;     // the last slot at or before t
    double slotAfter(double t) const;  // the first slot at or after t
  };
  // Sleeps until the next frame is due, but not before the slot of `earliest`, taking the
  // events that come meanwhile.
  void waitForFrame(const FrameGrid& grid, double earliest);
  // The real clock in ms since the start, to the fraction (now() is its whole ms at a frame's start).
  double clockMs() const;
  Point measureTextUncached(const Text& t);

  RuntimeOptions opts_;
  std::shared_ptr<Group> stage_;
  double now_ = 0;
  std::int64_t frame_ = 0;
  std::int64_t realStartMs_ = 0;
  bool exitRequested_ = false;

  std::vector<std::shared_ptr<TransitionTask>> transitions_;
  std::vector<std::shared_ptr<TimerTask>> timers_, timersDue_;
  std::vector<std::shared_ptr<FrameTask>> frameTasks_;
  std::vector<Sprite*> sprites_;
  std::uint64_t timerSerial_ = 0;

  std::vector<std::pair<int, KeyListener>> keyListeners_;
  std::vector<std::pair<int, KeyListener>> keyGrabs_;  // oldest first
  int nextGrab_ = 1;
  std::vector<Hook> frameListeners_, pollers_;
  int steadyListeners_ = 0;
  double presentAt_ = 0;                 // when the frame being run reaches the window
  double wakeAsked_ = kNever;            // the wake-up asked for since this frame began
  std::uint32_t wakeEvent_ = 0;          // the window's event type that wakes its loop (0 headless)
  std::atomic<bool> wakePending_{false};  // one such event is queued already
  std::vector<std::pair<int, std::function<void()>*>> hooksNow_;
  std::vector<std::unique_ptr<std::function<void()>>> retiredHooks_;
  std::vector<Hook>* hooksRunning_ = nullptr;  // the list whose round runs now
  int nextHandle_ = 1;
  std::vector<PendingTouch> pendingTouches_;
  std::vector<KeyEvent> pendingKeys_;
  std::vector<std::function<void()>> posted_;
  std::map<int, Ref<DisplayObject>> focus_;
  std::map<int, Point> touchStart_;
  std::vector<std::shared_ptr<DisplayObject>> graveyard_;

  std::map<std::string, std::string> fonts_;
  std::set<std::string> unusableFonts_;  // font files already said not to draw
  int fontsGeneration_ = 0;
  float contentScale_ = 1;
  WindowSize usableArea_;
  std::unique_ptr<ImageCache> cache_;  // measuring text and image sizes
  // A measured text: its size and box.
  using TextSizeKeys = TextCacheKey<float, float, float>;
  std::map<TextSizeKeys::Key, Point, TextSizeKeys::Less> textSizes_;
  int textSizesGeneration_ = 0;
  struct ImageFile {
    std::string path;
    BaseDir dir;
    std::optional<Point> size;  // once read
    int order = 0;
  };
  std::vector<ImageFile> images_;                                    // by key
  std::map<std::pair<std::string, int>, int, std::less<>> imageKeys_;  // (path, base dir): key
  bool imageOrderStale_ = false;
  struct Window;
  std::unique_ptr<Window> window_;

  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<System> system_;
  std::unique_ptr<Network> network_;
  std::unique_ptr<Random> random_;
};

}  // namespace pf
