#include "platform/time/WallClock.h"

#include <atomic>

#include "platform/time/Clock.h"

namespace Platform {
namespace {

// Made during static start-up so Now() counts from the start of the process.
const SteadyClock processClock;
std::atomic<const Clock*> replaced{nullptr};

}  // namespace

double WallClock::Now() {
  const Clock* clock = replaced.load(std::memory_order_acquire);
  return clock ? clock->Now() : processClock.Now();
}

void WallClock::Use(const Clock* clock) {
  replaced.store(clock, std::memory_order_release);
}

}  // namespace Platform
