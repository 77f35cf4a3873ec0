// The campaign through the game's own screen templates: the main menu's level, locks and
// buttons, and where a won, lost or skipped level leaves the player.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../../services/sablefin/FakeServices.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "game/GameModule.h"
#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/modes/CampainLogic.h"
#include "game/profile/Profile.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/State_Main.h"
#include "platform/device/Application.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"

namespace {

using Corvix::GameManager;
using Kel::Profile;

/// The game's own content and screen templates on a canvas.
class CampaignScreensTest : public KelTest::UiFixture {
 protected:
  CampaignScreensTest() {
    EXPECT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    auto options = DefaultOptions();
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    RestartUi(options);
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    Kel::RegisterModule();
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
    fake = KelTest::FakeServices::Install();
    GameManager::SetCanvas(&canvas());
    Platform::GameObject::Create("Game").AddComponent<GameManager>();
  }

  template <class T>
  T* Current() {
    return dynamic_cast<T*>(GameManager::CurrentState());
  }

  /// The menu at `level`, once it has shown itself.
  State_Main& Menu(int level) {
    Profile::SetLevel(level);
    State_Main* menu = GameManager::OpenState<State_Main>(true);
    EXPECT_NE(menu, nullptr);
    StepSeconds(1.5);
    return *menu;
  }

  using UiFixture::Tap;
  void Tap(const Platform::Component& part) { Tap(part.gameObject()); }

  std::shared_ptr<KelTest::FakeServices> fake;

 private:
  KelTest::ScratchFolder catalogue_;
};

TEST_F(CampaignScreensTest, TheMenuShowsTheLevelAndLocksWhatTheLevelHasNotReached) {
  // Challenges from level 5, the first lucky spin at level 10.
  struct Case {
    int level;
    bool challengeLocked;
    bool luckyLocked;
  };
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

TEST_F(CampaignScreensTest, TheLuckyButtonKeepsTheSpinUntilAWheelCanOpen) {
  Kel::Config::ProfilePreset().luckyLevelInterval = 5;
  Profile::SetLuckyLevel(10);
  State_Main& menu = Menu(12);
  ASSERT_FALSE(menu.luckyButtonLocked->activeSelf());
  KelTest::LogCapture log;
  Tap(*menu.luckyButton);  // no wheel in the content yet: the spin is not spent
  EXPECT_EQ(Profile::LuckyLevel(), 10);
  EXPECT_FALSE(menu.luckyButtonLocked->activeSelf());
  EXPECT_TRUE(log.Problems().empty());
}

TEST_F(CampaignScreensTest, TheInstagramVisitPaysOnceAndHidesItsButton) {
  State_Main& menu = Menu(2);
  const int gems = Profile::Gems();
  ASSERT_TRUE(menu.instaButton->gameObject().activeSelf());
  Tap(*menu.instaButton);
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
  Kel::PlayInfo::stats().grabbedGems = 7;
  Kel::PlayInfo::onWin()(nullptr);  // as the playing screen does when the player finishes first

  EXPECT_EQ(Profile::Level(), 5);
  EXPECT_EQ(Profile::Gems(), gems + 7);
  State_Win* win = Current<State_Win>();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->winAmount(), Kel::Config::Rewards().winRewardGem);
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
    State_Main& menu = Menu(4);
    Tap(*menu.startButton);
    const int gems = Profile::Gems();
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
    EXPECT_EQ(Profile::Level(), skip ? 5 : 4);
    EXPECT_EQ(next->LevelNumber->text, "LEVEL " + std::to_string(skip ? 5 : 4));
    EXPECT_EQ(Profile::Gems(), gems);
  }
}

}  // namespace
