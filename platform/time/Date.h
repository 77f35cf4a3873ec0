// The calendar date now, for what the game keeps by date: countdowns such as the daily reward,
// reminders, "try again tomorrow". A run on the virtual clock reads the date it started at moved
// on by that clock, so whatever falls due in such a run falls due on the same frame every time,
// however fast the machine is. Other runs read the system's date.
#pragma once

#include <cstdint>

namespace Platform {

class Clock;

class Date {
 public:
  /// Unix seconds now.
  static int64_t UnixNow();
  /// Ties the date to `clock` from the present system date on; null goes back to the system's
  /// date. The loop calls it for its virtual clock.
  static void Follow(const Clock* clock);
  /// Unix seconds by the system's own clock, whatever the date follows.
  static int64_t SystemUnixNow();
};

}  // namespace Platform
