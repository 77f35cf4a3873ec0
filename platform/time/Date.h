// The calendar date now, for what the game keeps by date: countdowns such as the daily reward,
// reminders, "try again tomorrow". A run on the virtual clock reads the date it started at moved
// on by that clock, so whatever falls due in such a run falls due on the same frame every time,
// however fast the machine is. A run may also pin the date it starts at (golden screens, tests).
// Other runs read the system's date.
#pragma once

#include <cstdint>
#include <optional>

namespace Platform {

class Clock;

class Date {
 public:
  /// Unix seconds now.
  static int64_t UnixNow();
  /// Ties the date to `clock` from the present system date on, or from `start` (Unix seconds)
  /// when given; null goes back to the system's date. The loop calls it for its virtual clock,
  /// and for any clock when the run pins its date.
  static void Follow(const Clock* clock, std::optional<int64_t> start = std::nullopt);
  /// Unix seconds by the system's own clock, whatever the date follows.
  static int64_t SystemUnixNow();
};

}  // namespace Platform
