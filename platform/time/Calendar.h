// The calendar clock of the game's timers, reminders and caches. It reads the system clock,
// unless a run that must play the same again pinned it: then it reads the pinned start plus
// the engine clock's seconds, so a recorded run and its playback see the same dates.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Platform {

class Calendar {
 public:
  static std::chrono::system_clock::time_point Now();
  /// Whole seconds since the Unix epoch.
  static int64_t UnixSeconds();
  /// From now on the clock starts at `unixSeconds` and follows the engine clock; none unpins.
  static void Pin(std::optional<int64_t> unixSeconds);
};

}  // namespace Platform
