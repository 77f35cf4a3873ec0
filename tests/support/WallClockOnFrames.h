// For tests of a limit on outside work: while one of these lives, the wall clock follows the
// engine's frame clock, so a thirty-second limit is stepped through instead of waited for.
#pragma once

#include "platform/time/Clock.h"
#include "platform/time/WallClock.h"

namespace KelTest {

class WallClockOnFrames {
 public:
  explicit WallClockOnFrames(const Platform::Clock& clock) { Platform::WallClock::Use(&clock); }
  ~WallClockOnFrames() { Platform::WallClock::Use(nullptr); }
  WallClockOnFrames(const WallClockOnFrames&) = delete;
  WallClockOnFrames& operator=(const WallClockOnFrames&) = delete;
};

}  // namespace KelTest
