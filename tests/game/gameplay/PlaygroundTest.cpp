/*
 * Checks how the playground loads a level and what hangs on it: the racer list, the human player,
 * the quiet time for scoring effects, the camera and the progress view. Build resets PlayInfo,
 * fills it and loads, so a test that needs other values changes them after Build, and calls Load
 * again where the level itself must change. Lists such as Segment::all are right as soon as Load
 * returns, while destroyed objects are checked a frame later.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "RaceFixture.h"
#include "game/config/Config.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/PlayerCamera.h"
#include "game/gameplay/Segment.h"
#include "game/gameplay/UiLevelProgressView.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace {

using Platform::GameObject;
using State = Player::StateMode;

class PlaygroundTest : public KelTest::RaceFixture {};

TEST_F(PlaygroundTest, LoadingReplacesTheLevelAndKeepsScoringEffectsQuietForATenthOfASecond) {
  Build(2, {kPlain, kTwin});
  EXPECT_EQ(Segment::all().size(), 3u);  // two track segments and the finish
  EXPECT_TRUE(Segment::IsEnd(2));
  EXPECT_EQ(Playground::player(), &Racer(0));
  // Held by Ref because the second Load destroys this racer; the Ref then reads as false.
  const Platform::Ref<Player> oldRival = &Racer(1);
  // Build has loaded once already, so its own quiet time must run out first; otherwise the check
  // after the second Load would prove nothing.
  StepSeconds(0.2);
  ASSERT_FALSE(EffectOnDestroy::Disabled());

  // Only the first record, the human with id 0, is kept, and the level shrinks to one plain
  // segment.
  Kel::PlayInfo::players().resize(1);
  Kel::PlayInfo::level().segments = {{0, kPlain}};
  Playground::Instance().Load();
  EXPECT_TRUE(EffectOnDestroy::Disabled());
  EXPECT_EQ(Segment::all().size(), 2u);  // the old road went at once
  EXPECT_EQ(Playground::players().size(), 1u);
  // One frame lets the old objects really go, so that the child count below holds the new level
  // alone.
  Step(1);
  EXPECT_FALSE(oldRival);
  // One entry for the one track segment; the finish adds none.
  EXPECT_EQ(Kel::PlayInfo::level().BasketCounts, (std::vector<int>{1}));
  EXPECT_EQ(Playground::Instance().transform().children().size(), 3u);  // road, finish, racer
  // One frame and 0.05 seconds after the load the effects are still quiet; another 0.1 takes it
  // past the tenth of a second.
  StepSeconds(0.05);
  EXPECT_TRUE(EffectOnDestroy::Disabled());
  StepSeconds(0.1);
  EXPECT_FALSE(EffectOnDestroy::Disabled());
}

TEST_F(PlaygroundTest, OnlyTheHumansRecordMakesThePlayerAndAComputerRacerNeverStandsIn) {
  struct Case {
    const char* what;
    int humanCharacter;  // -1: no character can be made for it
    int racers;
    bool loads;
  };
  for (const Case c : {Case{"human and rival", 0, 2, true}, Case{"human alone", 0, 1, true},
                       Case{"the human cannot be made", -1, 2, false},
                       Case{"the only racer cannot be made", -1, 1, false}}) {
    SCOPED_TRACE(c.what);
    // This first load works for every case. The record is spoilt only afterwards, so the second
    // Load also has to clear away a player that was there before.
    Build(c.racers, {kPlain});
    Kel::PlayInfo::players().front().characterId = c.humanCharacter;
    KelTest::LogCapture log;
    EXPECT_EQ(Playground::Instance().Load(), c.loads);
    Step(1);
    // Without the human the others are still made: two racers leave one, and a lone racer leaves
    // none.
    const size_t made = static_cast<size_t>(c.loads ? c.racers : c.racers - 1);
    ASSERT_EQ(Playground::players().size(), made);
    if (c.loads) {
      ASSERT_NE(Playground::player(), nullptr);
      EXPECT_TRUE(Playground::player()->IsHuman());
      EXPECT_EQ(Playground::player()->gameObject().GetComponent<Bot>(), nullptr);
    } else {
      EXPECT_EQ(Playground::player(), nullptr);
      const std::vector<std::string> problems = log.Problems();
      EXPECT_NE(std::find(problems.begin(), problems.end(),
                          "[Playground] the level has no human racer: it cannot start"),
                problems.end());
    }
    // Whoever else was made is a computer racer, and says so.
    for (const auto& racer : Playground::players()) {
      if (racer.get() == Playground::player())
        continue;
      EXPECT_FALSE(racer->IsHuman());
      EXPECT_NE(racer->gameObject().GetComponent<Bot>(), nullptr);
    }
  }
}

TEST(RacerRecord, OnlyIdZeroIsTheHuman) {
  // Ids on both sides of zero, so that neither a test for "not positive" nor one for "not
  // negative" would pass.
  for (const int id : {0, 1, 2, 3, -1}) {
    Kel::Info::Player record;
    record.id = id;
    EXPECT_EQ(record.IsHuman(), id == 0) << "id " << id;
  }
}

TEST_F(PlaygroundTest, TheCameraSnapsWhileReadySmoothsWhilePlayingAndHoldsWhileLosing) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.setTag("MainCamera");
  cam.AddComponent<Platform::Camera>();
  auto& follow = cam.AddComponent<PlayerCamera>();
  Build(1, {kPlain});
  // StaticData is handed out read-only, so the cast is what lets the test put round numbers into
  // the shared configuration. The camera reads them in the next frame.
  auto& pose = const_cast<Kel::Model::PositionRotation&>(Kel::Config::StaticData().camera.playing);
  pose.blending = {1, 1, 1};
  pose.position = {3, 4, -8};
  pose.rotation = {20, -10, 0};
  Step(1);
  Player& racer = Racer(0);
  // While ready, the camera stands at the racer's x and z, with the height from Position() and not
  // from the transform, plus the offset (3, 4, -8).
  const glm::vec3 ready = racer.transform().position() * glm::vec3(1, 0, 1) +
                          glm::vec3(0, racer.Position().y, 0) + pose.position;
  EXPECT_LT(glm::distance(cam.transform().localPosition, ready), 1e-4f);
  EXPECT_LT(glm::distance(follow.rotation, pose.rotation), 1e-4f);

  // Playing: a frame moves the camera dt x blending of the way to its target.
  follow.position += glm::vec3(1, 1, 1);
  const glm::vec3 before = follow.position;
  racer.Play();
  Step(1);
  // Read after the step, because the camera aims at where the racer stands in that same frame.
  // With blending 1 and a frame of 0.02 seconds it would cover a fiftieth of the way.
  const glm::vec3 r = racer.transform().position();
  const glm::vec3 target = glm::vec3(r.x, racer.Position().y, r.z) + pose.position;
  const float dt = Platform::Time::deltaTime();
  EXPECT_LT(glm::distance(follow.position, before + (target - before) * dt), 1e-4f);

  // Half a second with no movement at all: the comparison is exact, so even a slow drift would
  // fail.
  racer.Losing();
  const glm::vec3 held = cam.transform().localPosition;
  StepSeconds(0.5);
  EXPECT_EQ(cam.transform().localPosition, held);
}

TEST_F(PlaygroundTest, TheProgressViewShowsTheLevelNumbersAndTheWayAlongTheTrack) {
  Build(1, {kPlain, kPlain});
  // Set after Build, which resets PlayInfo, and before the view wakes.
  Kel::PlayInfo::level().number = 7;
  GameObject& canvas = GameObject::CreateUI("Canvas");
  canvas.AddComponent<Platform::Canvas>();
  GameObject& view = GameObject::CreateUI("Progress", &canvas.transform());
  GameObject& curr = GameObject::CreateUI("Curr", &view.transform());
  GameObject& next = GameObject::CreateUI("Next", &view.transform());
  GameObject& bar = GameObject::CreateUI("Bar", &view.transform());
  bar.rectTransform()->sizeDelta = {400, 20};
  world().BeginActivationBatch();
  auto& progress = view.AddComponent<UiLevelProgressView>();
  progress.currLevelText = &curr.AddComponent<Platform::Text>();
  progress.nextLevelText = &next.AddComponent<Platform::Text>();
  progress.levelBar = &bar.AddComponent<Corvix::UIProgressBar>();
  world().EndActivationBatch();
  Step(2);
  EXPECT_EQ(progress.currLevelText->text, "7");
  EXPECT_EQ(progress.nextLevelText->text, "8");
  // The share is the racer's z over the length of the path, held between 0 and 1: at a quarter of
  // the way the 400 wide bar would be 100.
  const float share = Racer(0).transform().position().z / Kel::PlayInfo::stats().pathLength;
  EXPECT_NEAR(bar.rectTransform()->sizeDelta.x, 400.0f * std::clamp(share, 0.0f, 1.0f), 1.0f);

  Racer(0).Play();
  Racer(0).Dunk();
  StepSeconds(2.0);  // halfway through the flight
  const float later = Racer(0).transform().position().z / Kel::PlayInfo::stats().pathLength;
  EXPECT_GT(later, share);
  // The racer is in flight, so the bar may be off by 5 % of its width, 20 units, against 1 unit at
  // the start.
  EXPECT_NEAR(bar.rectTransform()->sizeDelta.x, 400.0f * later, 400.0f * 0.05f);
}

}  // namespace
