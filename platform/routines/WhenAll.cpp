/*
 * Starts each task as its own routine and polls the handles until none is running, so a stopped
 * task counts as ended too.
 */
#include "platform/routines/WhenAll.h"

#include <algorithm>

#include "platform/scene/World.h"

namespace Platform {
namespace {

/// Gives the running routine's slot without suspending.
struct CurrentSlot {
  RoutineSlot* slot = nullptr;
  // Reporting not ready makes await_suspend run, which is where the coroutine handle arrives; its
  // false result then resumes at once.
  bool await_ready() const noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) noexcept {
    slot = h.promise().slot;
    return false;
  }
  RoutineSlot* await_resume() const noexcept { return slot; }
};

}  // namespace

Task<> WhenAll(std::vector<Task<>> tasks) {
  RoutineSlot* self = co_await CurrentSlot{};
  Component* owner = nullptr;
  if (self->hasOwner && self->owner)
    owner = dynamic_cast<Component*>(self->owner->target);
  std::vector<RoutineHandle> running;
  running.reserve(tasks.size());
  for (Task<>& task : tasks)
    running.push_back(World::Current()->StartRoutine(std::move(task), owner));
  // Capturing by reference works because the vector lives in this coroutine's frame across the
  // wait. With no tasks, none_of holds at the first check.
  co_await WaitUntil([&running] {
    return std::none_of(running.begin(), running.end(),
                        [](const RoutineHandle& h) { return h.running(); });
  });
}

RoutineHandle RunTask(Task<> task) {
  World* world = World::Current();
  return world ? world->StartRoutine(std::move(task), nullptr) : RoutineHandle{};
}

}  // namespace Platform
