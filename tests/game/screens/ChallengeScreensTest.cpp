// The challenge popups through their real templates: the selection's locks, highlight and
// rewards, entry by ad or by gems, the second chance when the balls run out, and the markers
// that keep the play screen's campaign and challenge parts apart.
#include "game/screens/ChallengeScreens.h"

#include <string>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "game/config/ABTest.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/gameplay/UiLevelProgressView.h"
#include "game/gameplay/UiScoreView.h"
#include "game/modes/CampainLogic.h"
#include "game/modes/ChallengeLogic.h"
#include "game/profile/Profile.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/State_Main.h"
#include "platform/ui/Text.h"
#include "services/profile/Profile.h"

namespace {

using Corvix::GameManager;
using Kel::PlayInfo;
using Kel::Profile;

// An ad answer that counts as shown but not as rewarded. It is what turns a challenge from free by
// ad into one sold for gems.
constexpr const char* kAdRefused = R"({"displayed":"true","reward_earned":"false"})";

// Writes the balance straight into the profile record, so no earning or spending code runs. A
// failed assertion leaves just this helper, and the calling test goes on with the old balance.
void SetGems(int gems) {
  ASSERT_NE(Profile::Data(), nullptr);
  Profile::Data()->gems = gems;
}

// Runs the whole game, so the popups come from their templates and are reached by taps, as a
// player reaches them. Tests go through Selection to the challenge list, tap an entry, let time
// pass for the transition, and then read the result from the game manager, the profile and
// PlayInfo.
class ChallengeScreensTest : public KelTest::GameContentFixture {
 protected:
  ChallengeScreensTest() { StartGame<Corvix::GameManager>(); }

  /// The main menu at a level where challenges are open, then its challenge button.
  Popup_Challenge& Selection(int progress) {
    // The profile is filled before the menu opens, because the menu and the popup are built from
    // what it holds at that moment.
    Profile::SetChallenge(progress);
    // One level above the opening level, so the tap below meets the open button and not the locked
    // one.
    Profile::SetLevel(KelConfig::ABTest::ChallengeLevel() + 1);
    Profile::SetCampaignRewardCollected(true);
    State_Main* menu = GameManager::OpenState<State_Main>(true);
    EXPECT_NE(menu, nullptr);
    // The tap goes to a real button, so the menu gets time to come in first.
    StepSeconds(1.5);
    Tap(menu->challengeButton->gameObject());
    auto* popup = dynamic_cast<Popup_Challenge*>(GameManager::CurrentPopup());
    EXPECT_NE(popup, nullptr);
    StepSeconds(1.0);
    return *popup;
  }

  // Gives the open state if it is a T and null otherwise, so one call both checks which screen is
  // up and gives access to it.
  template <class T>
  static T* Current() {
    return dynamic_cast<T*>(GameManager::CurrentState());
  }
};

TEST_F(ChallengeScreensTest, OnlyChallengesUpToTheProgressAreOpenAndTheNextIsHighlighted) {
  Popup_Challenge& popup = Selection(1);
  ASSERT_EQ(popup.challenges.size(), 10u);
  // The locks are read below with the index of the challenge list, so a length that differs has to
  // stop the test here.
  ASSERT_EQ(popup.challengesButtonLock.size(), popup.challenges.size());
  for (size_t i = 0; i < popup.challenges.size(); ++i) {
    // Progress 1 means that challenges 0 and 1 are open, while 2 to 9 carry a visible lock.
    EXPECT_EQ(popup.challengesButtonLock[i]->activeSelf(), i > 1) << "challenge " << i;
    EXPECT_EQ(popup.rewardLabels[i]->text,
              std::to_string(Popup_Challenge::Reward(static_cast<int>(i))));
  }
  // The highlight is compared by position: the particles must sit exactly on challenge 1, the one
  // the progress has reached.
  EXPECT_EQ(popup.particles->gameObject().rectTransform()->anchoredPosition(),
            popup.challenges[1]->gameObject().rectTransform()->anchoredPosition());

  // Counted after the selection is up, so ads asked for on the way here cannot hide one asked for
  // by the locked entry.
  const size_t adsBefore = fake->Calls("show").size();
  popup.Enter(4);  // locked: nothing happens
  EXPECT_EQ(fake->Calls("show").size(), adsBefore);
  EXPECT_EQ(GameManager::CurrentPopup(), &popup);

  Tap(popup.challenges[1]->gameObject());  // the ad is watched
  StepSeconds(1.0);
  // Entering closes the selection by itself, so no popup may be left above the play screen.
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  ASSERT_NE(Current<State_Playing>(), nullptr);
  EXPECT_TRUE(PlayInfo::level().IsChallenging());
  // The level number in a challenge is its index in the list, counted from 0.
  EXPECT_EQ(PlayInfo::level().number, 1);
}

TEST_F(ChallengeScreensTest, AfterAFailedAdTheChallengeIsSoldForATenthOfItsReward) {
  Popup_Challenge& popup = Selection(0);
  const int price = Popup_Challenge::Price(Popup_Challenge::Reward(0));
  // The test later sets the balance to price - 1, which is a sensible shortage only for a price
  // above zero.
  ASSERT_GT(price, 0);
  // Set before the tap, because the fake answers the ad request with whatever is stored at that
  // time.
  fake->adAnswer = kAdRefused;
  Tap(popup.challenges[0]->gameObject());
  StepSeconds(0.5);
  // The ad layer says why nothing was paid.
  if (dynamic_cast<Corvix::Popup_Confirm*>(GameManager::CurrentPopup()) != nullptr) {
    // The message lies above the selection and has to go before the selection is the current popup
    // again.
    PressBack();
    StepSeconds(1.0);
  }
  ASSERT_EQ(GameManager::CurrentPopup(), &popup) << "no ad watched, no challenge";
  // The refused ad changes the entry: its price label is shown, and the next tap on it spends gems
  // where the first one asked for an ad.
  EXPECT_EQ(popup.challengesPayGem[0]->text, std::to_string(price));
  EXPECT_TRUE(popup.challengesPayGem[0]->gameObject().activeInHierarchy());

  // One gem short is the closest balance that must still be refused, and the refusal must leave it
  // untouched.
  SetGems(price - 1);
  Tap(popup.challenges[0]->gameObject());
  auto* confirm = dynamic_cast<Corvix::Popup_Confirm*>(GameManager::CurrentPopup());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->descLabel->text, "Not enough gem!");
  EXPECT_EQ(Profile::Gems(), price - 1);
  PressBack();
  StepSeconds(1.0);

  // Three gems more than the price, so a correct payment leaves 3. With the exact price, a balance
  // wrongly reset to zero would look the same as a paid one.
  SetGems(price + 3);
  const size_t adsBefore = fake->Calls("show").size();
  Tap(popup.challenges[0]->gameObject());
  StepSeconds(1.0);
  EXPECT_EQ(Profile::Gems(), 3);
  ASSERT_NE(Current<State_Playing>(), nullptr);
  EXPECT_EQ(PlayInfo::level().number, 0);
  EXPECT_EQ(fake->Calls("show").size(), adsBefore) << "paid, not watched";
}

TEST_F(ChallengeScreensTest, RunningOutOfBallsOffersMoreForAnAd) {
  struct Case {
    const char* what;
    bool watch;
  };
  // Both cases run in one game. Selection opens the main menu again, which leaves the play screen
  // of the case before.
  for (const Case c : {Case{"watched", true}, Case{"declined", false}}) {
    SCOPED_TRACE(c.what);
    Popup_Challenge& popup = Selection(0);
    Tap(popup.challenges[0]->gameObject());
    StepSeconds(1.0);
    ASSERT_NE(Current<State_Playing>(), nullptr);
    // Empties the stock by hand in place of playing shots. Calling the losing hook then asks the
    // mode what to do, as the end of the balls would.
    PlayInfo::stats().currentBalls = 0;
    const PlayInfo::BoolHook losing = PlayInfo::onLosing();
    ASSERT_TRUE(losing);
    bool answered = false;
    bool keptOn = false;
    // The answer comes through this callback after the player has decided, so the flags tell "not
    // answered yet" apart from "answered with no".
    losing([&](bool keepMove) {
      answered = true;
      keptOn = keepMove;
    });
    StepSeconds(1.0);
    auto* offer = dynamic_cast<Popup_Challenge_Prelose*>(GameManager::CurrentPopup());
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->adButton->watchAdLabel->text, "x5");
    if (c.watch)
      Tap(offer->adButton->watchAdButton->gameObject());
    else
      PressBack();
    StepSeconds(1.0);
    // Declining must answer too, or whoever called the hook would get no decision.
    EXPECT_TRUE(answered);
    EXPECT_EQ(keptOn, c.watch);
    // From a stock of 0, a watched ad gives 0 + 5 = 5 balls, and a declined one leaves 0.
    EXPECT_EQ(PlayInfo::stats().currentBalls, c.watch ? 5 : 0);
    EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  }
}

TEST_F(ChallengeScreensTest, EachModeKeepsOnlyItsOwnPartsOfThePlayScreen) {
  Popup_Challenge& popup = Selection(0);
  Tap(popup.challenges[0]->gameObject());
  StepSeconds(1.0);
  State_Playing* challenge = Current<State_Playing>();
  ASSERT_NE(challenge, nullptr);
  const auto* counters = challenge->gameObject().GetComponentInChildren<UiScoreView>(true);
  ASSERT_NE(counters, nullptr) << "the ball stock shows in a challenge";
  EXPECT_EQ(counters->currScoreLabel->text, std::to_string(PlayInfo::stats().currentBalls));
  // The campaign's progress view must be gone from the challenge's screen, just as the ball
  // counter must be gone from the campaign's below.
  EXPECT_EQ(challenge->gameObject().GetComponentInChildren<UiLevelProgressView>(true), nullptr);

  // Going back through the menu makes the campaign open a play screen of its own, so the second
  // half does not look at the one trimmed for the challenge.
  GameManager::OpenState<State_Main>(true);
  StepSeconds(1.5);
  Kel::CampainLogic::StartGame();
  StepSeconds(1.0);
  State_Playing* campaign = Current<State_Playing>();
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->gameObject().GetComponentInChildren<UiScoreView>(true), nullptr);
  EXPECT_NE(campaign->gameObject().GetComponentInChildren<UiLevelProgressView>(true), nullptr);
}

TEST_F(ChallengeScreensTest, TheMenuLockSaysTheLevelChallengesOpenAt) {
  // A new player's level, at which the menu is expected to show its locked challenge button.
  Profile::SetLevel(1);
  State_Main* menu = GameManager::OpenState<State_Main>(true);
  ASSERT_NE(menu, nullptr);
  StepSeconds(1.5);
  const auto* lock = menu->challengeButtonLocked->GetComponentInChildren<UiChallengeLock>(true);
  ASSERT_NE(lock, nullptr);
  const auto* text = lock->gameObject().GetComponent<Platform::Text>();
  ASSERT_NE(text, nullptr);
  // Built from the configured level, so the test still holds when that setting changes.
  EXPECT_EQ(text->text, "LEVEL " + std::to_string(KelConfig::ABTest::ChallengeLevel()));
}

}  // namespace
