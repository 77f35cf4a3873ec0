// The lucky wheel: which field each reward stops on, the planned stop and the eased approach,
// and the two spins through the real template (a won reward handed to the reward popup, the
// ad that unlocks the second spin, the wheel closing after it).
#include "game/screens/Popup_Lucky_Spin.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "LogCapture.h"
#include "framework/screens/GameManager.h"
#include "game/ads/Ad.h"
#include "game/config/KelReward.h"
#include "game/profile/Profile.h"
#include "game/screens/Popup_Reward.h"
#include "game/screens/State_Main.h"
#include "services/profile/Profile.h"

namespace {

using Corvix::GameManager;
using Type = CustomRewardModel::RewardType;

CustomRewardModel R(Type type, int value) {
  CustomRewardModel r;
  r.rewardType = type;
  r.value = value;
  return r;
}

TEST(LuckyWheel, EachRewardStopsOnTheFieldOfItsKind) {
  struct Case {
    CustomRewardModel reward;
    float angle;
  };
  // With the lucky-again place's 5 gems: 5 → field 0, 10 → 2, more → 4, others → 0.
  for (const Case& c :
       {Case{R(Type::Gem, 5), 30}, Case{R(Type::Gem, 10), 150}, Case{R(Type::Gem, 11), 270},
        Case{R(Type::Gem, 200), 270}, Case{R(Type::Gem, 7), 30}, Case{R(Type::Ball, 3), 90},
        Case{R(Type::Character, 1), 90}, Case{R(Type::Trampoline, 2), 90},
        Case{R(Type::Empty, 0), 330}}) {
    EXPECT_EQ(Popup_Lucky_Spin::StopAngle(Popup_Lucky_Spin::StopField(c.reward, 5)), c.angle)
        << CustomRewardModel::TypeName(c.reward.rewardType) << " " << c.reward.value;
  }
  KelTest::LogCapture log;
  EXPECT_EQ(Popup_Lucky_Spin::StopField(R(static_cast<Type>(9), 0), 5), 5);
  ASSERT_FALSE(log.Problems().empty());
  EXPECT_EQ(log.Problems().front(), "Reward Type is not handled");
}

TEST(LuckyWheel, TheApproachEndsOnTheDestinationInTheLastTurnAndNeverCrawls) {
  // The fast phase leaves the wheel at 100°: slowing from 720°/s at 0.4 reaches 1900°.
  EXPECT_FLOAT_EQ(Popup_Lucky_Spin::PlannedStop(100.0f, 720.0f, 0.4f, 90.0f), 1890.0f);
  EXPECT_FLOAT_EQ(Popup_Lucky_Spin::PlannedStop(0.0f, 720.0f, 0.4f, 330.0f), 2130.0f);
  // Close to the stop the eased step would be tiny: the minimum speed takes over.
  EXPECT_FLOAT_EQ(Popup_Lucky_Spin::ApproachStep(1889.9f, 1890.0f, 0.4f, 15.0f, 0.1f), 1891.4f);
  EXPECT_FLOAT_EQ(Popup_Lucky_Spin::ApproachStep(100.0f, 1890.0f, 0.4f, 15.0f, 0.1f),
                  100.0f + 1790.0f * 0.04f);

  // The whole approach at 60 frames a second: it ends within one step past the stop, having
  // turned about five more times, and stops with the destination under the pointer.
  float current = 100.0f;
  const float target = Popup_Lucky_Spin::PlannedStop(current, 720.0f, 0.4f, 150.0f);
  int frames = 0;
  while (current < target && frames < 60 * 60) {
    current = Popup_Lucky_Spin::ApproachStep(current, target, 0.4f, 15.0f, 1.0f / 60.0f);
    ++frames;
  }
  EXPECT_GE(current, target);
  EXPECT_LT(current - target, 15.0f / 60.0f + 1e-3f);
  EXPECT_NEAR(std::fmod(current, 360.0f), 150.0f, 0.5f);
  EXPECT_GT(frames, 60) << "an eased stop, not a jump";
}

class LuckySpinTest : public KelTest::GameContentFixture {
 protected:
  LuckySpinTest() { StartGame<Corvix::GameManager>(); }

  Popup_Lucky_Spin& Open(const std::vector<CustomRewardModel>& list) {
    KelReward::Instance().luckySpinRewards = list;
    Kel::Profile::SetLuckySpinAwardIndex(0);
    EXPECT_NE(GameManager::OpenState<State_Main>(true), nullptr);
    StepSeconds(1.0);
    auto* wheel = GameManager::OpenPopup<Popup_Lucky_Spin>();
    EXPECT_NE(wheel, nullptr);
    wheel->Setup();
    StepSeconds(1.0);
    return *wheel;
  }

  /// Presses spin and waits for the wheel to stop.
  void SpinOnce(Popup_Lucky_Spin& wheel) {
    Tap(wheel.spinButton->gameObject());
    ASSERT_TRUE(wheel.spinning());
    for (int i = 0; i < 600 && wheel.spinning(); ++i)
      StepSeconds(0.1);
    ASSERT_FALSE(wheel.spinning());
  }
};

TEST_F(LuckySpinTest, AWonRewardGoesToTheRewardPopupAndTheAdUnlocksASecondSpin) {
  Popup_Lucky_Spin& wheel = Open({R(Type::Gem, 50), R(Type::Empty, 0)});
  EXPECT_EQ(wheel.reward().value, 50);
  EXPECT_EQ(wheel.rewardAd().rewardType, Type::Empty) << "both picks at set-up";
  EXPECT_FALSE(wheel.adButton->gameObject().activeSelf());
  const int gems = Infrastructure::Profile::Gems();

  SpinOnce(wheel);
  EXPECT_NEAR(wheel.wheelAngle(), 270.0f, 1.0f) << "the big-gem field";
  auto* reward = dynamic_cast<Popup_Reward*>(GameManager::CurrentPopup());
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->reward().value, 50);
  StepSeconds(1.0);
  Tap(reward->claimButton->gameObject());
  StepSeconds(Popup_Reward::kGemCloseDelay + 1.5f);
  EXPECT_EQ(Infrastructure::Profile::Gems(), gems + 50);
  ASSERT_EQ(GameManager::CurrentPopup(), &wheel);
  EXPECT_TRUE(wheel.adButton->gameObject().activeSelf()) << "the second spin is offered";
  EXPECT_FALSE(wheel.spinButton->gameObject().activeSelf());

  Tap(wheel.adButton->watchAdButton->gameObject());  // watched
  StepSeconds(0.5);
  ASSERT_TRUE(wheel.spinButton->gameObject().activeSelf());
  SpinOnce(wheel);
  EXPECT_NEAR(wheel.wheelAngle(), 330.0f, 1.0f) << "the blank field";
  StepSeconds(1.0);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr) << "a blank second spin closes the wheel";
  EXPECT_EQ(Infrastructure::Profile::Gems(), gems + 50);
}

TEST_F(LuckySpinTest, ABlankFirstSpinOffersTheAdAtOnce) {
  Popup_Lucky_Spin& wheel = Open({R(Type::Empty, 0), R(Type::Gem, 5)});
  SpinOnce(wheel);
  EXPECT_EQ(GameManager::CurrentPopup(), &wheel) << "no reward popup for a blank";
  EXPECT_TRUE(wheel.adButton->gameObject().activeSelf());
  StepSeconds(1.0);  // the offer comes in
  Tap(wheel.loseButton->gameObject());
  StepSeconds(1.0);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
}

}  // namespace
