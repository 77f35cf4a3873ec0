#include "platform/time/Date.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "platform/time/Clock.h"

namespace Platform {
namespace {

// Read from any thread (reminders, the services' answers); set by the loop.
std::atomic<const Clock*> followed{nullptr};
// The Unix date when the followed clock read zero, in whole seconds.
std::atomic<int64_t> origin{0};

}  // namespace

int64_t Date::SystemUnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t Date::UnixNow() {
  const Clock* clock = followed.load(std::memory_order_acquire);
  if (clock == nullptr)
    return SystemUnixNow();
  return origin.load(std::memory_order_relaxed) + static_cast<int64_t>(std::floor(clock->Now()));
}

void Date::Follow(const Clock* clock, std::optional<int64_t> start) {
  if (clock != nullptr)
    origin.store(start.value_or(SystemUnixNow()) - static_cast<int64_t>(std::floor(clock->Now())),
                 std::memory_order_relaxed);
  followed.store(clock, std::memory_order_release);
}

}  // namespace Platform
