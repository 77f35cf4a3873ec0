// The device's date and time, for countdowns that outlive a run (the daily reward). It reads the
// system clock, unless the run pinned it: then it starts at the pinned moment and moves with the
// engine's clock (the virtual one in a headless run), so a run sees the same dates every time.
#pragma once

#include <cstdint>
#include <optional>

namespace Platform::Calendar {

/// Seconds since 1970-01-01 00:00 UTC, now.
int64_t UnixNow();
/// From now on the date starts at `unixTime` and follows the engine's clock; none gives the
/// system clock back. Kept per engine run.
void Pin(std::optional<int64_t> unixTime);

}  // namespace Platform::Calendar
