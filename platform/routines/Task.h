// Routines and awaitable tasks on C++20 coroutines, all resumed on the main thread by the
// world's scheduler. A Task is lazy: it runs when started (as a routine) or awaited. Inside one,
// `co_await NextFrame()`, `WaitForSeconds(s)` (game time), `WaitForSecondsRealtime(s)`,
// `WaitUntil(pred)` or another Task. An exception leaving a task reaches whoever awaits it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/object/Ref.h"

namespace Platform {

struct RoutineSlot;

/// What a suspended routine waits for before the scheduler resumes it.
struct WaitState {
  enum class Kind { None, Frame, GameTime, RealTime, Predicate, EndOfFrame };
  Kind kind = Kind::None;
  int64_t frame = 0;
  double until = 0.0;
  std::function<bool()> predicate;
};

namespace detail {

struct PromiseBase {
  RoutineSlot* slot = nullptr;
  std::coroutine_handle<> continuation;
  std::exception_ptr exception;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      return h.promise().Finish();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { exception = std::current_exception(); }

  /// Hands control back to the awaiting task, or marks the routine finished.
  std::coroutine_handle<> Finish() noexcept;
};

template <class T>
struct Promise;

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Release(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return handle_ && handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a task runs it inside the awaiting routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept;
  T await_resume();

 private:
  void Release() {
    if (handle_)
      handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// One routine started on the scheduler: the root task and what it waits for now.
struct RoutineSlot {
  Task<> task;
  std::coroutine_handle<> leaf;
  WaitState wait;
  std::shared_ptr<Lifeline> owner;  // none for engine-owned tasks
  bool hasOwner = false;
  bool done = false;
  bool cancelled = false;
  bool running = false;
};

/// A weak handle to a running routine, for stopping it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineSlot> slot) : slot_(std::move(slot)) {}
  /// True while the routine has neither finished nor been stopped.
  bool running() const {
    auto s = slot_.lock();
    return s && !s->done && !s->cancelled;
  }
  std::shared_ptr<RoutineSlot> slot() const { return slot_.lock(); }

 private:
  std::weak_ptr<RoutineSlot> slot_;
};

namespace detail {

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() { return Task<T>(Task<T>::Handle::from_promise(*this)); }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() { return Task<void>(Task<void>::Handle::from_promise(*this)); }
  void return_void() {}
};

/// Suspends the running routine until the scheduler finds the wait satisfied.
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    RoutineSlot* slot = h.promise().slot;
    slot->wait = std::move(state);
    slot->leaf = h;
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

template <class T>
template <class P>
std::coroutine_handle<> Task<T>::await_suspend(std::coroutine_handle<P> parent) noexcept {
  auto& child = handle_.promise();
  child.slot = parent.promise().slot;
  child.continuation = parent;
  child.slot->leaf = handle_;
  return handle_;
}

template <class T>
T Task<T>::await_resume() {
  if (!handle_) {
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return T{};
    }
  }
  auto& p = handle_.promise();
  if (p.exception)
    std::rethrow_exception(p.exception);
  if constexpr (!std::is_void_v<T>)
    return std::move(*p.value);
}

/// Resumes at the next frame's routine step.
detail::WaitAwaiter NextFrame();
/// Resumes at the end of this frame, after rendering and before destruction.
detail::WaitAwaiter WaitForEndOfFrame();
/// Resumes once `seconds` of scaled game time have passed.
detail::WaitAwaiter WaitForSeconds(float seconds);
/// Resumes once `seconds` of real time have passed, whatever the time scale.
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
/// Resumes at the first routine step at which `predicate` holds.
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);
detail::WaitAwaiter WaitWhile(std::function<bool()> predicate);

}  // namespace Platform
