/*
 * Gives the date from the system clock, or from a pinned start plus engine time; the pin is shared
 * by the whole process.
 */
#include "platform/time/Calendar.h"

#include "platform/time/Clock.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {

std::optional<int64_t>& Pinned() {
  static std::optional<int64_t> pinned;
  return pinned;
}

}  // namespace

std::chrono::system_clock::time_point Calendar::Now() {
  const std::optional<int64_t>& pinned = Pinned();
  if (!pinned)
    return std::chrono::system_clock::now();
  // Without an engine clock the date stands still at the pinned start.
  const Clock* clock = Time::state().clock;
  const double seconds = clock != nullptr ? clock->Now() : 0.0;
  // Fractions are kept: pinned at 1000 with the clock at 2.5, this is 1002.5 and UnixSeconds()
  // gives 1002.
  return std::chrono::system_clock::time_point(std::chrono::seconds(*pinned)) +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(
             std::chrono::duration<double>(seconds));
}

int64_t Calendar::UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

void Calendar::Pin(std::optional<int64_t> unixSeconds) {
  Pinned() = unixSeconds;
}

}  // namespace Platform
