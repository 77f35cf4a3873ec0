#include "framework/storage/Timer.h"

#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OrdinaryUser.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/storage/LocalStorage.h"
#include "platform/files/Files.h"

namespace {

namespace fs = std::filesystem;
using Corvix::Timer;

class TimerTest : public KelTest::SceneFixture {
 protected:
  TimerTest() { Corvix::RegisterModule(); }
};

TEST_F(TimerTest, ATimerCountsDownFromItsStartAndKeepsFallingAfterwards) {
  const int64_t now = Timer::CurrentSeconds();
  struct Case {
    int64_t startedAgo;
    int left;
  };
  for (const Case c : {Case{0, 10}, Case{9, 1}, Case{10, 0}, Case{15, -5}}) {
    Timer::Set(7, 10.0f, now - c.startedAgo);
    const int left = Timer::GetRemainSeconds(7, 99.0f);  // the stored duration counts
    // A second may tick between the two clock readings.
    EXPECT_TRUE(left == c.left || left == c.left - 1) << c.startedAgo << " -> " << left;
  }
  ASSERT_EQ(Timer::data().size(), 1u);  // restarted in place
}

TEST_F(TimerTest, OnTheVirtualClockACountdownFallsDueAfterItsSecondsOfFramesNotOfTheMachine) {
  // The whole run takes milliseconds of the machine's time: a countdown read from the system's
  // date would still have its ten seconds left, and a slow machine would see it due earlier.
  Timer::Set(4, 10.0f, 0);
  StepSeconds(9.5);
  EXPECT_GE(Timer::GetRemainSeconds(4, 10.0f), 1);
  StepSeconds(0.6);
  EXPECT_LE(Timer::GetRemainSeconds(4, 10.0f), 0);
  StepSeconds(50.0);
  EXPECT_EQ(Timer::GetRemainSeconds(4, 10.0f), -50);
}

TEST_F(TimerTest, AMissingTimerStartsNowAndEveryTimerSurvivesARestart) {
  const int left = Timer::GetRemainSeconds(3, 60.0f);
  EXPECT_TRUE(left == 60 || left == 59);
  Timer::Set(5, 30.0f, 12345);
  Timer::Set(3, 45.0f, 0);  // an existing id keeps its place
  ASSERT_EQ(Timer::data().size(), 2u);
  EXPECT_EQ(Timer::data()[0].id, 3);
  EXPECT_EQ(Timer::data()[0].duration, 45.0f);
  EXPECT_EQ(Timer::data()[1].startTime, 12345);

  Restart(DefaultOptions());
  Corvix::RegisterModule();
  Timer::InitializeTimer();
  ASSERT_NE(Timer::instance(), nullptr);
  ASSERT_EQ(Timer::data().size(), 2u);
  EXPECT_EQ(Timer::data()[1].id, 5);
  EXPECT_EQ(Timer::data()[1].startTime, 12345);
  EXPECT_TRUE(Timer::Exist(5));
  Timer::Remove(5);
  EXPECT_FALSE(Timer::Exist(5));
}

TEST_F(TimerTest, OnAPinnedDateACountdownReadsTheSameEveryRun) {
  Platform::EngineOptions options = DefaultOptions();
  options.date = 1767268800;
  for (int run = 0; run < 2; ++run) {
    Restart(options);
    Corvix::RegisterModule();
    Timer::InitializeTimer();
    Timer::Set(4, 10.0f, 0);
    StepSeconds(3.5);  // off the whole second, which a sum of frame times may miss by a hair
    EXPECT_EQ(Timer::GetRemainSeconds(4, 0.0f), 7) << "run " << run;
  }
}

TEST_F(TimerTest, RemainingSecondsStayExactFarFromYearOne) {
  // Counts since year 1 are about 6.4e10: as floats they would be off by over an hour.
  const int64_t now = Timer::CurrentSeconds();
  Timer::Set(1, 86400.0f, now - 3601);
  const int left = Timer::GetRemainSeconds(1, 0.0f);
  EXPECT_TRUE(left == 86400 - 3601 || left == 86400 - 3602) << left;
}

TEST_F(TimerTest, SyncFollowsATrustedTimeButIgnoresOldOnes) {
  Timer::SyncTimer(Timer::kOldestTrustedTime - 1);
  EXPECT_EQ(Timer::deltaTime().count(), 0);
  const int64_t unixNow = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  KelTest::LogCapture log;
  Timer::SyncTimer(unixNow + 2000LL * 86400);
  EXPECT_NEAR(static_cast<double>(Timer::deltaTime().count()), 2000.0 * 86400, 2.0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines().front().find("2000 days"), std::string::npos) << log.Lines().front();
}

TEST_F(TimerTest, PausingAndQuittingSaveTheTimers) {
  Timer::InitializeTimer();
  Step(1);
  Timer::Remove(99);
  Timer::Set(4, 5.0f, 100);
  Timer::Remove(4);  // only in memory
  EXPECT_EQ(Corvix::LocalStorage::LoadObject<std::vector<Timer::TimeData>>(Timer::kStorageKey)
                .value.size(),
            1u);
  engine().SetPaused(true);
  EXPECT_TRUE(Corvix::LocalStorage::LoadObject<std::vector<Timer::TimeData>>(Timer::kStorageKey)
                  .value.empty());
}

// Damaged entries of the timer file: each is started afresh (its duration asked for), the
// sound one keeps counting, and nothing overflows on the way.
TEST_F(TimerTest, ATimerThatCannotBeRightStartsAgain) {
  const int64_t now = Timer::CurrentSeconds();
  Platform::Json stored = Platform::Json::array();
  stored.push_back({{"id", 1}, {"duration", 100.0}});  // no startTime
  stored.push_back(
      {{"id", 2}, {"startTime", std::numeric_limits<int64_t>::min() + 5}, {"duration", 100.0}});
  stored.push_back({{"id", 3}, {"startTime", now}, {"duration", 1e30}});
  stored.push_back(
      {{"id", 4}, {"startTime", std::numeric_limits<int64_t>::max()}, {"duration", 100.0}});
  stored.push_back({{"id", 5}, {"startTime", now - 10}, {"duration", 100.0}});
  ASSERT_TRUE(Corvix::LocalStorage::WriteJson(Timer::kStorageKey, {{"obj", stored}}));

  KelTest::LogCapture log;
  Timer::InitializeTimer();
  for (int id : {1, 2, 3, 4}) {
    const int left = Timer::GetRemainSeconds(id, 60.0f);
    EXPECT_TRUE(left == 60 || left == 59) << id << " -> " << left;
  }
  const int left = Timer::GetRemainSeconds(5, 60.0f);
  EXPECT_TRUE(left == 90 || left == 89) << left;
  EXPECT_EQ(log.Problems().size(), 4u);

  // Wild values set in this run are clamped instead of overflowing.
  Timer::Set(6, 3e38f, now);
  EXPECT_EQ(Timer::GetRemainSeconds(6, 0.0f), std::numeric_limits<int>::max());
  Timer::Set(7, -3e38f, now);
  EXPECT_EQ(Timer::GetRemainSeconds(7, 0.0f), std::numeric_limits<int>::min());
}

// Timers the game cannot read (the file's mode 000, an ordinary user) stay on disk as they
// were, for a later start that can read them; this run's timers live in memory.
TEST_F(TimerTest, UnreadableTimersAreNeverSavedOver) {
  Timer::InitializeTimer();
  Timer::Set(5, 30.0f, 12345);
  const fs::path file = dataDir() / Corvix::LocalStorage::FileName(Timer::kStorageKey);
  const auto stored = Platform::Files::ReadFile(file);
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);

  KelTest::RunAsOrdinaryUser(
      [&] {
        Restart(DefaultOptions());
        KelTest::LogCapture log;  // after the restart, which drops every listener
        Corvix::RegisterModule();
        Timer::InitializeTimer();
        EXPECT_FALSE(Timer::Exist(5));
        Timer::Set(6, 10.0f, 0);
        Timer::Set(6, 20.0f, 0);
        EXPECT_TRUE(Timer::Exist(6));
        engine().SetPaused(true);
        engine().RequestQuit();
        engine().Run(1);
        int told = 0;
        for (const auto& line : log.Problems()) {
          EXPECT_EQ(line.find("could not be saved"), std::string::npos) << line;
          if (line.rfind("[Timer]", 0) == 0)
            ++told;
        }
        EXPECT_EQ(told, 1);
      },
      {dataDir()});

  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(Platform::Files::ReadFile(file), stored);
  Restart(DefaultOptions());
  Corvix::RegisterModule();
  Timer::InitializeTimer();
  EXPECT_TRUE(Timer::Exist(5));
  EXPECT_FALSE(Timer::Exist(6));
}

}  // namespace
