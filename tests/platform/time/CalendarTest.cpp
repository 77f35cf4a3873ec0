// The device's date: the system clock, or a pinned moment that moves with the engine's clock.
#include "platform/time/Calendar.h"

#include <chrono>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/time/Time.h"

namespace {

class CalendarTest : public KelTest::SceneFixture {};

int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(CalendarTest, WithoutAPinItIsTheSystemClock) {
  const int64_t before = SystemNow();
  const int64_t now = Platform::Calendar::UnixNow();
  EXPECT_GE(now, before);
  EXPECT_LE(now, SystemNow());
}

TEST_F(CalendarTest, APinnedDateMovesWithTheEngineClockAndNotWithTheTimeScale) {
  Platform::EngineOptions options = DefaultOptions();
  options.date = 1767268800;  // 2026-01-01 12:00 UTC
  Restart(options);
  EXPECT_EQ(Platform::Calendar::UnixNow(), 1767268800);
  StepSeconds(2.5);
  EXPECT_EQ(Platform::Calendar::UnixNow(), 1767268802) << "whole seconds, rounded down";
  // A paused game still lives in a world whose clock runs.
  Platform::Time::setTimeScale(0.0f);
  StepSeconds(10.0);
  EXPECT_EQ(Platform::Calendar::UnixNow(), 1767268812);

  Platform::Calendar::Pin(std::nullopt);
  EXPECT_NEAR(static_cast<double>(Platform::Calendar::UnixNow()), static_cast<double>(SystemNow()),
              2.0);
  // The pin belonged to that engine run: a new one reads the system clock.
  Platform::Calendar::Pin(2000000000);
  Restart(DefaultOptions());
  EXPECT_NEAR(static_cast<double>(Platform::Calendar::UnixNow()), static_cast<double>(SystemNow()),
              2.0);
}

}  // namespace
