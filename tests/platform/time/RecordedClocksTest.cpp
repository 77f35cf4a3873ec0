// The clocks of recorded and replayed runs: a recording reads the time once a frame and writes
// every reading down, a replay hands the same readings back frame by frame, and a pinned
// calendar follows the engine clock from its recorded start.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/time/RecordedClocks.h"
#include "platform/time/Time.h"

namespace {

class RecordedClocksTest : public KelTest::SceneFixture {};

TEST_F(RecordedClocksTest, ARecordingReadsOncePerFrameAndAReplayGivesTheSameFramesBack) {
  auto recording = std::make_shared<Platform::RecordingClock>();
  Platform::EngineOptions options = DefaultOptions();
  options.clock = recording;
  Restart(options);
  for (int i = 0; i < 5; ++i) {
    const double before = recording->Now();
    Step();
    EXPECT_GE(recording->Now(), before);
  }
  // The start and the end of each frame; what a frame read is what it wrote down.
  ASSERT_EQ(recording->times().size(), 6u);
  EXPECT_EQ(recording->times().front(), 0.0);
  EXPECT_EQ(recording->Now(), recording->times().back());

  // Played back: the same deltas to the bit, then on at the last step past the end.
  const std::vector<double> times = {0.0, 0.01, 0.03, 0.07};
  options.clock = std::make_shared<Platform::ReplayingClock>(times, false);
  Restart(options);
  std::vector<float> replayed;
  for (int i = 0; i < 6; ++i) {
    Step();
    replayed.push_back(Platform::Time::unscaledDeltaTime());
  }
  EXPECT_EQ(replayed[0], 0.0f);  // the first frame has no delta
  EXPECT_EQ(replayed[1], static_cast<float>(0.01));
  EXPECT_EQ(replayed[2], static_cast<float>(0.03 - 0.01));
  EXPECT_EQ(replayed[3], static_cast<float>(0.07 - 0.03));
  EXPECT_NEAR(replayed[4], 0.04f, 1e-6f);
  EXPECT_NEAR(replayed[5], 0.04f, 1e-6f);
  EXPECT_FALSE(options.clock->real());  // the loop does not sleep on a replay
}

}  // namespace
