#include "framework/core/Utils.h"

#include <string>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/time/Time.h"

namespace {

using Corvix::Utils;

TEST(UtilsTimeToStringTest, FormatsMinutesOrHoursWithRoundedSeconds) {
  struct Case {
    float time;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {75.25f, 2, "01:15.25"},     {3725.0f, 0, "01:02:05"},
      {0.0f, 2, "00:00.00"},       {5.5f, 3, "00:05.500"},
      {15.25f, 1, "00:15.3"},   // halves round away from zero
      {0.125f, 2, "00:00.13"},  //   (printf would give 15.2 and 0.12)
      {125.75f, 0, "02:06"},    // no fraction digits: rounded to whole seconds
      {7.0f, 5, "00:07"},       // other decimals: none
      {9.96f, 1, "00:10.0"},    // a carry into the tens
      {36000.5f, 1, "10:00:00.5"}, {3599.0f, 0, "59:59"},
      {360000.0f, 0, "100:00:00"},  // hours keep every digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utils::TimeToString(c.time, c.decimals), c.expected)
        << c.time << " with " << c.decimals << " decimals";
  }
}

class StopWatchTest : public KelTest::SceneFixture {};

TEST_F(StopWatchTest, StartsAtMinusTheDelayAndReachesZeroAfterIt) {
  Step(3);  // away from the first frame, whose time step is zero
  const auto watch = Utils::StopWatch::Create(2.0f);
  EXPECT_FLOAT_EQ(watch.Timer(), -2.0f);
  EXPECT_FLOAT_EQ(watch.UnscaledTimer(), -2.0f);
  EXPECT_FLOAT_EQ(watch.RealtimeTimer(), -2.0f);
  StepSeconds(2.0);
  EXPECT_NEAR(watch.Timer(), 0.0f, 1e-4f);
  EXPECT_NEAR(watch.UnscaledTimer(), 0.0f, 1e-4f);
  EXPECT_NEAR(watch.RealtimeTimer(), 0.0f, 1e-4f);
}

TEST_F(StopWatchTest, OnlyTheGameTimerFollowsTheTimeScaleAndResetRestarts) {
  Step(3);
  auto watch = Utils::StopWatch::Create();
  Platform::Time::setTimeScale(0.5f);
  StepSeconds(1.0);
  EXPECT_NEAR(watch.Timer(), 0.5f, 1e-4f);
  EXPECT_NEAR(watch.UnscaledTimer(), 1.0f, 1e-4f);
  EXPECT_NEAR(watch.RealtimeTimer(), 1.0f, 1e-4f);

  watch.Reset(0.25f);
  EXPECT_FLOAT_EQ(watch.Timer(), -0.25f);
  EXPECT_FLOAT_EQ(watch.RealtimeTimer(), -0.25f);
}

}  // namespace
