#include "platform/time/Calendar.h"

#include <chrono>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/time/Clock.h"
#include "platform/time/Time.h"

namespace Platform::Calendar {
namespace {

struct PinnedDate {
  std::optional<int64_t> start;
  double clockAtPin = 0.0;
};

double ClockNow() {
  const Clock* clock = Time::state().clock;
  return clock != nullptr ? clock->Now() : 0.0;
}

}  // namespace

int64_t UnixNow() {
  if (Engine::Current() != nullptr) {
    const PinnedDate& pinned = EngineState<PinnedDate>();
    if (pinned.start)
      return *pinned.start + static_cast<int64_t>(std::floor(ClockNow() - pinned.clockAtPin));
  }
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Pin(std::optional<int64_t> unixTime) {
  PinnedDate& pinned = EngineState<PinnedDate>();
  pinned.start = unixTime;
  pinned.clockAtPin = ClockNow();
}

}  // namespace Platform::Calendar
