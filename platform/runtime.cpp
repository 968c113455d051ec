#include "platform/runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/system.h"
#include "platform/text_layout.h"

namespace pf {

namespace {
constexpr double kEps = 1e-6;
// Where in its slot a frame reaches the window: the work of a frame up to this part of the
// period keeps the frames evenly apart.
constexpr double kPresentPhase = 0.5;
}

double Runtime::FrameGrid::slotOf(double t) const { return start + std::floor((t - start) / period + kEps) * period; }

double Runtime::FrameGrid::slotAfter(double t) const { return start + std::ceil((t - start) / period - kEps) * period; }

struct Runtime::TransitionTask : Task {
  explicit TransitionTask(const Runtime& r) : rt(r) {}
  const Runtime& rt;
  Ref<DisplayObject> target;
  Tween tw;
  double start = 0;
  double pausedAt = 0;
  bool begun = false;
  float from[6] = {};

 protected:
  // Held, it stands where it is; going on, it starts later by as long as it was held.
  void held() override { pausedAt = rt.now_; }
  void released() override { start += rt.now_ - pausedAt; }
};

struct Runtime::TimerTask : Task {
  explicit TimerTask(const Runtime& r) : rt(r) {}
  const Runtime& rt;
  double delay = 0;
  double due = 0;
  double remaining = 0;
  int iterations = 1;
  int count = 0;
  std::uint64_t serial = 0;
  TimerCallback fn;
  std::function<bool()> idle;  // the callback would do nothing now
  bool isIdle() const { return idle && idle(); }

 protected:
  void held() override { remaining = std::max(0.0, due - rt.now_); }
  void released() override { due = rt.now_ + remaining; }
};

struct Runtime::FrameTask : Task {
  std::function<void()> fn;
};

struct Runtime::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<ImageCache> cache;
  std::unique_ptr<Renderer> renderer;
  bool mouseDown = false;
};

namespace {

// Whether the machine has a graphics device to draw with. Without one OpenGL is itself a
// software rasterizer (with a compiler and a thread a core, some 80 MB and a tenth of a second
// to start), and the game's own rasterizer draws its frames sooner and lighter.
bool hasGraphicsDevice() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

std::uint64_t entropyseed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

Runtime::Runtime(RuntimeOptions opts) : opts_(std::move(opts)) {
  stage_ = std::make_shared<Group>();
  stage_->runtime_ = this;
  if (opts_.fps <= 0) opts_.fps = 60;
  realStartMs_ = static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());

  std::string nowindow;  // why no window could be opened
  if (!opts_.headless) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const bool named = driver && *driver;
    if (!named && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
      nowindow = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    } else if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      nowindow = std::string("no display (") + SDL_GetError() + ")";
    } else if (const char* current = SDL_GetCurrentVideoDriver();
               current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0)) {
      // These drivers draw nowhere that a player could see.
      nowindow = std::string("no display (only the ") + current + " video driver is available)";
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (!nowindow.empty()) {
      if (opts_.requireWindow) throw NoWindow(nowindow);
      std::fprintf(stderr, "runtime: %s, running headless\n", nowindow.c_str());
      opts_.headless = true;
    }
  }
  if (TTF_WasInit() == 0) TTF_Init();
  if (!opts_.headless) {
    // A window larger than the screen's free area would open with its edges off the screen:
    // it opens at the largest size of its shape that fits, centred in that area.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (SDL_Rect area; SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
      usableArea_ = {area.w, area.h};
      const WindowSize asked{opts_.windowWidth, opts_.windowHeight};
      if (const WindowSize fitted = fitwindow(asked, usableArea_); fitted != asked) {
        opts_.windowWidth = fitted.width;
        opts_.windowHeight = fitted.height;
        x = area.x + (area.w - fitted.width) / 2;
        y = area.y + (area.h - fitted.height) / 2;
      }
    }
    window_ = std::make_unique<Window>();
    window_->window = SDL_CreateWindow("Pirrowen 2", x, y, opts_.windowWidth, opts_.windowHeight,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    std::unique_ptr<Backend> backend;
    if (window_->window) {
      // SDL's renderer where a graphics device draws or one was asked for by SDL_RENDER_DRIVER;
      // otherwise the game's own rasterizer on the window's surface.
      const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
      const bool sdlAsked = asked && *asked;
      if (!sdlAsked && !hasGraphicsDevice()) backend = windowRaster(window_->window, opts_.antialias);
      if (!backend) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, opts_.antialias ? "linear" : "nearest");
        window_->sdl = SDL_CreateRenderer(window_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Without a GPU renderer the game's own draws faster than SDL's software one.
        if (!window_->sdl && !sdlAsked) backend = windowRaster(window_->window, opts_.antialias);
        if (!backend && !window_->sdl) window_->sdl = SDL_CreateRenderer(window_->window, -1, SDL_RENDERER_SOFTWARE);
        if (!backend) backend = sdlBackend(window_->sdl);
      }
    }
    if (!window_->window || !backend) {
      nowindow = std::string("cannot open a window (") + SDL_GetError() + ")";
      if (window_->sdl) SDL_DestroyRenderer(window_->sdl);
      if (window_->window) SDL_DestroyWindow(window_->window);
      window_.reset();
      if (opts_.requireWindow) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw NoWindow(nowindow);
      }
      std::fprintf(stderr, "runtime: %s, running headless\n", nowindow.c_str());
      opts_.headless = true;
    } else {
      wakeEvent_ = SDL_RegisterEvents(1);
      if (wakeEvent_ == static_cast<std::uint32_t>(-1)) wakeEvent_ = 0;
      window_->cache = std::make_unique<ImageCache>();
      window_->renderer = std::make_unique<Renderer>(*this, std::move(backend), *window_->cache);
      int w = 0, h = 0;
      window_->renderer->backend().outputSize(w, h);
      contentScale_ = Letterbox::fit(w, h).scale;
    }
  }

  // Only a game that runs makes its documents folder.
  if (opts_.documentsDir.empty()) opts_.documentsDir = defaultDocumentsDir();
  std::error_code ec;
  std::filesystem::create_directories(opts_.documentsDir, ec);
  files_ = std::make_unique<Files>(opts_.resourceDir, opts_.documentsDir);
  system_ = std::make_unique<System>(*this);
  random_ = std::make_unique<Random>(opts_.seed ? *opts_.seed : entropyseed());
  network_ = makeNetwork(*this);
  audio_ = makeAudio(*this);
}

WindowSize fitwindow(WindowSize asked, WindowSize area) {
  if (asked.width <= area.width && asked.height <= area.height) return asked;
  // The side that overflows the most sets the scale; 64-bit products, as sides go to 16384.
  const long long w = asked.width, h = asked.height;
  WindowSize fitted;
  if (area.width * h <= area.height * w) {
    fitted = {area.width, static_cast<int>(area.width * h / w)};
  } else {
    fitted = {static_cast<int>(area.height * w / h), area.height};
  }
  fitted.width = std::max(fitted.width, 1);
  fitted.height = std::max(fitted.height, 1);
  return fitted;
}

Runtime::~Runtime() {
  // Services may hold callbacks into the game; drop them before the tree.
  audio_.reset();
  network_.reset();
  transitions_.clear();
  timers_.clear();
  frameTasks_.clear();
  keyListeners_.clear();
  keyGrabs_.clear();
  frameListeners_.clear();
  pollers_.clear();
  posted_.clear();
  focus_.clear();
  stage_->markRemoved();
  stage_.reset();
  graveyard_.clear();
  if (window_) {
    window_->renderer.reset();
    window_->cache.reset();
    if (window_->sdl) SDL_DestroyRenderer(window_->sdl);
    if (window_->window) SDL_DestroyWindow(window_->window);
    window_.reset();
  }
  cache_.reset();
}

void Runtime::setFps(int fps) {
  if (fps > 0) opts_.fps = fps;
}

std::int64_t Runtime::wallSeconds() const {
  if (opts_.headless) return opts_.wallClockStart + static_cast<std::int64_t>(std::floor(now_ / 1000.0));
  return static_cast<std::int64_t>(std::time(nullptr));
}

// ---------------------------------------------------------------- transitions

TaskRef Runtime::transitionTo(DisplayObject& obj, Tween tw) {
  auto t = std::make_shared<TransitionTask>(*this);
  t->target = Ref<DisplayObject>(obj);
  t->tw = std::move(tw);
  t->start = now_;
  if (obj.removed()) t->cancelled = true;
  transitions_.push_back(t);
  return TaskRef(t);
}

void Runtime::pauseTransition(const TaskRef& ref) { ref.pause(); }

void Runtime::resumeTransition(const TaskRef& ref) { ref.resume(); }

void Runtime::cancelTransitions(DisplayObject& obj) {
  for (auto& t : transitions_)
    if (t->target.get() == &obj) t->cancelled = true;
}

std::size_t Runtime::runningTransitions() const {
  return static_cast<std::size_t>(std::count_if(transitions_.begin(), transitions_.end(), [](auto& t) { return t->alive(); }));
}

void Runtime::runTransitions() {
  // Transitions started during this phase begin with the next frame: they join the end of the
  // list, past this round. Nothing leaves the list before the round ends, so each one is held
  // while its completion runs (the list may move its handles as it grows; the tasks stay put).
  const std::size_t round = transitions_.size();
  for (std::size_t k = 0; k < round; ++k) {
    TransitionTask* t = transitions_[k].get();
    if (!t->alive() || t->paused) continue;
    DisplayObject* o = t->target.get();
    if (!o) {
      t->cancelled = true;
      continue;
    }
    double t0 = t->start + t->tw.delay;
    if (now_ + kEps < t0) continue;
    const std::optional<float>* to[6] = {&t->tw.x, &t->tw.y, &t->tw.xScale, &t->tw.yScale, &t->tw.rotation, &t->tw.alpha};
    Marked<float>* prop[6] = {&o->x, &o->y, &o->xScale, &o->yScale, &o->rotation, &o->alpha};
    if (!t->begun) {
      for (int i = 0; i < 6; ++i) t->from[i] = *prop[i];
      t->begun = true;
    }
    double frac = t->tw.time <= 0 ? 1.0 : std::min(1.0, (now_ - t0) / t->tw.time + kEps);
    if (frac >= 1.0 - 1e-9) frac = 1.0;
    double e = ease(t->tw.easing, frac);
    for (int i = 0; i < 6; ++i) {
      if (!to[i]->has_value()) continue;
      *prop[i] = static_cast<float>(t->from[i] + (**to[i] - t->from[i]) * e);
    }
    if (frac >= 1.0) {
      t->finished = true;
      if (t->tw.onComplete) {
        auto fn = std::move(t->tw.onComplete);
        fn();
      }
    }
  }
  std::erase_if(transitions_, [](auto& t) { return !t->alive(); });
}

// ---------------------------------------------------------------- timers

TaskRef Runtime::performWithDelay(double delayMs, TimerCallback fn, int iterations) {
  auto t = std::make_shared<TimerTask>(*this);
  t->delay = std::max(0.0, delayMs);
  t->due = now_ + t->delay;
  t->iterations = iterations;
  t->serial = ++timerSerial_;
  t->fn = std::move(fn);
  timers_.push_back(t);
  return TaskRef(t);
}

void Runtime::idleWhile(const TaskRef& ref, std::function<bool()> idle) {
  if (auto s = std::static_pointer_cast<TimerTask>(ref.lock())) s->idle = std::move(idle);
}

double Runtime::pauseTimer(const TaskRef& ref) {
  auto s = std::static_pointer_cast<TimerTask>(ref.lock());
  if (!s || !s->alive() || s->paused) return 0;
  s->pause();
  return s->remaining;
}

double Runtime::resumeTimer(const TaskRef& ref) {
  auto s = std::static_pointer_cast<TimerTask>(ref.lock());
  if (!s || !s->alive() || !s->paused) return 0;
  s->resume();
  return s->remaining;
}

std::size_t Runtime::runningTimers() const {
  return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return t->alive(); }));
}

void Runtime::runTimers() {
  std::vector<std::shared_ptr<TimerTask>> due;
  due.swap(timersDue_);
  for (auto& t : timers_)
    if (t->alive() && !t->paused && t->due <= now_ + kEps) due.push_back(t);
  // Serials are unique, so this order is total (and a plain sort needs no buffer).
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
    if (a->due != b->due) return a->due < b->due;
    return a->serial < b->serial;
  });
  for (auto& t : due) {
    // An earlier callback of this frame may have cancelled or paused it.
    if (!t->alive() || t->paused) continue;
    if (t->iterations <= 0 && t->delay > 0 && t->isIdle()) {
      // Its firings since the loop last ran did nothing, nor would this one: on to its next beat
      // after now, counted as fired.
      const double passed = std::floor((now_ + kEps - t->due) / t->delay) + 1;
      t->due += passed * t->delay;
      t->count += static_cast<int>(passed);
      continue;
    }
    t->count++;
    if (t->iterations > 0 && t->count >= t->iterations) {
      t->finished = true;
    } else {
      t->due += t->delay;
    }
    TimerEvent ev{t->count, TaskRef(t)};
    if (t->finished) {
      auto fn = std::move(t->fn);
      if (fn) fn(ev);
    } else if (t->fn) {
      // The callback may cancel its own timer; `due` keeps the timer, and with it the
      // callback, alive until the round ends.
      t->fn(ev);
    }
  }
  due.clear();
  due.swap(timersDue_);
  std::erase_if(timers_, [](auto& t) { return !t->alive(); });
}

// ---------------------------------------------------------------- frame tasks

TaskRef Runtime::everyFrame(std::function<void()> fn) {
  auto t = std::make_shared<FrameTask>();
  t->fn = std::move(fn);
  frameTasks_.push_back(t);
  return TaskRef(t);
}

std::size_t Runtime::runningFrameTasks() const {
  return static_cast<std::size_t>(std::count_if(frameTasks_.begin(), frameTasks_.end(), [](auto& t) { return t->alive(); }));
}

void Runtime::runFrameTasks() {
  // As with the transitions: one started in this round waits for the next frame, and none
  // leaves the list before the round ends, so each one is held while it runs.
  const std::size_t round = frameTasks_.size();
  for (std::size_t k = 0; k < round; ++k) {
    FrameTask* t = frameTasks_[k].get();
    if (t->alive() && !t->paused) t->fn();
  }
  std::erase_if(frameTasks_, [](auto& t) { return !t->alive(); });
}

// ---------------------------------------------------------------- input

int Runtime::addKeyListener(KeyListener fn) {
  int h = nextHandle_++;
  keyListeners_.emplace_back(h, std::move(fn));
  return h;
}

void Runtime::removeKeyListener(int handle) {
  std::erase_if(keyListeners_, [&](auto& p) { return p.first == handle; });
}

int Runtime::addFrameListener(std::function<void()> fn, FramePace pace) {
  int h = nextHandle_++;
  const bool steady = pace == FramePace::Steady;
  frameListeners_.push_back({h, std::make_unique<std::function<void()>>(std::move(fn)), steady});
  if (steady) ++steadyListeners_;
  return h;
}

void Runtime::removeFrameListener(int handle) { removeHook(frameListeners_, handle); }

int Runtime::addPoller(std::function<void()> fn) {
  int h = nextHandle_++;
  pollers_.push_back({h, std::make_unique<std::function<void()>>(std::move(fn))});
  return h;
}

void Runtime::removePoller(int handle) { removeHook(pollers_, handle); }

void Runtime::removeHook(std::vector<Hook>& hooks, int handle) {
  for (auto it = hooks.begin(); it != hooks.end();) {
    if (it->id != handle) {
      ++it;
      continue;
    }
    if (it->steady) --steadyListeners_;
    if (&hooks == hooksRunning_) retiredHooks_.push_back(std::move(it->fn));
    it = hooks.erase(it);
  }
}

void Runtime::setFocus(DisplayObject* obj, int touchId) {
  if (obj && !obj->removed()) {
    focus_[touchId] = Ref<DisplayObject>(obj);
  } else {
    focus_.erase(touchId);
  }
}

DisplayObject* Runtime::focus(int touchId) const {
  auto it = focus_.find(touchId);
  return it == focus_.end() ? nullptr : it->second.get();
}

void Runtime::injectTouch(TouchPhase phase, float x, float y, int id) { pendingTouches_.push_back({phase, x, y, id}); }

void Runtime::injectKey(const std::string& keyName, const std::string& phase) {
  pendingKeys_.push_back({keyName, phase});
}

void Runtime::collectHits(DisplayObject& obj, float x, float y, std::vector<DisplayObject*>& out, bool heard) {
  bool shown = obj.isVisible && obj.alpha > 0;
  // A leaf that neither it nor anything above it listens to would only be passed over by the
  // dispatch: its box (a text's means measuring it) is not worth working out.
  heard = heard || static_cast<bool>(obj.touch);
  if (obj.isGroup()) {
    if (!shown) return;
    auto& kids = static_cast<Group&>(obj).children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(**it, x, y, out, heard);
    return;
  }
  if (heard && (shown || obj.isHitTestable) && obj.hits(x, y)) out.push_back(&obj);
}

void Runtime::dispatchTouch(const PendingTouch& pt) {
  TouchEvent ev;
  ev.phase = pt.phase;
  ev.x = pt.x;
  ev.y = pt.y;
  ev.id = pt.id;
  if (pt.phase == TouchPhase::Began) touchStart_[pt.id] = {pt.x, pt.y};
  Point st = touchStart_.count(pt.id) ? touchStart_[pt.id] : Point{pt.x, pt.y};
  ev.xStart = st.x;
  ev.yStart = st.y;
  bool ending = pt.phase == TouchPhase::Ended || pt.phase == TouchPhase::Cancelled;

  auto call = [&](DisplayObject* o) {
    if (!o || o->removed() || !o->touch) return false;
    ev.target = o;
    auto fn = o->touch;  // the listener may replace itself
    return fn(ev);
  };

  if (DisplayObject* f = focus(pt.id)) {
    call(f);
    if (ending) {
      focus_.erase(pt.id);
      touchStart_.erase(pt.id);
    }
    return;
  }
  std::vector<DisplayObject*> hits;
  collectHits(*stage_, pt.x, pt.y, hits, false);
  std::vector<DisplayObject*> visited;
  bool handled = false;
  for (DisplayObject* leaf : hits) {
    for (DisplayObject* o = leaf; o && !handled; o = o->parent()) {
      if (std::find(visited.begin(), visited.end(), o) != visited.end()) continue;
      visited.push_back(o);
      handled = call(o);
      // A listener that took the focus owns the rest of the touch.
      if (focus(pt.id)) handled = true;
    }
    if (handled) break;
  }
  if (!handled && std::find(visited.begin(), visited.end(), stage_.get()) == visited.end()) call(stage_.get());
  if (ending) touchStart_.erase(pt.id);
}

int Runtime::grabKeys(KeyListener fn) {
  const int handle = nextGrab_++;
  keyGrabs_.emplace_back(handle, std::move(fn));
  return handle;
}

void Runtime::releaseKeys(int handle) {
  std::erase_if(keyGrabs_, [handle](const auto& g) { return g.first == handle; });
}

void Runtime::dispatchKey(const KeyEvent& e) {
  if (!keyGrabs_.empty()) {
    auto grab = keyGrabs_.back().second;  // the grab may release itself
    grab(e);
    return;
  }
  bool handled = false;
  auto snapshot = keyListeners_;
  for (auto& [h, fn] : snapshot) {
    // A listener removed by an earlier one in this round no longer hears the event.
    bool still = std::any_of(keyListeners_.begin(), keyListeners_.end(), [h = h](auto& p) { return p.first == h; });
    if (!still) continue;
    if (fn(e)) handled = true;
  }
  // The platform's own action: the back key ends the app.
  if (!handled && e.keyName == "back" && e.phase == "up") exitApp();
}

void Runtime::runInput() {
  auto touches = std::move(pendingTouches_);
  pendingTouches_.clear();
  auto keys = std::move(pendingKeys_);
  pendingKeys_.clear();
  for (auto& t : touches) dispatchTouch(t);
  for (auto& k : keys) dispatchKey(k);
}

// ---------------------------------------------------------------- the loop

void Runtime::enlistSprite(Sprite& s) {
  if (s.live_ != Sprite::kNotLive) return;
  s.live_ = sprites_.size();
  sprites_.push_back(&s);
}

void Runtime::unlistSprite(Sprite& s) {
  if (s.live_ == Sprite::kNotLive) return;
  Sprite* last = sprites_.back();
  sprites_[s.live_] = last;
  last->live_ = s.live_;
  sprites_.pop_back();
  s.live_ = Sprite::kNotLive;
}

void Runtime::runSprites() {
  // Each sprite's frame depends only on its own clock, so the list's order does not matter.
  for (Sprite* s : sprites_) s->update(now_);
}

void Runtime::step() {
  ++frame_;
  if (opts_.headless) {
    now_ += 1000.0 / opts_.fps;
  } else {
    now_ = std::floor(clockMs());
  }
  // What was asked for before this frame is had by it; what this frame's work asks for is
  // gathered anew.
  wakeAsked_ = kNever;
  if (!posted_.empty()) {
    auto posted = std::move(posted_);
    posted_.clear();
    for (auto& fn : posted) fn();
  }
  runInput();
  runHooks(pollers_, false);
  runTimers();
  runTransitions();
  runSprites();
  runHooks(frameListeners_, true);
  runFrameTasks();
  if (!opts_.headless) draw();
  graveyard_.clear();
}

void Runtime::runHooks(std::vector<Hook>& hooks, bool skipRemoved) {
  // This round's list: one added now waits for the next frame; with skipRemoved, one removed
  // by an earlier one in this round is not called.
  std::vector<std::pair<int, std::function<void()>*>> round;
  round.swap(hooksNow_);
  round.clear();
  for (const Hook& hook : hooks) round.emplace_back(hook.id, hook.fn.get());
  struct Running {
    Runtime& rt;
    std::vector<Hook>* before;
    Running(Runtime& r, std::vector<Hook>& hooks) : rt(r), before(r.hooksRunning_) { rt.hooksRunning_ = &hooks; }
    ~Running() {
      rt.hooksRunning_ = before;
      if (!rt.retiredHooks_.empty()) {
        auto gone = std::move(rt.retiredHooks_);
        rt.retiredHooks_.clear();
      }
    }
  };
  {
    Running running(*this, hooks);
    for (auto [id, fn] : round) {
      bool still = !skipRemoved || std::any_of(hooks.begin(), hooks.end(), [id = id](auto& p) { return p.id == id; });
      if (still) (*fn)();
    }
  }
  round.clear();
  if (round.capacity() > hooksNow_.capacity()) round.swap(hooksNow_);
}

void Runtime::advance(double ms) {
  double target = now_ + ms;
  double frameMs = 1000.0 / opts_.fps;
  while (now_ + frameMs <= target + kEps && !exitRequested_) step();
}

void Runtime::bury(std::shared_ptr<DisplayObject> obj) { graveyard_.push_back(std::move(obj)); }

void Runtime::draw() {
  if (!window_) return;
  int w = 0, h = 0;
  Renderer& r = *window_->renderer;
  r.backend().outputSize(w, h);
  Letterbox box = Letterbox::fit(w, h);
  contentScale_ = box.scale;
  // A frame the same as the one on screen is not drawn again.
  if (!r.draw(*stage_, box)) return;
  // Frames reach the window on a steady beat, a fixed time after their slot, so that one whose
  // work took longer than the one before (up to that time) does not come later than its slot
  // says; a backend that waits for the display when it presents keeps its own beat.
  if (!r.backend().presentsInStep()) {
    const double wait = presentAt_ - clockMs();
    if (wait >= 1) SDL_Delay(static_cast<Uint32>(wait));
  }
  r.backend().present(r.redrawn());
}

int Runtime::drawCalls() const { return window_ ? window_->renderer->drawCalls() : 0; }

void Runtime::pumpWindowEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) windowEvent(e);
}

bool Runtime::windowEvent(const SDL_Event& e) {
  const bool due = takeWindowEvent(e);
  if (due) wantFrame();
  return due;
}

bool Runtime::takeWindowEvent(const SDL_Event& e) {
  auto touch = [this](TouchPhase phase, int px, int py) {
    int ww = 1, wh = 1, rw = 1, rh = 1;
    SDL_GetWindowSize(window_->window, &ww, &wh);
    window_->renderer->backend().outputSize(rw, rh);
    Letterbox box = Letterbox::fit(rw, rh);
    float sx = static_cast<float>(rw) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(rh) / static_cast<float>(std::max(1, wh));
    Point p = box.toContent(static_cast<float>(px) * sx, static_cast<float>(py) * sy);
    injectTouch(phase, p.x, p.y);
    return true;
  };
  if (wakeEvent_ != 0 && e.type == wakeEvent_) {
    // Cleared before the frame runs, so that a result handed over during it wakes the loop again.
    wakePending_ = false;
    return true;
  }
  switch (e.type) {
    case SDL_QUIT: exitApp(); return true;
    case SDL_WINDOWEVENT:
      // What was on screen may be gone: the next frame draws whether or not it changed.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED) {
        window_->renderer->invalidate();
        return true;
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      window_->mouseDown = true;
      return touch(TouchPhase::Began, e.button.x, e.button.y);
    case SDL_MOUSEMOTION:
      // A pointer that moves over the window with no button down is nothing to the game.
      return window_->mouseDown && touch(TouchPhase::Moved, e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !window_->mouseDown) return false;
      window_->mouseDown = false;
      return touch(TouchPhase::Ended, e.button.x, e.button.y);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return false;
      const std::string phase = e.type == SDL_KEYDOWN ? "down" : "up";
      const SDL_Keycode k = e.key.keysym.sym;
      const bool back = k == SDLK_ESCAPE || k == SDLK_AC_BACK || k == SDLK_BACKSPACE;
      const bool menu = k == SDLK_MENU || k == SDLK_F1 || k == SDLK_m;
      if (back) injectKey("back", phase);
      if (menu) injectKey("menu", phase);
      return back || menu;
    }
    default: return false;
  }
}

void Runtime::wake() {
  if (wakeEvent_ == 0 || wakePending_.exchange(true)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  if (SDL_PushEvent(&e) != 1) wakePending_ = false;  // a full queue: the next call tries again
}

double Runtime::nextDue() const {
  if (exitRequested_ || !posted_.empty() || !pendingTouches_.empty() || !pendingKeys_.empty() || steadyListeners_ > 0)
    return now_;
  double due = wakeAsked_;
  for (const auto& t : transitions_) {
    if (!t->alive() || t->paused) continue;
    // Running (or about to begin): every frame; waiting out its delay: when it begins.
    due = std::min(due, std::max(now_, t->start + t->tw.delay));
    if (due <= now_) return now_;
  }
  for (const auto& t : timers_)
    if (t->alive() && !t->paused && !t->isIdle()) due = std::min(due, t->due);
  // A frame task that runs asks for every frame.
  for (const auto& t : frameTasks_)
    if (t->alive() && !t->paused) return now_;
  for (const Sprite* s : sprites_) {
    const SpriteSequence* seq = s->playing_ ? s->current() : nullptr;
    if (!seq || seq->count <= 1) continue;
    if (s->needStart_) return now_;
    // Its next frame, counted as its update counts them.
    const double perFrame = std::max(1.0, seq->time / seq->count);
    const double step = std::floor((now_ - s->startMs_) / perFrame);
    due = std::min(due, s->startMs_ + (step + 1) * perFrame);
  }
  return due;
}

double Runtime::clockMs() const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<double>(ns.count()) / 1e6 - static_cast<double>(realStartMs_);
}

void Runtime::waitForFrame(const FrameGrid& grid, double earliest) {
  for (;;) {
    // The first slot at or after the time due; and a frame's now() is the whole ms of the clock
    // at its start, so not before the whole ms at or after that time.
    const double due = nextDue();
    const double at = due == kNever ? kNever : std::max(grid.slotAfter(std::max(earliest, due)), std::ceil(due - kEps));
    const double left = at - clockMs();
    if (left <= 0) return;
    SDL_Event e;
    const int timeout = at == kNever ? -1 : static_cast<int>(std::ceil(left));
    // Nothing came and nothing made anything due (or waiting failed): the time has come.
    if (SDL_WaitEventTimeout(&e, timeout) == 0) return;
    windowEvent(e);
  }
}

void Runtime::runWindow() {
  if (!window_) return;
  // Frames run on the slots of one grid at the frame rate, from the first frame on, as they
  // did when the loop ran every slot: a slot with nothing due is passed over, and a timer
  // fires on the slot it always fired on.
  const FrameGrid grid{clockMs(), 1000.0 / opts_.fps};
  double earliest = grid.start;
  wantFrame();  // the first frame shows the stage
  while (!exitRequested_) {
    waitForFrame(grid, earliest);
    const double slot = grid.slotOf(clockMs());  // this frame's slot (or the one it overran into)
    earliest = slot + grid.period;
    presentAt_ = slot + grid.period * kPresentPhase;
    pumpWindowEvents();
    step();
  }
}

// ---------------------------------------------------------------- drawing helpers

bool Runtime::screenshot(const std::string& path, int width, int height) {
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surf) return false;
  std::unique_ptr<Backend> backend = surfaceRaster(surf, opts_.antialias);
  if (!backend) {
    SDL_FreeSurface(surf);
    return false;
  }
  bool ok = false;
  {
    ImageCache cache;
    Renderer r(*this, std::move(backend), cache);
    float keep = contentScale_;
    r.draw(*stage_, Letterbox::fit(width, height));
    contentScale_ = keep;
    ok = IMG_SavePNG(surf, path.c_str()) == 0;
  }
  SDL_FreeSurface(surf);
  return ok;
}

void Runtime::registerFont(const std::string& name, const std::string& file) {
  fonts_[name] = file;
  ++fontsGeneration_;
}

std::vector<std::string> Runtime::fontFiles(const std::string& name) const {
  std::vector<std::string> files;
  auto it = fonts_.find(name);
  if (it != fonts_.end()) files.push_back(it->second);
  auto def = fonts_.find("");
  if (def != fonts_.end() && (files.empty() || files.front() != def->second)) files.push_back(def->second);
  static const char* platformFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::filesystem::exists(platformFont)) files.emplace_back(platformFont);
  return files;
}

std::string Runtime::fontFile(const std::string& name) const {
  std::vector<std::string> files = fontFiles(name);
  return files.empty() ? "" : files.front();
}

TTF_Font* Runtime::font(ImageCache& cache, const std::string& name, int pixelSize) {
  const std::vector<std::string> files = fontFiles(name);
  TTF_Font* found = nullptr;
  std::size_t tried = 0;
  while (tried < files.size() && !found) found = cache.font(files[tried++], pixelSize);
  // Each file that does not draw is said once, with the one drawn instead.
  const std::string instead = found ? "drawn in " + files[tried - 1] : "drawn with nothing";
  for (std::size_t i = 0; i < tried - (found ? 1 : 0); ++i)
    if (unusableFonts_.insert(files[i]).second)
      std::fprintf(stderr, "font: cannot use %s (%s); its texts are %s\n", files[i].c_str(),
                   cache.fontFailure(files[i], pixelSize).c_str(), instead.c_str());
  return found;
}

Point Runtime::measureText(const Text& t) {
  // Drawing asks every text for its box each frame: measure each text once (and look it up
  // without making a key).
  if (textSizesGeneration_ != fontsGeneration_) {
    textSizes_.clear();
    textSizesGeneration_ = fontsGeneration_;
  }
  const TextSizeKeys::View view{t.font.get(), {t.size, t.boxWidth, t.boxHeight}, t.text.get()};
  auto it = textSizes_.find(view);
  if (it != textSizes_.end()) return it->second;
  if (textSizes_.size() > 4000) textSizes_.clear();  // clock texts change every second
  Point size = measureTextUncached(t);
  textSizes_.emplace(TextSizeKeys::Key{t.font, view.numbers, t.text}, size);
  return size;
}

Point Runtime::measureTextUncached(const Text& t) {
  if (!cache_) cache_ = std::make_unique<ImageCache>();
  int px = std::max(1, static_cast<int>(std::lround(t.size)));
  TTF_Font* f = font(*cache_, t.font, px);
  if (!f) {
    // No font at all: a rough guess keeps layout going.
    float w = 0.55f * t.size * static_cast<float>(t.text->size());
    if (t.boxWidth > 0) {
      int lines = static_cast<int>(std::ceil(w / std::max(1.0f, t.boxWidth.get())));
      return {t.boxWidth, t.size * 1.2f * static_cast<float>(std::max(1, lines))};
    }
    return {w, t.size * 1.2f};
  }
  if (t.text->empty()) return {t.boxWidth > 0 ? t.boxWidth.get() : 0, static_cast<float>(TTF_FontHeight(f))};
  // Laid out as drawing lays it out, at the content size.
  const TextFrame frame{.wrap = static_cast<int>(std::max(0.0f, t.boxWidth.get())),
                        .wrapped = t.boxWidth > 0,
                        .align = t.align,
                        .boxHeight = t.boxHeight > 0 ? static_cast<int>(std::lround(t.boxHeight)) : 0};
  const TextExtent e = measureLaidOut(f, t.text.get(), frame);
  return {t.boxWidth > 0 ? t.boxWidth : static_cast<float>(e.w), static_cast<float>(e.h)};
}

Point Runtime::imageSize(const std::string& path, BaseDir dir) { return imageSize(imageKey(path, dir)); }

int Runtime::imageKey(const std::string& path, BaseDir dir) {
  auto [it, added] = imageKeys_.try_emplace({path, dir == BaseDir::Resource ? 0 : 1}, static_cast<int>(images_.size()));
  if (added) {
    images_.push_back({path, dir, std::nullopt, 0});
    imageOrderStale_ = true;
  }
  return it->second;
}

Point Runtime::imageSize(int key) {
  // Drawing asks for the size of every image without one of its own each frame.
  ImageFile& file = images_[static_cast<std::size_t>(key)];
  if (file.size) return *file.size;
  // With a window the decoded file waits in the window's cache for its upload; headless
  // only its size is kept.
  ImageCache& cache = window_ ? *window_->cache : *(cache_ ? cache_ : (cache_ = std::make_unique<ImageCache>()));
  const std::string full = resolvePath(file.path, file.dir);
  file.size = cache.size(full).value_or(Point{0, 0});
  if (!window_) cache.release(full);
  return *file.size;
}

int Runtime::imageOrder(int key) {
  if (imageOrderStale_) {
    int n = 0;
    for (const auto& [name, k] : imageKeys_) images_[static_cast<std::size_t>(k)].order = n++;
    imageOrderStale_ = false;
  }
  return images_[static_cast<std::size_t>(key)].order;
}

std::string Runtime::resolvePath(const std::string& path, BaseDir dir) const {
  const std::string& base = dir == BaseDir::Resource ? opts_.resourceDir : opts_.documentsDir;
  if (base.empty()) return path;
  return base + "/" + path;
}

// ---------------------------------------------------------------- services

Audio& Runtime::audio() { return *audio_; }
Files& Runtime::files() { return *files_; }
System& Runtime::system() { return *system_; }
Network& Runtime::network() { return *network_; }
Random& Runtime::random() { return *random_; }

}  // namespace pf
