/*
 * Checks the waits of TaskEx by running small coroutines on a host component. Each coroutine sets
 * a flag after its wait, and the test moves the fixture's time on in steps, looking at the flag
 * before and after the moment it should change.
 */
#include "framework/core/TaskEx.h"

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using Corvix::TaskEx;
using Platform::Task;

class Host : public Platform::Component {};

class TaskExTest : public KelTest::SceneFixture {
 protected:
  // The host member is created before this body runs, so it is already in the scene for this first
  // frame.
  TaskExTest() { Step(); }
  Host& host = Platform::GameObject::Create("host").AddComponent<Host>();
};

TEST_F(TaskExTest, YieldWaitsOneFrameWhateverItIsGiven) {
  for (int frames : {1, 5, 0}) {
    bool done = false;
    // The flag and the number are parameters, not captures: parameters live in the coroutine's own
    // frame, while captures would be lost with the temporary lambda at the end of this statement.
    host.StartCoroutine([](bool& flag, int n) -> Task<> {
      co_await TaskEx::Yield(n);
      flag = true;
    }(done, frames));
    EXPECT_FALSE(done);
    Step();
    EXPECT_TRUE(done) << "Yield(" << frames << ")";
  }
}

TEST_F(TaskExTest, DelayInSecondsCountsRealTimeFromTheCall) {
  Platform::Time::setTimeScale(0.25f);
  bool done = false;
  host.StartCoroutine([](bool& flag) -> Task<> {
    co_await TaskEx::DelayInSeconds(1.0f);
    flag = true;
  }(done));
  StepSeconds(0.9);
  EXPECT_FALSE(done);
  // 0.9 + 0.15 is 1.05 seconds, just past the delay. On scaled time only about 0.26 seconds would
  // have gone by.
  StepSeconds(0.15);
  EXPECT_TRUE(done) << "a quarter time scale does not stretch a real-time delay";

  // Made now, awaited half a second later: half a second is left.
  bool late = false;
  Task<> delay = TaskEx::DelayInSeconds(1.0f);
  StepSeconds(0.5);
  host.StartCoroutine([](bool& flag, Task<> wait) -> Task<> {
    co_await wait;
    flag = true;
  }(late, std::move(delay)));
  // The delay runs from its creation: 0.5 + 0.4 leaves it short of one second, and the next 0.15
  // takes it past.
  StepSeconds(0.4);
  EXPECT_FALSE(late);
  StepSeconds(0.15);
  EXPECT_TRUE(late);
}

TEST_F(TaskExTest, DelayOfNothingCompletesWithoutAFrame) {
  for (float seconds : {0.0f, -1.0f}) {
    bool done = false;
    host.StartCoroutine([](bool& flag, float s) -> Task<> {
      co_await TaskEx::DelayInSeconds(s);
      flag = true;
    }(done, seconds));
    // There is no step between the start and this check, so the coroutine must have run to its end
    // inside StartCoroutine.
    EXPECT_TRUE(done) << seconds;
  }
}

}  // namespace
