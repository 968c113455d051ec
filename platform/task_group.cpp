#include "platform/task_group.h"

#include <algorithm>

#include "platform/display.h"

namespace pf {

namespace {
// Below this many handles a group drops none; above it, it drops its ended work whenever the
// list has doubled since the last time, so that adding stays cheap however much is running.
constexpr std::size_t kRoom = 64;

template <class T, class Ended>
void pushpruned(std::vector<T>& list, std::size_t& room, T item, Ended ended) {
  if (list.size() >= room) {
    std::erase_if(list, ended);
    room = std::max(kRoom, 2 * list.size());
  }
  list.push_back(std::move(item));
}
}  // namespace

// What a group and the groups made inside it share: the handles, and weak links to the
// inner groups (an inner group that goes drops out of its parent by itself).
class TaskScope {
 public:
  std::vector<TaskRef> tasks;
  std::vector<std::weak_ptr<TaskScope>> inner;
  std::size_t taskRoom = kRoom, innerRoom = kRoom;

  // Runs f on every handle of this scope and of the scopes inside it.
  template <class F>
  void each(F&& f) {
    for (const TaskRef& t : tasks) f(t);
    for (const auto& w : inner)
      if (auto s = w.lock()) s->each(f);
  }
  void cancel() {
    each([](const TaskRef& t) { t.cancel(); });
    clear();
  }
  void clear() {
    tasks.clear();
    taskRoom = kRoom;
    for (const auto& w : inner)
      if (auto s = w.lock()) s->clear();
  }
  std::size_t active() const {
    std::size_t n = 0;
    for (const TaskRef& t : tasks) n += t.active() ? 1 : 0;
    for (const auto& w : inner)
      if (auto s = w.lock()) n += s->active();
    return n;
  }
};

TaskGroup::TaskGroup() : scope_(std::make_shared<TaskScope>()) {}

TaskGroup::TaskGroup(TaskGroup& parent) : TaskGroup() {
  TaskScope& p = *parent.scope_;
  pushpruned(p.inner, p.innerRoom, std::weak_ptr<TaskScope>(scope_), [](const auto& w) { return w.expired(); });
}

TaskGroup::~TaskGroup() { scope_->cancel(); }

TaskRef TaskGroup::add(const TaskRef& t) {
  TaskScope& s = *scope_;
  pushpruned(s.tasks, s.taskRoom, t, [](const TaskRef& r) { return !r.active(); });
  return t;
}

void TaskGroup::cancelAll() { scope_->cancel(); }

void TaskGroup::pause() {
  scope_->each([](const TaskRef& t) { t.pause(); });
}

void TaskGroup::resume() {
  scope_->each([](const TaskRef& t) { t.resume(); });
}

void TaskGroup::bind(DisplayObject& obj) {
  if (obj.removed()) {
    scope_->cancel();
    return;
  }
  std::erase_if(obj.boundGroups_, [](const auto& w) { return w.expired(); });
  obj.boundGroups_.push_back(scope_);
}

std::size_t TaskGroup::activeCount() const { return scope_->active(); }

std::size_t TaskGroup::size() const { return scope_->tasks.size(); }

void TaskGroup::boundRemoved(std::vector<std::weak_ptr<TaskScope>>& bound) {
  auto groups = std::move(bound);
  bound.clear();
  for (const auto& w : groups)
    if (auto s = w.lock()) s->cancel();
}

}  // namespace pf
