#include "framework/core/TaskEx.h"

#include "platform/time/Time.h"

namespace Corvix {
namespace {

Platform::Task<> WaitUntilRealtime(double until) {
  if (Platform::Time::realtimeSinceStartup() >= until)
    co_return;
  co_await Platform::WaitUntil([until] { return Platform::Time::realtimeSinceStartup() >= until; });
}

}  // namespace

Platform::Task<> TaskEx::Yield(int /*frames*/) {
  co_await Platform::NextFrame();
}

Platform::Task<> TaskEx::DelayInSeconds(float seconds) {
  // Not a coroutine itself: the clock is read now, when the caller asks, as a timer would.
  return WaitUntilRealtime(static_cast<double>(Platform::Time::realtimeSinceStartup()) + seconds);
}

}  // namespace Corvix
