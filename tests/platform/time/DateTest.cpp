// The device's date: the system's, or a pinned moment, moving with the engine's clock.
#include "platform/time/Date.h"

#include <chrono>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/time/Time.h"

namespace {

class DateTest : public KelTest::SceneFixture {};

int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(DateTest, WithoutAPinAHeadlessRunStartsAtTheSystemDate) {
  const int64_t now = Platform::Date::UnixNow();
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(SystemNow()), 2.0);
}

TEST_F(DateTest, APinnedDateMovesWithTheEngineClockAndNotWithTheTimeScale) {
  Platform::EngineOptions options = DefaultOptions();
  options.date = 1767268800;  // 2026-01-01 12:00 UTC
  Restart(options);
  EXPECT_EQ(Platform::Date::UnixNow(), 1767268800);
  StepSeconds(2.5);
  EXPECT_EQ(Platform::Date::UnixNow(), 1767268802) << "whole seconds, rounded down";
  // A paused game still lives in a world whose clock runs.
  Platform::Time::setTimeScale(0.0f);
  StepSeconds(10.0);
  EXPECT_EQ(Platform::Date::UnixNow(), 1767268812);

  // The pin belonged to that engine run: a new one starts at the system's date.
  Restart(DefaultOptions());
  EXPECT_NEAR(static_cast<double>(Platform::Date::UnixNow()), static_cast<double>(SystemNow()),
              2.0);
}

}  // namespace
