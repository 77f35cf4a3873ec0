// The campaign through the game's own screen templates: the main menu's level, locks and
// buttons, and where a won, lost or skipped level leaves the player.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../../services/sablefin/FakeServices.h"
#include "../GameContentFixture.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "game/GameModule.h"
#include "game/ads/Ad.h"
#include "game/bootstrap/Game.h"
#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/modes/CampainLogic.h"
#include "game/profile/Profile.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/Popup_Lucky_Spin.h"
#include "game/screens/Popup_Settings.h"
#include "game/screens/State_Main.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "services/ServicesModule.h"
#include "services/ads/Ad.h"

namespace {

using Corvix::GameManager;
using Kel::Profile;

/// The game's own content and screen templates on a canvas.
class CampaignScreensTest : public KelTest::GameContentFixture {
 protected:
  CampaignScreensTest() { StartGame<Corvix::Game>(); }

  template <class T>
  T* Current() {
    // Gives null when another screen is current, so tests use it both to check which screen is up
    // and to reach its parts.
    return dynamic_cast<T*>(GameManager::CurrentState());
  }

  /// The menu at `level`, once it has shown itself.
  State_Main& Menu(int level) {
    // The level has to be in the profile before the menu opens, because the menu shows it and
    // builds that level behind itself.
    Profile::SetLevel(level);
    State_Main* menu = GameManager::OpenState<State_Main>(true);
    EXPECT_NE(menu, nullptr);
    StepSeconds(1.5);
    return *menu;
  }

  using UiFixture::Tap;
  // Declaring a Tap here hides the inherited overloads, which is why the using line above brings
  // them back. This one only saves spelling out the component's object.
  void Tap(const Platform::Component& part) { Tap(part.gameObject()); }
  /// A tap on the playing screen clear of its buttons, where nothing takes the pointer.
  void TapEmptyScreen() {
    // The tap is injected as pointer input at a screen position instead of being aimed at an
    // object, and the frames after it let the game handle it.
    Platform::Input::InjectTap({270.0f, 430.0f});
    Frame(3);
  }
  /// The menu at `level`, then START: the level is playing.
  State_Playing& Play(int level) {
    State_Main& menu = Menu(level);
    Tap(*menu.startButton);
    State_Playing* playing = Current<State_Playing>();
    EXPECT_NE(playing, nullptr);
    EXPECT_NE(Playground::player(), nullptr);
    return *playing;
  }
};

TEST_F(CampaignScreensTest, TheMenuShowsTheLevelAndLocksWhatTheLevelHasNotReached) {
  // Challenges from level 5, the first lucky spin at level 10.
  struct Case {
    int level;
    bool challengeLocked;
    bool luckyLocked;
  };
  // The cases sit on both sides of each bound: challenges are locked at 4 and open at 5, and the
  // spin is still locked at 5 and open at 10.
  for (const Case c :
       {Case{1, true, true}, Case{4, true, true}, Case{5, false, true}, Case{10, false, false}}) {
    SCOPED_TRACE(c.level);
    State_Main& menu = Menu(c.level);
    EXPECT_EQ(menu.LevelNumber->text, "LEVEL " + std::to_string(c.level));
    EXPECT_EQ(menu.challengeButtonLocked->activeSelf(), c.challengeLocked);
    EXPECT_EQ(menu.luckyButtonLocked->activeSelf(), c.luckyLocked);
    EXPECT_EQ(Kel::PlayInfo::level().number, c.level);  // the level is built behind the menu
  }
  // The lock says where the spin opens.
  State_Main& menu = Menu(3);
  const auto* caption = menu.luckyButtonLocked->GetComponentInChildren<UiLuckySpinLock>();
  ASSERT_NE(caption, nullptr);
  const auto* text = caption->gameObject().GetComponent<Platform::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "LEVEL 10");
}

// A plain TEST is enough because the function is static and works from its two arguments. The
// result is strictly above the level, so 10 every 10 gives 20, and 12 every 5 gives 15. An
// interval of zero or less gives 0, which also avoids dividing by zero.
TEST(NextLuckyLevel, IsTheNextMultipleOfTheIntervalAboveTheLevel) {
  struct Case {
    int level, interval, next;
  };
  for (const Case c : {Case{7, 10, 10}, Case{10, 5, 15}, Case{10, 10, 20}, Case{12, 5, 15},
                       Case{0, 5, 5}, Case{7, 0, 0}, Case{7, -3, 0}}) {
    EXPECT_EQ(State_Main::NextLuckyLevel(c.level, c.interval), c.next)
        << c.level << " every " << c.interval;
  }
}

TEST_F(CampaignScreensTest, TheLuckyButtonOpensTheWheelAndMovesTheNextSpinOn) {
  Kel::Config::ProfilePreset().luckyLevelInterval = 5;
  // A spin due at level 10 is open at level 12. Opening the wheel moves it to the next multiple of
  // 5 above 12, which is 15, so the button locks again at once.
  Profile::SetLuckyLevel(10);
  State_Main& menu = Menu(12);
  ASSERT_FALSE(menu.luckyButtonLocked->activeSelf());
  Tap(*menu.luckyButton);
  EXPECT_NE(dynamic_cast<Popup_Lucky_Spin*>(GameManager::CurrentPopup()), nullptr);
  // The move happens when the wheel opens, not when it is spun, so closing the wheel without a
  // spin does not bring this turn back.
  EXPECT_EQ(Profile::LuckyLevel(), 15);
  EXPECT_TRUE(menu.luckyButtonLocked->activeSelf());
}

TEST_F(CampaignScreensTest, AClosingPopupLetsTheFirstTapThroughToTheMenu) {
  Kel::Config::ProfilePreset().luckyLevelInterval = 5;
  Profile::SetLuckyLevel(10);
  State_Main& menu = Menu(12);
  Tap(*menu.luckyButton);
  Corvix::GameState* wheel = GameManager::CurrentPopup();
  ASSERT_NE(wheel, nullptr);
  // The wheel is given time to finish appearing, so that what follows tests a popup on its way
  // out.
  StepSeconds(1.5);
  GameManager::Back(wheel);  // its hide animation runs on
  // One frame is enough for the popup to stop being current, yet leaves its hide animation
  // unfinished. A longer wait would let the animation end and the test would no longer cover a tap
  // made during it.
  Frame(1);
  ASSERT_EQ(GameManager::CurrentPopup(), nullptr);
  Tap(*menu.startButton);
  EXPECT_NE(Current<State_Playing>(), nullptr) << "the first tap on START after the popup";
}

TEST_F(CampaignScreensTest, TheInstagramVisitPaysOnceAndHidesItsButton) {
  State_Main& menu = Menu(2);
  const int gems = Profile::Gems();
  ASSERT_TRUE(menu.instaButton->gameObject().activeSelf());
  Tap(*menu.instaButton);
  // The gems are in the profile right after the tap, before their flight on screen has run. That
  // is what lets the menu close early without losing them.
  EXPECT_EQ(Profile::Gems(), gems + State_Main::kInstaGems);
  EXPECT_TRUE(Profile::Insta());
  EXPECT_FALSE(menu.instaButton->gameObject().activeSelf());
  EXPECT_EQ(Platform::Application::lastOpenedURL(), Kel::Config::Socials().instagramUrlGlobal);

  // The menu closing before the gems fly keeps them; the next menu has no button to press.
  State_Main& again = Menu(2);
  StepSeconds(1.0);
  EXPECT_EQ(Profile::Gems(), gems + State_Main::kInstaGems);
  EXPECT_FALSE(again.instaButton->gameObject().activeSelf());
}

TEST_F(CampaignScreensTest, BackOnTheMenuAsksBeforeQuitting) {
  Menu(1);
  PressBack();
  auto* confirm = dynamic_cast<Corvix::Popup_Confirm*>(GameManager::CurrentPopup());
  ASSERT_NE(confirm, nullptr);
  PressBack();  // back on the question is "no"
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  // Answering "no" has to leave no quit request behind, or the check after the second question
  // would pass without the OK button doing anything.
  EXPECT_FALSE(Platform::Application::quitRequested());

  PressBack();
  confirm = dynamic_cast<Corvix::Popup_Confirm*>(GameManager::CurrentPopup());
  ASSERT_NE(confirm, nullptr);
  Tap(*confirm->okButton);
  EXPECT_TRUE(Platform::Application::quitRequested());
}

TEST_F(CampaignScreensTest, AWonLevelPaysItsGemsAndTheNextMenuIsOneLevelOn) {
  State_Main& menu = Menu(4);
  Tap(*menu.startButton);
  ASSERT_NE(Current<State_Playing>(), nullptr);
  const int gems = Profile::Gems();
  // The gems picked up on the track are paid apart from the win reward: 7 arrive as soon as the
  // level is won, and the reward only when the player leaves the win screen.
  Kel::PlayInfo::stats().grabbedGems = 7;
  Kel::PlayInfo::onWin()(nullptr);  // as the playing screen does when the player finishes first

  // The level moves from 4 to 5 in the win hook itself, before the win screen has been answered.
  EXPECT_EQ(Profile::Level(), 5);
  EXPECT_EQ(Profile::Gems(), gems + 7);
  State_Win* win = Current<State_Win>();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->winAmount(), Kel::Config::Rewards().winRewardGem);
  // The win screen opens only after the racer's flight to the podium, so its button cannot be
  // tapped straight away.
  StepSeconds(3.0);
  Tap(*win->noButton);  // the plain reward, no ad
  StepSeconds(6.0);
  State_Main* next = Current<State_Main>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->LevelNumber->text, "LEVEL 5");
  EXPECT_EQ(Profile::Gems(), gems + 7 + Kel::Config::Rewards().winRewardGem);
  EXPECT_EQ(GameManager::History().size(), 1u);  // the menu afresh, nothing to go back to
}

TEST_F(CampaignScreensTest, ALostLevelIsPlayedAgainUnlessSkippedAndSkippingPaysNothing) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skip" : "try again");
    // Setting level 4 again for each round keeps the rounds independent of each other.
    State_Main& menu = Menu(4);
    Tap(*menu.startButton);
    const int gems = Profile::Gems();
    // Gems picked up during a lost level are forfeited on both ways out, so the total below has to
    // equal the one read before the loss.
    Kel::PlayInfo::stats().grabbedGems = 7;
    Kel::PlayInfo::onLosed()(nullptr);
    State_Lose* lose = Current<State_Lose>();
    ASSERT_NE(lose, nullptr);
    StepSeconds(3.0);
    if (skip) {
      Tap(*lose->adButton);
      StepSeconds(40.0);  // the rewarded ad plays to its end
    } else {
      Tap(*lose->tryAgainButton);
      StepSeconds(1.0);
    }
    State_Main* next = Current<State_Main>();
    ASSERT_NE(next, nullptr);
    // Skipping moves the player on to level 5 as a win would, but without the gems; trying again
    // stays at 4.
    EXPECT_EQ(Profile::Level(), skip ? 5 : 4);
    EXPECT_EQ(next->LevelNumber->text, "LEVEL " + std::to_string(skip ? 5 : 4));
    EXPECT_EQ(Profile::Gems(), gems);
  }
}

TEST_F(CampaignScreensTest, TheStartTapThrowsNothingAndATapOnTheEmptyScreenThrows) {
  State_Main& menu = Menu(1);
  // Read before START is tapped, so that a tap which both pressed the button and reached the
  // playing screen would show up as a missing ball.
  const int balls = Kel::PlayInfo::stats().currentBalls;  // one fewer with every throw
  Tap(*menu.startButton);
  ASSERT_NE(Current<State_Playing>(), nullptr);
  Player* hero = Playground::player();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, balls) << "the START tap was the button's";
  EXPECT_NE(hero->ball(), nullptr);
  // Level 1 has no rival: without a throw nobody scores, however long the racer waits.
  StepSeconds(3.0);
  EXPECT_EQ(Kel::PlayInfo::stats().currentSegmentIndex, 0);
  EXPECT_EQ(hero->State(), Player::StateMode::Playing);
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, balls);
  TapEmptyScreen();
  EXPECT_EQ(Kel::PlayInfo::stats().currentBalls, balls - 1);
  EXPECT_EQ(hero->ball(), nullptr) << "thrown";
}

TEST_F(CampaignScreensTest, TheTapHintShowsAtLevelOneUntilTheFirstThrowAndNeverOnceALevelWasWon) {
  // A new player at level 1: the hint, until a tap throws (the hint itself takes no tap).
  State_Playing& first = Play(1);
  ASSERT_NE(first.tapHint, nullptr);
  ASSERT_TRUE(first.tapHint->activeInHierarchy());
  const auto* label = first.tapHint->GetComponentInChildren<Platform::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "TAP TO THROW");
  // The hint does not run on a timer, so time passing without a throw must leave it up.
  StepSeconds(2.0);
  EXPECT_TRUE(first.tapHint->activeInHierarchy()) << "it waits for the throw";
  // The hint lies over the playing screen but does not take the pointer, so a tap aimed at it
  // reaches the game and throws the ball.
  Tap(*first.tapHint);
  EXPECT_EQ(Playground::player()->ball(), nullptr) << "a tap on the hint throws";
  EXPECT_FALSE(first.tapHint->activeInHierarchy());

  // Played again without a win, level 1 shows it again; other levels never do.
  EXPECT_TRUE(Play(1).tapHint->activeInHierarchy());
  EXPECT_FALSE(Play(2).tapHint->activeInHierarchy());

  // Once a level is won, level 1 no longer shows it.
  Play(1);
  // Winning sets a lasting mark in the profile. Play then puts the level back to 1, so the hint's
  // absence comes from that mark and not from the level number.
  Kel::PlayInfo::onWin()(nullptr);
  EXPECT_TRUE(Profile::LevelWon());
  EXPECT_FALSE(Play(1).tapHint->activeInHierarchy());
}

TEST(TapHint, IsForTheFirstCampaignLevelOfAPlayerWhoHasNotWonALevel) {
  using Mode = Kel::Info::Level::Mode;
  struct Case {
    Mode mode;
    int number;
    bool won;
    bool shown;
  };
  // Each of the four hidden cases differs from the shown one in a single condition: a level
  // already won, another number, or another mode.
  for (const Case c :
       {Case{Mode::Campaign, 1, false, true}, Case{Mode::Campaign, 1, true, false},
        Case{Mode::Campaign, 2, false, false}, Case{Mode::Challenging, 1, false, false},
        Case{Mode::Bonus, 1, false, false}}) {
    Kel::Info::Level level;
    level.mode = c.mode;
    level.number = c.number;
    EXPECT_EQ(State_Playing::ShowsTapHint(level, c.won), c.shown)
        << Kel::Info::Level::ModeName(c.mode) << " " << c.number << (c.won ? ", won" : "");
  }
}

TEST_F(CampaignScreensTest, TheBackKeyUnderTheLevelEndAdLeavesTheWinScreenAndEveryWayOutPaysOnce) {
  const int reward = Kel::Config::Rewards().winRewardGem;
  // For this ad place the reward is a multiplier and not a gem amount: a win reward of 50 and a
  // place reward of 3 would pay 150.
  const int claimed = reward * Kel::Ad::Places::campaignWinClaim().reward;
  struct Case {
    const char* way;
    int paid;
  };
  for (const Case& c : {Case{"the plain reward's button", reward}, Case{"the back key", reward},
                        Case{"the claim ad, then next", claimed}}) {
    SCOPED_TRACE(c.way);
    Play(1);
    // Read before the win hook runs, so that a payment made too early, while the ad is still up,
    // would be noticed.
    const int gems = Profile::Gems();
    Kel::PlayInfo::onWin()(nullptr);
    State_Win* win = Current<State_Win>();
    ASSERT_NE(win, nullptr);
    // Without a prepared answer the fake leaves the ad showing, which gives the test time to press
    // back underneath it. This has to come before the wait during which the ad opens.
    fake->adAnswer.reset();  // the level-end ad stays up until answered
    StepSeconds(4.5);
    ASSERT_TRUE(Infrastructure::Ad::Showing()) << "the level-end ad is up";
    PressBack();
    // Two presses make sure the ad keeps taking the key and does not let the second one through to
    // the win screen.
    PressBack();
    ASSERT_EQ(Current<State_Win>(), win) << "the back key is the ad's";
    EXPECT_EQ(Profile::Gems(), gems);
    // The level-end ad was displayed but earned nothing, so closing it must not pay the claim.
    fake->AnswerAd(R"({"displayed":"true","reward_earned":"false"})");
    Frame(2);
    ASSERT_FALSE(Infrastructure::Ad::Showing());

    // From here on the fake answers by itself. The claim path needs an earned reward, or the
    // multiplied amount would not be paid.
    fake->adAnswer = R"({"displayed":"true","reward_earned":"true"})";
    // The text is wrapped in a std::string because comparing two const char pointers would compare
    // addresses.
    if (c.way == std::string("the plain reward's button")) {
      Tap(*win->noButton);
    } else if (c.way == std::string("the back key")) {
      PressBack();
    } else {
      // Claiming takes two steps: the ad multiplies the reward, and the next button then leaves
      // the screen. The pause lets the ad's answer arrive in between.
      Tap(*win->adButton->watchAdButton);
      StepSeconds(2.0);
      Tap(*win->nextButton);
    }
    StepSeconds(5.0);
    ASSERT_NE(Current<State_Main>(), nullptr) << "back at the menu";
    EXPECT_EQ(Profile::Gems(), gems + c.paid);
    PressBack();  // the quit question: nothing more is paid
    GameManager::ClosePopup(true);
    StepSeconds(1.0);
    // Checked again because pressing back on the menu and closing the question must not set off a
    // payment left over from the win screen.
    EXPECT_EQ(Profile::Gems(), gems + c.paid);
  }
}

TEST_F(CampaignScreensTest, KeysAndTapsDuringTheFinishFlightLeaveTheWinScreenToOpenAndPay) {
  const int reward = Kel::Config::Rewards().winRewardGem;
  Play(1);
  const int gems = Profile::Gems();
  Kel::PlayInfo::onWin()(nullptr);  // the racer starts its flight to the podium
  State_Win* win = Current<State_Win>();
  ASSERT_NE(win, nullptr);
  // Three rounds of 0.3 seconds come to about 0.9 seconds of back keys and taps, all made before
  // the win screen has opened. None of them may close the screen or pay out early.
  for (int i = 0; i < 3; ++i) {
    PressBack();
    TapEmptyScreen();
    StepSeconds(0.3);
  }
  ASSERT_EQ(Current<State_Win>(), win) << "the win screen waits for the flight, then opens";
  EXPECT_EQ(Profile::Gems(), gems);
  StepSeconds(3.0);
  // Exactly one show call means that the presses during the flight neither suppressed the
  // level-end ad nor asked for a second one.
  EXPECT_EQ(fake->Calls("show").size(), 1u) << "the level-end ad came";
  Tap(*win->noButton);
  StepSeconds(5.0);
  ASSERT_NE(Current<State_Main>(), nullptr);
  EXPECT_EQ(Profile::Gems(), gems + reward);
}

TEST_F(CampaignScreensTest, TheSettingsCloseButtonClosesThePopup) {
  State_Main& menu = Menu(1);
  Tap(*menu.settingsButton);
  StepSeconds(1.0);
  auto* settings = dynamic_cast<Popup_Settings*>(GameManager::CurrentPopup());
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(settings->closeButton, nullptr);
  ASSERT_TRUE(settings->closeButton->gameObject().activeInHierarchy());

  // It sits on the panel, under the code field.
  canvas().UpdateLayout();
  auto screenRect = [](const Platform::GameObject& o) {
    return Platform::RectTransformUtility::ScreenRect(*o.rectTransform());
  };
  const Platform::Rect close = screenRect(settings->closeButton->gameObject());
  const Platform::Rect panel = screenRect(settings->transform().Find("Panel")->gameObject());
  const Platform::Rect code = screenRect(settings->codeInput->gameObject());
  // With both opposite corners inside the panel, the whole button is inside, because both shapes
  // are upright rectangles.
  EXPECT_TRUE(panel.Contains(close.min()) && panel.Contains(close.max()));
  // Screen y grows upwards, so y plus height is the button's top edge, and it has to lie below the
  // bottom edge of the code field.
  EXPECT_LT(close.y + close.height, code.y);

  Tap(*settings->closeButton);
  StepSeconds(1.0);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_NE(Current<State_Main>(), nullptr);
  // The same menu object is used again, which shows that closing the popup left its settings
  // button working.
  Tap(*menu.settingsButton);  // and it opens again
  StepSeconds(1.0);
  EXPECT_NE(dynamic_cast<Popup_Settings*>(GameManager::CurrentPopup()), nullptr);
}

}  // namespace
