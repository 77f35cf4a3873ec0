// Run state belongs to the engine run: one instance per run, fresh in the next, and asking for
// it with no engine running is a set-up mistake that debug builds stop at.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/engine/Engine.h"

namespace {

struct TallyState {
  int count = 0;
};

class EngineStateTest : public KelTest::SceneFixture {};

TEST_F(EngineStateTest, EachRunHasItsOwnStateAndTheNextRunStartsFresh) {
  Platform::EngineState<TallyState>().count = 5;
  EXPECT_EQ(&Platform::EngineState<TallyState>(), &engine().State<TallyState>());
  EXPECT_EQ(Platform::EngineState<TallyState>().count, 5);
  Restart(DefaultOptions());
  EXPECT_EQ(Platform::EngineState<TallyState>().count, 0);
}

#ifndef NDEBUG
struct OrphanedState {
  int count = 0;
};

TEST(EngineStateDeathTest, StateAskedForWithNoEngineStopsADebugBuildAndNamesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(Platform::Engine::Current(), nullptr);
  EXPECT_DEATH(Platform::EngineState<OrphanedState>().count = 1,
               "OrphanedState was asked for with no engine running");
}
#endif

}  // namespace
