// Running work that can be cancelled, paused and resumed: transitions, timers and frame tasks.
// Owners hold weak handles; working through a stale handle does nothing.
#pragma once

#include <memory>

namespace pf {

// Shared state of one transition, timer or frame task. The runtime holds the strong reference
// while the work runs; handles hold weak ones.
class Task {
 public:
  virtual ~Task() = default;
  bool cancelled = false;
  bool finished = false;
  bool paused = false;
  bool alive() const { return !cancelled && !finished; }
  // Holds running work where it stands, and lets it go on from there: a timer keeps the time
  // it had left, a transition the point it had reached. Work that has ended, or is already
  // held (or already going), is left as it is.
  void pause() {
    if (!alive() || paused) return;
    paused = true;
    held();
  }
  void resume() {
    if (!alive() || !paused) return;
    paused = false;
    released();
  }

 protected:
  // What each kind of work notes when it is held and when it goes on (its clock).
  virtual void held() {}
  virtual void released() {}
};

class TaskRef {
 public:
  TaskRef() = default;
  template <class T>
  explicit TaskRef(const std::shared_ptr<T>& t) : task_(t), raw_(t.get()) {}
  explicit TaskRef(std::weak_ptr<Task> t) : task_(std::move(t)) { raw_ = task_.lock().get(); }
  // True while the work is running or paused (not finished, not cancelled).
  bool active() const {
    const Task* t = peek();
    return t && t->alive();
  }
  explicit operator bool() const { return active(); }
  // True while the work is held by a pause.
  bool paused() const { return active() && peek()->paused; }
  // Stops the work; its completion never runs. Safe from any callback, also its own.
  void cancel() const {
    if (Task* t = peek()) t->cancelled = true;
  }
  void pause() const {
    if (Task* t = peek()) t->pause();
  }
  void resume() const {
    if (Task* t = peek()) t->resume();
  }
  void reset() {
    task_.reset();
    raw_ = nullptr;
  }
  bool same(const TaskRef& o) const { return !task_.owner_before(o.task_) && !o.task_.owner_before(task_); }
  std::shared_ptr<Task> lock() const { return task_.lock(); }

 private:
  // The work while anyone still holds it (transitions and timers run on the game's thread
  // alone), looked at without making a strong reference.
  Task* peek() const { return raw_ && !task_.expired() ? raw_ : nullptr; }
  std::weak_ptr<Task> task_;
  Task* raw_ = nullptr;
};

}  // namespace pf
