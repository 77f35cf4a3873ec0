/*
 * Checks how UI elements move, fade and scale when shown and hidden, and when they accept input.
 * An element gets its configuration inside an activation batch, so it wakes with it and takes up
 * its waiting pose at once. Show then brings it to rest and Hide sends it away, with the progress
 * made only as frames are stepped.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/screens/UiShowHide.h"
#include "framework/screens/UiShowHideConfig.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"

namespace {

using Corvix::UiShowHide;
using Corvix::UiShowHideConfig;
using Platform::GameObject;

class UiShowHideTest : public KelTest::SceneFixture {
 protected:
  /// An element resting at (10, 20) with the given directions.
  UiShowHide& Element(glm::vec3 in, glm::vec3 out, GameObject* parent = nullptr) {
    GameObject& o = GameObject::CreateUI("element", parent ? &parent->transform() : nullptr);
    o.rectTransform()->setAnchoredPosition({10.0f, 20.0f});
    // Set before it wakes, as a template would.
    world().BeginActivationBatch();
    auto& e = o.AddComponent<UiShowHide>();
    e.startConfig.direction = in;
    e.hideConfig.direction = out;
    world().EndActivationBatch();
    return e;
  }
  glm::vec2 Position(const UiShowHide& e) {
    return e.gameObject().rectTransform()->anchoredPosition();
  }
  float Alpha(const UiShowHide& e) {
    return e.gameObject().GetComponent<Platform::CanvasGroup>()->alpha;
  }
};

TEST_F(UiShowHideTest, ComesInFromBelowAndLeavesUpwardsOverOneSecond) {
  UiShowHide& e = Element({0, 1, 0}, {0, 1, 0});
  // The direction is that of travel: {0, 1, 0} waits 600 below rest, at y = -580, and leaves to
  // 600 above it, at y = 620.
  EXPECT_EQ(Position(e), glm::vec2(10.0f, 20.0f - 600.0f)) << "waits off its rest pose";
  EXPECT_EQ(Alpha(e), 0.0f);
  EXPECT_FALSE(e.gameObject().GetComponent<Platform::CanvasGroup>()->blocksRaycasts);
  e.Show();
  StepSeconds(1.2);
  EXPECT_NEAR(Position(e).y, 20.0f, 1e-3f);
  EXPECT_NEAR(Alpha(e), 1.0f, 1e-5f);
  EXPECT_TRUE(e.gameObject().GetComponent<Platform::CanvasGroup>()->blocksRaycasts);

  // Hide returns a time of 0.5 and stops raycasts at once, before any frame runs, so a leaving
  // element cannot be clicked.
  EXPECT_FLOAT_EQ(e.Hide(), 0.5f);
  EXPECT_FALSE(e.gameObject().GetComponent<Platform::CanvasGroup>()->blocksRaycasts);
  StepSeconds(1.2);
  EXPECT_NEAR(Position(e).y, 20.0f + 600.0f, 1e-3f);
}

TEST_F(UiShowHideTest, HidingWhatWasNeverShownReturnsZeroAndChangesNothing) {
  GameObject& screen = GameObject::CreateUI("screen");
  UiShowHide& a = Element({0, 1, 0}, {0, 1, 0}, &screen);
  Element({1, 0, 0}, {1, 0, 0}, &screen);
  const glm::vec2 before = Position(a);
  // Neither element was shown, so there is no hiding to wait for and both keep their waiting pose.
  EXPECT_EQ(UiShowHide::HideAll(screen), 0.0f);
  StepSeconds(0.5);
  EXPECT_EQ(Position(a), before);
}

TEST_F(UiShowHideTest, TwoShowsRunOneTransition) {
  UiShowHide& e = Element({0, 1, 0}, {0, 0, 0});
  e.Show();
  StepSeconds(0.5);
  const float halfWay = Position(e).y;
  e.Show();
  // A restart would put y back near -580, well below the halfway value, so a short step is enough
  // to tell.
  StepSeconds(0.05);
  EXPECT_GT(Position(e).y, halfWay) << "the second call did not restart it";
}

TEST_F(UiShowHideTest, PresetsAddTheirDelayAndUnknownIdsLeaveTheOwnConfig) {
  UiShowHide::Config own;
  own.delay = 0.3f;
  own.direction = {5, 0, 0};
  // The own delay of 0.3 and the preset's 0.2 add up to the returned 0.5. The direction is
  // overwritten, but the stored delay stays 0.3, so applying a preset again would not add up.
  EXPECT_FLOAT_EQ(UiShowHide::GetConfigById(own, 3), 0.5f);
  EXPECT_EQ(own.direction, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(own.delay, 0.3f);

  UiShowHide::Config untouched;
  untouched.delay = 0.3f;
  untouched.direction = {5, 0, 0};
  // With no preset to add, the own delay comes back alone.
  EXPECT_FLOAT_EQ(UiShowHide::GetConfigById(untouched, 99), 0.3f);
  EXPECT_EQ(untouched.direction, glm::vec3(5, 0, 0));

  // Entries without an id are numbered after the largest one present.
  EXPECT_EQ(UiShowHideConfig::GetStateById(4)->name, "unnumbered");
  EXPECT_EQ(UiShowHideConfig::GetStateById(5)->name, "pop");
  EXPECT_EQ(UiShowHideConfig::GetStateById(0), nullptr);
}

TEST_F(UiShowHideTest, TransitionsRunOnRealTimeWhileTheGameIsPaused) {
  UiShowHide& e = Element({0, 1, 0}, {0, 1, 0});
  // Scaled time now stands still, so reaching the rest pose proves the transition does not depend
  // on it.
  Platform::Time::setTimeScale(0.0f);
  e.Show();
  StepSeconds(1.2);
  EXPECT_NEAR(Position(e).y, 20.0f, 1e-3f);
}

TEST_F(UiShowHideTest, OvershootingCurvesMoveScalePastTheEndButNotTheAlpha) {
  GameObject& o = GameObject::CreateUI("pop");
  world().BeginActivationBatch();
  auto& e = o.AddComponent<UiShowHide>();
  e.startConfigId = 5;  // "pop": steep start, overshoots on the way
  world().EndActivationBatch();
  e.Show();
  float maxScale = 0.0f, maxAlpha = 0.0f;
  // The overshoot happens midway and is gone at the end, so the peaks have to be sampled on every
  // frame.
  for (int i = 0; i < 70; ++i) {
    Step();
    maxScale = std::max(maxScale, o.transform().localScale.x);
    maxAlpha = std::max(maxAlpha, Alpha(e));
  }
  EXPECT_GT(maxScale, 1.0f);
  EXPECT_LE(maxAlpha, 1.0f);
  EXPECT_NEAR(o.transform().localScale.x, 1.0f, 1e-4f);
}

}  // namespace
