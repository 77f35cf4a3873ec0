#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "platform/device/Application.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "services/ServicesModule.h"
#include "services/config/Config.h"
#include "services/loader/Loader.h"
#include "services/ui/Popup_Loading.h"

namespace {

using Corvix::GameManager;

class PopupLoadingTest : public KelTest::UiFixture {
 protected:
  PopupLoadingTest() {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    GameManager::SetCanvas(&canvas());
  }
};

TEST_F(PopupLoadingTest, ShowsNestAndOnlyTheLastHideCloses) {
  Loading::Show();
  Loading::Show();
  ASSERT_NE(Popup_Loading::instance(), nullptr);
  EXPECT_EQ(GameManager::Popups().size(), 1u) << "one cover however many shows";
  Loading::Hide();
  EXPECT_NE(GameManager::CurrentPopup(), nullptr);
  Loading::Hide();
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_EQ(Popup_Loading::instance(), nullptr);
  Loading::Hide();
  EXPECT_EQ(Popup_Loading::count(), 0);
}

TEST_F(PopupLoadingTest, ForcedUpdateShowsTheUpdateContentAndNeverHides) {
  Infrastructure::Config::Update().mode = Infrastructure::Model::Update::Mode::Force;
  Loading::Show();
  Frame(2);
  Popup_Loading* cover = Popup_Loading::instance();
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->updateObject->activeSelf());
  EXPECT_FALSE(cover->defaultObject->activeSelf());
  for (int i = 0; i < 3; ++i)
    Loading::Hide();
  Frame(2);
  EXPECT_EQ(GameManager::CurrentPopup(), cover);
}

TEST_F(PopupLoadingTest, UpdateOpensTheGamesStorePageThenQuits) {
  Infrastructure::Config::Update().mode = Infrastructure::Model::Update::Mode::Force;
  Loading::Show();
  Frame(2);
  Popup_Loading* cover = Popup_Loading::instance();
  ASSERT_NE(cover, nullptr);
  ASSERT_TRUE(cover->updateButton);
  KelTest::LogCapture log;
  // The page is open by the time the quit is asked for.
  bool openedBeforeQuit = false;
  Platform::Application::SetQuitHandler([&] {
    for (const std::string& line : log.Lines()) {
      openedBeforeQuit = openedBeforeQuit ||
                         line == "[Share] Open https://play.google.com/store/apps/details?id=" +
                                     Platform::Application::identifier();
    }
  });
  Tap(cover->updateButton->gameObject());
  EXPECT_TRUE(Platform::Application::quitRequested());
  EXPECT_TRUE(openedBeforeQuit);
}

TEST_F(PopupLoadingTest, TheBackKeyDoesNotCloseTheCover) {
  Platform::GameObject::Create("Game").AddComponent<GameManager>();
  Loading::Show();
  PressBack();
  EXPECT_NE(Popup_Loading::instance(), nullptr);
}

TEST_F(PopupLoadingTest, AtStartUpTheCoverStaysThreeSecondsAndUntilLoadingCompletes) {
  Popup_Loading::OnRuntimeInitialize();
  Infrastructure::Loader::OnRuntimeInitialize();
  ASSERT_NE(Popup_Loading::instance(), nullptr);
  StepSeconds(2.9);
  EXPECT_NE(Popup_Loading::instance(), nullptr) << "loading finished long ago, 3 s have not";
  StepSeconds(0.3);
  EXPECT_EQ(Popup_Loading::instance(), nullptr);
}

TEST_F(PopupLoadingTest, ASlowLoadKeepsTheCoverUntilItCompletes) {
  Infrastructure::Loader::AddPostloadAction(
      50, []() -> Platform::Task<> { co_await Platform::WaitForSeconds(5.0f); });
  Popup_Loading::OnRuntimeInitialize();
  Infrastructure::Loader::OnRuntimeInitialize();
  StepSeconds(4.9);
  EXPECT_NE(Popup_Loading::instance(), nullptr);
  StepSeconds(0.4);
  EXPECT_EQ(Popup_Loading::instance(), nullptr);
}

}  // namespace
