/*
 * Drives two widgets that play clips on a Platform::Animation, one picking by id or weighted
 * chance, the other walking through its list unprompted. The fixture puts three half-second clips
 * on one object; each test adds its widget there and points it at that player. Time moves on
 * through Step and StepSeconds, so a clip ends once a test has stepped past 0.5 seconds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/widgets/SequentialAnimation.h"
#include "framework/widgets/SimpleAnimation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"

namespace {

using Corvix::SequentialAnimation;
using Corvix::SimpleAnimation;

/// A clip of `length` seconds that moves the object along x.
std::shared_ptr<const Platform::AnimationClip> Clip(float length) {
  const Platform::Json json = {
      {"length", length},
      {"curves",
       {{{"path", ""},
         {"type", "Transform"},
         {"property", "localPosition.x"},
         {"curve", {{"keys", {{{"time", 0}, {"value", 0}}, {{"time", length}, {"value", 1}}}}}}}}}};
  return Platform::AnimationClip::FromJson(json, "clip");
}

class ClipPlayersTest : public KelTest::SceneFixture {
 protected:
  // The member initialiser has created object before this body runs. Automatic play is off, so a
  // clip running in a test was started by the widget.
  ClipPlayersTest() {
    player = &object.AddComponent<Platform::Animation>();
    player->playAutomatically = false;
    for (const char* name : {"idle", "jump", "wave"})
      player->AddClip(Clip(0.5f), name);
  }
  Platform::GameObject& object = Platform::GameObject::Create("racer");
  Platform::Animation* player = nullptr;
};

TEST_F(ClipPlayersTest, RandomPicksWeighByChanceAndDiscardNextKeepsTheRunningClip) {
  auto& anim = object.AddComponent<SimpleAnimation>();
  anim.target = player;
  // An entry ends with its id, group and chance. In group 1 idle weighs 3 and jump 1, so idle
  // should take 3 / (3 + 1) = 0.75 of the picks.
  anim.animations = {
      {"Idle", "idle", 0, 1, 1, 3}, {"Jump", "jump", 0, 2, 1, 1}, {"Wave", "wave", 0, 3, 2, 1}};
  Platform::Random::InitState(5);
  int first = 0;
  const int picks = 4000;
  for (int i = 0; i < picks; ++i) {
    anim.PlayRandom(1);
    first += anim.CurrentId() == 1 ? 1 : 0;
    EXPECT_NE(anim.CurrentId(), 3) << "only group 1";
  }
  EXPECT_NEAR(first / double(picks), 0.75, 0.03);

  anim.PlayById(2);
  for (int i = 0; i < 20; ++i)
    anim.PlayRandom(1, SimpleAnimation::Mode::DiscardNext);
  EXPECT_EQ(anim.CurrentId(), 2) << "kept while it has time left";
  // 0.6 seconds outlasts the 0.5 second clip, so the next draw may replace it. Jump itself still
  // comes up one time in four, hence the repeated draws.
  StepSeconds(0.6);
  bool changed = false;
  for (int i = 0; i < 50 && !changed; ++i) {
    anim.PlayRandom(1, SimpleAnimation::Mode::DiscardNext);
    changed = anim.CurrentId() != 2;
    // Drawing the same clip again renews its time; it then runs to its end once more.
    StepSeconds(0.6);
  }
  EXPECT_TRUE(changed) << "a finished clip gives way";
}

TEST_F(ClipPlayersTest, PlayByIdJustOnceDoesNotRestartAndUnknownIdsGiveNone) {
  auto& anim = object.AddComponent<SimpleAnimation>();
  anim.target = player;
  anim.animations = {{"Jump", "jump", 0, 2, 1, 1}};
  ASSERT_NE(anim.PlayById(2), nullptr);
  StepSeconds(0.2);
  const float before = player->time();
  EXPECT_EQ(anim.PlayById(2, true), anim.CurrentState());
  EXPECT_FLOAT_EQ(player->time(), before) << "not restarted";
  EXPECT_EQ(anim.PlayById(99), nullptr);
  anim.Stop();
  EXPECT_EQ(anim.CurrentId(), -1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayersTest, SequentialPlaysOneTwoZeroAndRound) {
  auto& sequence = object.AddComponent<SequentialAnimation>();
  sequence.target = player;
  sequence.animations = {{"idle"}, {"jump"}, {"wave"}};
  std::vector<std::string> played;
  for (int i = 0; i < 200 && played.size() < 5; ++i) {
    Step();
    for (const char* name : {"idle", "jump", "wave"}) {
      // A clip spans many frames, so its name is noted only when it differs from the last one.
      if (player->IsPlaying(name) && (played.empty() || played.back() != name)) {
        played.push_back(name);
      }
    }
  }
  EXPECT_EQ(played, (std::vector<std::string>{"jump", "wave", "idle", "jump", "wave"}));
}

}  // namespace
