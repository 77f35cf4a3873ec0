#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "RaceFixture.h"
#include "game/config/Config.h"
#include "game/gameplay/Segment.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"

namespace {

using Mode = Kel::Info::Level::Mode;
using State = Player::StateMode;

class RacerTest : public KelTest::RaceFixture {
 protected:
  /// Steps until `done` holds, at most `seconds`; false when it never did.
  template <class Done>
  bool StepUntil(Done done, double seconds = 20.0) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
      if (done())
        return true;
      Step(1);
    }
    return done();
  }
  /// Records every state a racer goes through.
  void Watch(Player& racer) {
    racer.OnStateChanged.Subscribe([this](State s) { seen.push_back(s); });
  }
  std::vector<State> seen;
};

TEST_F(RacerTest, ABounceLastsPiOverTheSpeedAndRisesTheHopHeight) {
  for (const float speed : {1.0f, 2.0f}) {
    SCOPED_TRACE(speed);
    Kel::Config::Gameplay().speed.x = speed;
    Build(1, {kPlain});
    Playground::Play();
    PlayerMovement& movement = *Racer(0).Movement();
    std::vector<float> landings;
    movement.OnTouchGround.Subscribe([&] { landings.push_back(Platform::Time::time()); });
    float low = 1e9f, high = -1e9f;
    while (landings.size() < 3) {
      Step(1);
      if (landings.size() == 1) {
        low = std::min(low, Racer(0).transform().position().y);
        high = std::max(high, Racer(0).transform().position().y);
      }
    }
    const float frame = 1.0f / 60.0f;
    EXPECT_NEAR(landings[2] - landings[1], glm::pi<float>() / speed, frame);
    // Standing 1 above the trampoline (at 0) and rising 3 more.
    EXPECT_NEAR(low, 1.0f, 0.05f);
    EXPECT_NEAR(high, 4.0f, 0.05f);
  }
}

TEST_F(RacerTest, ATapWithoutABallDoesNothingAndAFlyingRacerThrowsAndGetsTheNextAtTheLanding) {
  Build(1, {kPlain, kPlain});
  Playground::Play();
  Player& racer = Racer(0);
  ASSERT_NE(racer.ball(), nullptr);
  racer.ShootBall();
  EXPECT_EQ(racer.ball(), nullptr);
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, -1);
  racer.ShootBall();  // empty hand
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, -1);

  racer.Dunk();  // takes a ball as it sets off
  EXPECT_EQ(racer.State(), State::Flying);
  ASSERT_NE(racer.ball(), nullptr);
  racer.ShootBall();
  RemoveThrownBalls();
  EXPECT_EQ(racer.ball(), nullptr);
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, -1);  // one back for the segment, one thrown
  ASSERT_TRUE(StepUntil([&] { return racer.State() == State::Playing; }));
  EXPECT_NE(racer.ball(), nullptr);
}

TEST_F(RacerTest, ACompletedSegmentFliesToTheNextTrampolineWithItsGoalAndTheLastToThePodium) {
  Build(2, {kPlain, kTwin});
  StopBots();
  ASSERT_EQ(Kel::PlayInfo::level().BasketCounts, (std::vector<int>{1, 2}));
  Playground::Play();
  Player& first = Racer(0);
  Player& second = Racer(1);
  EXPECT_EQ(first.Model().goals, 1);
  Watch(first);

  first.Model().scores = 1;
  first.Dunk();
  EXPECT_EQ(first.Model().scores, 0);
  EXPECT_EQ(first.Model().goals, 2);
  EXPECT_EQ(Kel::PlayInfo::stats().currentSegmentIndex, 1);
  ASSERT_TRUE(StepUntil([&] { return first.State() == State::Playing; }));
  const glm::vec3 landed = first.transform().position();
  EXPECT_NEAR(landed.x, 1.0f, 1e-3f);  // racer 0's lane
  EXPECT_NEAR(landed.z, kSegmentLength, 1e-3f);

  first.Dunk();
  EXPECT_EQ(first.State(), State::Finishing);
  EXPECT_EQ(first.ball(), nullptr);  // dropped for the flight to the podium
  ASSERT_TRUE(StepUntil([&] { return first.State() == State::Finished; }));
  EXPECT_EQ(Kel::PlayInfo::stats().winnerId, 0);
  const glm::vec3 top = Segment::all().back()->rankPlaces[0]->position();
  EXPECT_LT(glm::distance(first.transform().position(), top), 1e-3f);
  EXPECT_NEAR(first.transform().forward().x, 1.0f, 1e-4f);
  EXPECT_EQ(seen,
            (std::vector<State>{State::Flying, State::Playing, State::Finishing, State::Finished}));

  // A late goal cannot move a finished racer.
  first.Dunk();
  EXPECT_EQ(first.Movement()->RoadIndex(), 2);

  // Sent to the finish mid-flight: it lands on its next trampoline first, then takes the next
  // podium place, and the win stays with the first.
  seen.clear();
  Watch(second);
  std::vector<float> landings;
  second.Movement()->OnTouchGround.Subscribe(
      [&] { landings.push_back(second.transform().position().z); });
  second.Dunk();
  second.Finished();
  ASSERT_TRUE(StepUntil([&] { return second.State() == State::Finished; }));
  EXPECT_EQ(seen, (std::vector<State>{State::Flying, State::Finishing, State::Finished}));
  ASSERT_EQ(landings.size(), 2u);  // setting off, and on the next trampoline
  EXPECT_NEAR(landings[1], kSegmentLength, 1e-3f);
  const glm::vec3 runnerUp = Segment::all().back()->rankPlaces[1]->position();
  EXPECT_LT(glm::distance(second.transform().position(), runnerUp), 1e-3f);
  EXPECT_EQ(Kel::PlayInfo::stats().winnerId, 0);
}

TEST_F(RacerTest, AChallengeIsLostAtTheFirstLandingWithNoBallLeftAndNoneInTheAir) {
  Build(1, {kPlain}, Mode::Challenging);
  Kel::PlayInfo::stats().currentBalls = 1;
  Playground::Play();
  Player& racer = Racer(0);
  racer.ShootBall();
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, 0);
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 1);
  // Held in the air where it was thrown, so it neither scores nor lands.
  Platform::Rigidbody* body = nullptr;
  for (Platform::Transform* child : Playground::Instance().transform().children()) {
    if (auto* b = child->gameObject().GetComponent<Platform::Rigidbody>())
      body = b;
  }
  ASSERT_NE(body, nullptr);
  body->useGravity = false;
  body->setVelocity(glm::vec3(0.0f));
  const float thrown = Platform::Time::time();

  int landings = 0;
  float lostAt = -1.0f;
  racer.Movement()->OnTouchGround.Subscribe([&] { ++landings; });
  racer.OnStateChanged.Subscribe([&](State s) {
    if (s == State::Losing)
      lostAt = Platform::Time::time();
  });
  ASSERT_TRUE(StepUntil([&] { return landings == 1; }, 5.0));
  if (Platform::Time::time() - thrown < 3.0f) {
    EXPECT_EQ(racer.State(), State::Playing);  // a ball is still in the air
    EXPECT_EQ(racer.ball(), nullptr);          // and none was given
  }
  ASSERT_TRUE(StepUntil([&] { return racer.State() == State::Losing; }, 10.0));
  EXPECT_GE(lostAt - thrown, 3.0f);
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 0);
}

TEST_F(RacerTest, ABotThrowsEveryHalfSecondToThreeSecondsNeverFaster) {
  Build(2, {kPlain});
  for (Platform::BoxCollider* box : Platform::Physics::ActiveTriggerBoxes())
    Platform::DestroyImmediate(&box->gameObject());  // nothing to score: the bot stays put
  Playground::Play();
  Player& bot = Racer(1);
  std::vector<float> throws;
  for (int frame = 0; frame < 60 * 90; ++frame) {
    Step(1);
    if (bot.ball() == nullptr) {
      throws.push_back(Platform::Time::time());
      bot.SpawnBall();  // always a ball to throw, so only the bot's timer paces it
    }
  }
  ASSERT_GE(throws.size(), 20u);
  float total = 0.0f;
  for (size_t i = 1; i < throws.size(); ++i) {
    const float gap = throws[i] - throws[i - 1];
    EXPECT_GE(gap, 0.5f - 1e-3f);
    EXPECT_LE(gap, 3.0f + 0.05f);
    total += gap;
  }
  // Each of five half-second waits happens nine times in ten, then one more.
  EXPECT_NEAR(total / static_cast<float>(throws.size() - 1), 2.75f, 0.35f);
}

}  // namespace
