/*
 * Checks what a thrown ball does to its thrower's score and state, to the rival's goal and to the
 * counters of balls in play. Rule tests hold a ball still and hand it contacts through
 * OnTriggerEnter, so each outcome has one known cause. Flight tests let the racer shoot and step
 * the clock, so physics delivers the contacts. Both kinds build a track first and then start play,
 * because the balls and racers belong to the playground; where a basket would be in the way, its
 * boxes are removed before play starts.
 */
#include <vector>

#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "game/gameplay/Ball.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/PhysicsLayer.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using Mode = Kel::Info::Level::Mode;
using State = Player::StateMode;
using Platform::GameObject;

class BallTest : public KelTest::RaceFixture {
 protected:
  /// A ball thrown by `racer` from a spot of its own, held still so that only the contacts a
  /// test delivers count.
  Ball& Throw(Player& racer) {
    GameObject& o = GameObject::Create("Thrown", &Playground::Instance().transform());
    o.setLayer(PhysicsLayer::Ball());
    // Far below the track, so that physics finds nothing here for the ball to touch.
    o.transform().localPosition = {0, -50, 0};
    Ball& ball = o.AddComponent<Ball>();
    ball.Shoot(racer);
    // Gravity and speed are cleared after Shoot, not before it, because the throw itself sets the
    // ball moving.
    ball.rigid()->useGravity = false;
    ball.rigid()->setVelocity(glm::vec3(0.0f));
    return ball;
  }
  /// The scoring boxes of the first segment.
  std::vector<Platform::BoxCollider*> Boxes() {
    // Asks physics for the boxes that are triggers at this moment and keeps those nearer than one
    // segment length. A box that has scored drops out, so an empty result means the segment's
    // boxes are used up.
    std::vector<Platform::BoxCollider*> first;
    for (Platform::BoxCollider* box : Platform::Physics::ActiveTriggerBoxes()) {
      if (box->transform().position().z < kSegmentLength)
        first.push_back(box);
    }
    return first;
  }
  // A trigger that matters only by its layer. It is a sphere, so it can never turn up among the
  // boxes that Boxes() returns.
  Platform::Collider& Zone(int layer) {
    GameObject& o = GameObject::Create("Zone");
    o.setLayer(layer);
    auto& c = o.AddComponent<Platform::SphereCollider>();
    c.isTrigger = true;
    return c;
  }
};

TEST_F(BallTest, ASegmentIsDoneWhenThePlainBasketScoresReachTheGoal) {
  struct Case {
    int basket;
    int goal;
  };
  for (const Case c : {Case{kPlain, 1}, Case{kTwin, 2}}) {
    SCOPED_TRACE(c.goal);
    Build(1, {c.basket, kPlain});
    Playground::Play();
    Player& racer = Racer(0);
    ASSERT_EQ(racer.Model().goals, c.goal);
    // Fetched once before the loop: the live list shrinks with each score, so indexing a fresh one
    // would skip boxes.
    const auto boxes = Boxes();
    ASSERT_EQ(static_cast<int>(boxes.size()), c.goal);
    for (int score = 1; score <= c.goal; ++score) {
      Ball& ball = Throw(racer);
      // Watches the object and not the Ball, since the rules component goes after a score while
      // the object has to live on.
      const Platform::Ref<GameObject> thrown = &ball.gameObject();
      EXPECT_EQ(racer.State(), State::Playing);
      ball.OnTriggerEnter(*boxes[static_cast<size_t>(score - 1)]);
      // With a goal of 2 the scores read 1 after the first ball and 0 after the second.
      EXPECT_EQ(racer.Model().scores, score == c.goal ? 0 : score);  // a completion starts afresh
      Step(1);
      ASSERT_TRUE(thrown);
      EXPECT_EQ(thrown->GetComponent<Ball>(), nullptr);  // flies on as a plain body
    }
    EXPECT_EQ(racer.State(), State::Flying);
    EXPECT_TRUE(Boxes().empty());  // each box scores once
  }
}

TEST_F(BallTest, AGoalOfNoneIsMetByAnyOtherTriggerButNotByAPlainBasket) {
  Build(1, {kPlain, kPlain});
  Playground::Play();
  Player& racer = Racer(0);
  // A goal of 0 separates the two paths: the basket raises the score to 1, which no longer equals
  // the goal, and the segment stays open.
  racer.Model().goals = 0;
  Throw(racer).OnTriggerEnter(*Boxes().front());
  EXPECT_EQ(racer.Model().scores, 1);
  EXPECT_EQ(racer.State(), State::Playing);
  // Back to 0, so that score and goal are equal when the other trigger arrives.
  racer.Model().scores = 0;
  Throw(racer).OnTriggerEnter(Zone(PhysicsLayer::Default()));
  EXPECT_EQ(racer.State(), State::Flying);
}

TEST_F(BallTest, ASharedBasketCompletesForTheScorerAndPushesTheRivalFurtherAway) {
  Build(2, {kShared, kPlain});
  // The rival must not throw on its own, or its goal and state could change for another reason.
  StopBots();
  Playground::Play();
  Player& first = Racer(0);
  Player& second = Racer(1);
  ASSERT_EQ(first.Model().goals, 1);
  ASSERT_EQ(second.Model().goals, 1);
  Platform::BoxCollider* box = Boxes().front();
  Ball& ball = Throw(first);
  ball.OnTriggerEnter(*box);
  EXPECT_EQ(first.State(), State::Flying);
  EXPECT_EQ(second.Model().goals, 2);
  EXPECT_FALSE(box->isTrigger);                                // turning: balls bounce off
  EXPECT_NE(ball.gameObject().GetComponent<Ball>(), nullptr);  // the ball keeps its rules
  auto* net = box->gameObject().GetComponent<EffectOnDestroy>();
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(box->gameObject().activeInHierarchy());  // never destroyed
}

TEST_F(BallTest, ADeathZoneLosesAChallengeForThePlayerWhoseGoalIsNotMet) {
  struct Case {
    const char* name;
    Mode mode;
    int thrower;
    bool loses;
  };
  // The second and third cases each change one condition of the first, the thrower or the mode, so
  // each condition is shown to be needed.
  for (const Case c : {Case{"the player in a challenge", Mode::Challenging, 0, true},
                       Case{"a rival in a challenge", Mode::Challenging, 1, false},
                       Case{"the player in the campaign", Mode::Campaign, 0, false}}) {
    SCOPED_TRACE(c.name);
    Build(2, {kPlain}, c.mode);
    StopBots();
    Playground::Play();
    Player& racer = Racer(c.thrower);
    Throw(racer).OnTriggerEnter(Zone(PhysicsLayer::DeathZone()));
    // Comparing two truth values also checks the cases that must not lose.
    EXPECT_EQ(racer.State() == State::Losing, c.loses);
  }
}

TEST_F(BallTest, AChallengeBallStopsCountingInTheAirAfterThreeSecondsAndExpiresAtFive) {
  Build(1, {kPlain}, Mode::Challenging);
  Playground::Play();
  Ball& ball = Throw(Racer(0));
  const Platform::Ref<GameObject> object = &ball.gameObject();
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 1);
  // The checks fall at 2.9, 3.1 and 5.1 seconds after the throw, just either side of the three
  // second limit and just past the five second one.
  StepSeconds(2.9);
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 1);
  StepSeconds(0.2);
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 0);
  EXPECT_TRUE(object);
  StepSeconds(2.0);
  EXPECT_FALSE(object);
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 0);  // counted off once
}

TEST_F(BallTest, AThrownCampaignBallFliesLandsAndExpiresWithoutTouchingTheCounters) {
  Build(1, {kPlain});
  // No basket in the way: the flight ends on the ground.
  for (Platform::BoxCollider* box : Boxes())
    Platform::DestroyImmediate(&box->gameObject());
  Playground::Play();
  Player& racer = Racer(0);
  // Taken before the throw, so the checks follow this ball whatever the hand holds afterwards.
  const Platform::Ref<Platform::Transform> ball = racer.ball();
  racer.ShootBall();
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, -1);
  const float startX = ball->position().x;
  StepSeconds(1.0);
  ASSERT_TRUE(ball);
  EXPECT_GT(ball->position().z, 3.0f);  // launched forward
  EXPECT_NEAR(ball->position().x, startX, 1e-4f);
  // Four seconds in, the ball is still there; the 1.1 seconds further down take it past five.
  StepSeconds(3.0);
  ASSERT_TRUE(ball);
  EXPECT_NEAR(ball->position().y, 0.225f, 0.05f);  // resting on the ground
  StepSeconds(1.1);
  EXPECT_FALSE(ball);
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, -1);
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 0);
}

TEST_F(BallTest, ABallKnocksABlockAwayAndStopsThere) {
  Build(1, {kPlain}, Mode::Challenging);
  for (Platform::BoxCollider* box : Boxes())
    Platform::DestroyImmediate(&box->gameObject());
  Playground::Play();
  Player& racer = Racer(0);
  // A block straight ahead of the hand, on any height the ball passes.
  GameObject& block = GameObject::Create("Block");
  block.setLayer(PhysicsLayer::Block());
  // The block stands 1.5 ahead and is stretched to 8 in height around the hand, so the arc cannot
  // pass over or under it.
  block.transform().setPosition(racer.ball()->position() + glm::vec3(0, 0, 1.5f));
  block.transform().localScale = {1, 8, 0.4f};
  block.AddComponent<Platform::BoxCollider>();
  auto& body = block.AddComponent<Platform::Rigidbody>();
  // Frozen until it is hit, so the constraints reading None later shows that the ball released it.
  body.constraints = Platform::RigidbodyConstraints::FreezeAll;
  const Platform::Ref<GameObject> knocked = &block;

  const Platform::Ref<Platform::Transform> ball = racer.ball();
  racer.ShootBall();
  ASSERT_EQ(Kel::PlayInfo::stats().midAirBalls, 1);
  // At the forward speed of 4.5 that the arc test below expects, 1.5 takes about a third of a
  // second, so 0.6 covers the hit.
  StepSeconds(0.6);
  EXPECT_EQ(body.constraints, Platform::RigidbodyConstraints::None);
  EXPECT_GT(body.velocity().z, 20.0f);
  // Well before the three second limit, so it was the hit that counted the ball off.
  EXPECT_EQ(Kel::PlayInfo::stats().midAirBalls, 0);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->gameObject().GetComponent<Ball>(), nullptr);
  StepSeconds(1.0);
  EXPECT_FALSE(knocked);
}

}  // namespace

namespace {

TEST_F(BallTest, AThrownBallFollowsTheBallisticArcTheTapperPredicts) {
  Build(1, {kPlain});
  for (Platform::BoxCollider* box : Boxes())
    Platform::DestroyImmediate(&box->gameObject());
  Playground::Play();
  Player& racer = Racer(0);
  StepSeconds(0.7);  // somewhere up the bounce
  const Platform::Ref<Platform::Transform> ball = racer.ball();
  ASSERT_TRUE(ball);
  const glm::vec3 from = ball->position();
  racer.ShootBall();
  // The clock is read on both sides of the flight because it advances in whole steps, and the time
  // passed need not be exactly 0.8.
  const float start = Platform::Time::time();
  StepSeconds(0.8);
  const float t = Platform::Time::time() - start;
  // Start plus velocity times t plus half of gravity times t squared. For t = 0.8 the launch speed
  // alone gives 4.4 up and 3.6 forward.
  const glm::vec3 expected =
      from + glm::vec3(0, 5.5f, 4.5f) * t + 0.5f * Platform::Physics::gravity() * t * t;
  ASSERT_TRUE(ball);
  // The tolerance leaves room for the difference between stepwise motion and the exact curve.
  EXPECT_LT(glm::distance(ball->position(), expected), 0.1f)
      << ball->position().y << "," << ball->position().z << " vs " << expected.y << ","
      << expected.z;
}

}  // namespace
