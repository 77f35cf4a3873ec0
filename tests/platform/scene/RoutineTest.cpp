/*
 * Runs coroutines on a component and checks on which frame they resume, what stops them and where
 * their exceptions go. StartCoroutine runs a routine up to its first wait, and each Step then
 * resumes those whose wait is over. The routines report through local variables of the test, held
 * by reference, so these must outlive the frames that are stepped.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/log/Log.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using Platform::Component;
using Platform::GameObject;
using Platform::Task;

class Host : public Component {};

class RoutineTest : public KelTest::SceneFixture {
 protected:
  // Built after the base fixture's constructor and before SetUp, so the world has to exist by
  // then.
  Host& host = GameObject::Create("host").AddComponent<Host>();
};

// Never finishes by itself, so the counter stands still only once the routine has been stopped.
Task<> CountFrames(int& counter) {
  for (;;) {
    ++counter;
    co_await Platform::NextFrame();
  }
}

TEST_F(RoutineTest, RunsAtOnceThenOncePerFrame) {
  int counter = 0;
  host.StartCoroutine(CountFrames(counter));
  EXPECT_EQ(counter, 1) << "a routine runs to its first wait when started";
  Step(3);
  // One count at the start and one for each of the three frames.
  EXPECT_EQ(counter, 4);
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
  bool game = false, real = false;
  auto wait = [](bool& flag, bool realtime) -> Task<> {
    if (realtime) {
      co_await Platform::WaitForSecondsRealtime(1.0f);
    } else {
      co_await Platform::WaitForSeconds(1.0f);
    }
    flag = true;
  };
  // At half speed 1.1 real seconds are 0.55 game seconds, too few for the game wait. After 2.1
  // real seconds it is 1.05, and that wait ends too.
  Platform::Time::setTimeScale(0.5f);
  host.StartCoroutine(wait(game, false));
  host.StartCoroutine(wait(real, true));
  StepSeconds(1.1);
  EXPECT_TRUE(real);
  EXPECT_FALSE(game) << "half speed: only half a game second has passed";
  StepSeconds(1.0);
  EXPECT_TRUE(game);
}

TEST_F(RoutineTest, StopsWithItsComponentAndWithItsObjectsDeactivation) {
  int destroyed = 0, deactivated = 0;
  host.StartCoroutine(CountFrames(destroyed));
  auto& other = GameObject::Create("other").AddComponent<Host>();
  other.StartCoroutine(CountFrames(deactivated));
  Step();
  // The object itself lasts until the end of the next frame, but its routine is not resumed in
  // that frame: the count stays at 2.
  Platform::Destroy(&host.gameObject());
  other.gameObject().SetActive(false);
  Step(3);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(deactivated, 2);
  other.gameObject().SetActive(true);
  Step(2);
  EXPECT_EQ(deactivated, 2) << "reactivation does not bring a stopped routine back";
}

TEST_F(RoutineTest, AwaitedTasksPassValuesAndExceptionsToTheAwaiter) {
  auto child = [](int v) -> Task<int> {
    co_await Platform::NextFrame();
    if (v < 0)
      throw std::runtime_error("negative");
    co_return v * 2;
  };
  int result = 0;
  std::string error;
  // A lambda coroutine reaches its captures through the lambda object, so the lambda is kept in a
  // named variable that outlives the routine.
  auto parent = [&]() -> Task<> {
    result = co_await child(21);
    try {
      // The exception thrown in the child comes out of this co_await, where an ordinary catch
      // takes it.
      co_await child(-1);
    } catch (const std::exception& e) {
      error = e.what();
    }
  };
  auto handle = host.StartCoroutine(parent());
  // Each child waits one frame, so two frames are enough and the third is spare.
  Step(3);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(error, "negative");
  EXPECT_FALSE(handle.running());
}

TEST_F(RoutineTest, UnhandledExceptionIsLoggedAndEndsOnlyThatRoutine) {
  std::vector<std::string> errors;
  Platform::Log::AddListener([&](const Platform::LogEntry& e) {
    if (e.type == Platform::LogType::Exception)
      errors.push_back(e.message);
  });
  auto thrower = []() -> Task<> {
    co_await Platform::NextFrame();
    throw std::runtime_error("boom");
  };
  int counter = 0;
  host.StartCoroutine(thrower());
  host.StartCoroutine(CountFrames(counter));
  Step(2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  // One at the start plus two frames: the routine beside it went on after the other one threw.
  EXPECT_EQ(counter, 3);
}

TEST_F(RoutineTest, WhenAllRunsTasksSideBySideAndWaitsForTheLast) {
  std::vector<int> finished;
  auto sleeper = [&](int frames, int id) -> Task<> {
    for (int i = 0; i < frames; ++i)
      co_await Platform::NextFrame();
    finished.push_back(id);
  };
  bool all = false;
  auto parent = [&]() -> Task<> {
    std::vector<Task<>> tasks;
    tasks.push_back(sleeper(3, 1));
    tasks.push_back(sleeper(1, 2));
    // Run side by side, the one-frame task ends before the three-frame task although it is second
    // in the list. Run in turn, the order would be 1, 2.
    co_await Platform::WhenAll(std::move(tasks));
    all = true;
  };
  host.StartCoroutine(parent());
  Step(2);
  EXPECT_EQ(finished, (std::vector<int>{2}));
  EXPECT_FALSE(all);
  Step(3);
  EXPECT_EQ(finished, (std::vector<int>{2, 1}));
  EXPECT_TRUE(all);
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFirstFrameItHolds) {
  int frame = -1;
  bool flag = false;
  auto waiter = [&]() -> Task<> {
    co_await Platform::WaitUntil([&] { return flag; });
    frame = static_cast<int>(Platform::Time::frameCount());
  };
  host.StartCoroutine(waiter());
  Step(2);
  EXPECT_EQ(frame, -1);
  flag = true;
  Step();
  // The flag was set between frames 2 and 3, so the condition first holds in frame 3.
  EXPECT_EQ(frame, 3);
}

}  // namespace

namespace {

class OrderProbe : public Platform::Component {
 public:
  // Must be set before the first frame, because LateUpdate uses it without a check.
  std::vector<std::string>* log = nullptr;

 protected:
  void LateUpdate() override { log->push_back("late"); }
};

TEST_F(RoutineTest, EndOfFrameWaitsResumeAfterLateUpdateOnceAFrame) {
  std::vector<std::string> log;
  GameObject::Create("probe").AddComponent<OrderProbe>().log = &log;
  auto waiter = [&]() -> Task<> {
    for (int i = 0; i < 2; ++i) {
      co_await Platform::WaitForEndOfFrame();
      log.push_back("end");
    }
  };
  host.StartCoroutine(waiter());
  Step(3);
  // The routine waits twice, so the third frame has only its "late" entry.
  EXPECT_EQ(log, (std::vector<std::string>{"late", "end", "late", "end", "late"}));
}

}  // namespace
