/*
 * Checks that queued commands wait until no popup is open, then for their own delay, and run one
 * per frame in order.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/PopupQueue.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace {

using Corvix::GameManager;
using Corvix::PopupQueue;

class Popup_X : public Corvix::GameState {
  CORVIX_SCREEN(Popup_X)
};

class PopupQueueTest : public KelTest::SceneFixture {
 protected:
  PopupQueueTest() { Platform::ComponentRegistry::Register<Popup_X>("Test.Popup_X"); }
};

TEST_F(PopupQueueTest, WaitsForPopupsToCloseThenForItsDelayAndRunsOneCommandAFrame) {
  GameManager::OpenPopup<Popup_X>();
  // Negative means the command has not run yet.
  float ranAt = -1.0f;
  int second = 0;
  PopupQueue::Enqueue(0.5f, [&] { ranAt = Platform::Time::time(); });
  PopupQueue::Enqueue(0.0f, [&] { ++second; });
  // Far longer than the 0.5 delay, so waiting behind an open popup does not use the delay up.
  StepSeconds(2.0);
  EXPECT_LT(ranAt, 0.0f) << "nothing runs while a popup is open";

  const float closedAt = Platform::Time::time();
  GameManager::ClosePopup(true);
  Step();  // the closed popup leaves at the end of this frame
  // Stops just short of 0.5 s; the next 0.1 s crosses it.
  StepSeconds(0.45);
  EXPECT_LT(ranAt, 0.0f);
  StepSeconds(0.1);
  EXPECT_NEAR(ranAt - closedAt, 0.5f, 0.05f);
  EXPECT_EQ(second, 1) << "the next command runs on a later frame";
  EXPECT_EQ(PopupQueue::count(), 0u);
}

}  // namespace
