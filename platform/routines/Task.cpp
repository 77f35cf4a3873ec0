/*
 * Builds the wait records routines suspend on and hands control back when a coroutine ends. The
 * frame number or deadline is read when the function is called, but the record reaches the slot
 * when its awaiter is awaited.
 */
#include "platform/routines/Task.h"

#include "platform/time/Time.h"

namespace Platform {

std::coroutine_handle<> detail::PromiseBase::Finish() noexcept {
  if (continuation) {
    // The leaf returns to the awaiting coroutine before that one resumes, since a finished child
    // must not be resumed again.
    slot->leaf = continuation;
    return continuation;
  }
  slot->done = true;
  return std::noop_coroutine();
}

detail::WaitAwaiter NextFrame() {
  WaitState s;
  s.kind = WaitState::Kind::Frame;
  s.frame = Time::frameCount();
  return {std::move(s)};
}

detail::WaitAwaiter WaitForEndOfFrame() {
  WaitState s;
  s.kind = WaitState::Kind::EndOfFrame;
  s.frame = Time::frameCount();
  return {std::move(s)};
}

detail::WaitAwaiter WaitForSeconds(float seconds) {
  WaitState s;
  s.kind = WaitState::Kind::GameTime;
  // At game time 12.0, a wait of 1.5 seconds gives 13.5.
  s.until = static_cast<double>(Time::time()) + seconds;
  return {std::move(s)};
}

detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  WaitState s;
  s.kind = WaitState::Kind::RealTime;
  s.until = static_cast<double>(Time::realtimeSinceStartup()) + seconds;
  return {std::move(s)};
}

detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  WaitState s;
  s.kind = WaitState::Kind::Predicate;
  s.predicate = std::move(predicate);
  return {std::move(s)};
}

detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
  return WaitUntil([p = std::move(predicate)] { return !p(); });
}

}  // namespace Platform
