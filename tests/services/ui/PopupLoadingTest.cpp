/*
 * Exercises the loading cover three ways: by hand with Loading::Show and Loading::Hide, through
 * the start-up path, and through the bar drawn on it. The start-up cases call
 * Popup_Loading::OnRuntimeInitialize and then Loader::OnRuntimeInitialize, and step time against a
 * load that is quick, slow or held back by the test. The bar's arithmetic has a table case that
 * needs no scene.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "platform/device/Application.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "services/ServicesModule.h"
#include "services/config/Config.h"
#include "services/loader/Loader.h"
#include "services/ui/Popup_Loading.h"
#include "services/ui/UiLoadingBar.h"

namespace {

using Corvix::GameManager;

class PopupLoadingTest : public KelTest::UiFixture {
 protected:
  // GoogleTest builds a new fixture for every test, so the modules and the canvas are set up
  // before each body opens a popup.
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
  // One Hide more than there were Shows: the count has to stay at 0, since a count of -1 would
  // leave the next Show unbalanced.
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
  // Three Hides against one Show would close an ordinary cover, so only the forced update can be
  // keeping this one open.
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
  // The handler reads the log at the moment of the quit request, so a page opened only afterwards
  // would leave the flag false.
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
  // 2.9 + 0.3 = 3.2 s, just past the three-second minimum.
  StepSeconds(0.3);
  EXPECT_EQ(Popup_Loading::instance(), nullptr);
}

TEST_F(PopupLoadingTest, ASlowLoadKeepsTheCoverUntilItCompletes) {
  // The action is added before the loader starts and waits 5 s, longer than the 3 s minimum, so
  // the load decides when the cover goes.
  Infrastructure::Loader::AddPostloadAction(
      50, []() -> Platform::Task<> { co_await Platform::WaitForSeconds(5.0f); });
  Popup_Loading::OnRuntimeInitialize();
  Infrastructure::Loader::OnRuntimeInitialize();
  // At 4.9 s the minimum time is long over and only the waiting action can still hold the cover.
  StepSeconds(4.9);
  EXPECT_NE(Popup_Loading::instance(), nullptr);
  // Then the bar eases to its end before the cover goes.
  StepSeconds(0.4 + Popup_Loading::kBarCatchUpSeconds);
  EXPECT_EQ(Popup_Loading::instance(), nullptr);
}

TEST(UiLoadingBarTarget, TheLowerOfWorkDoneAndTheMinimumTimeGoneBy) {
  using Infrastructure::UiLoadingBar;
  // The time share is seconds / 3, so 1.5 s caps finished work at 0.5, while 0.4 of the work stays
  // 0.4 even after 10 s. Work outside 0 to 1 is clamped: 2.0 shows as 1 and -1.0 as 0.
  struct Case {
    float work, seconds, shown;
  } cases[] = {
      {1.0f, 0.0f, 0.0f}, {1.0f, 1.5f, 0.5f},  {0.4f, 10.0f, 0.4f},
      {2.0f, 5.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {0.9f, 2.7f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.work << " after " << c.seconds << " s");
    EXPECT_FLOAT_EQ(UiLoadingBar::Target(c.work, c.seconds), c.shown);
  }
}

TEST_F(PopupLoadingTest, TheBarFollowsTheWorkNeverRunsBackAndFillsOnlyWhenLoadingCompletes) {
  using Infrastructure::Loader;
  // Shared between the test and the stored action, so setting it here ends the wait inside the
  // coroutine.
  auto profileRead = std::make_shared<bool>(false);
  Loader::AddPostloadAction(50, [profileRead]() -> Platform::Task<> {
    while (!*profileRead)
      co_await Platform::NextFrame();
  });
  Loader::AddPostloadAction(60, []() -> Platform::Task<> { co_await Platform::NextFrame(); });
  Popup_Loading::OnRuntimeInitialize();
  Loader::OnRuntimeInitialize();
  Frame();
  ASSERT_NE(Popup_Loading::instance(), nullptr);
  auto* bar = Popup_Loading::instance()
                  ->gameObject()
                  .GetComponentInChildren<Infrastructure::UiLoadingBar>();
  ASSERT_NE(bar, nullptr);
  Platform::RectTransform* fill = bar->gameObject().rectTransform();
  ASSERT_NE(fill, nullptr);

  float last = bar->shown();
  // Equal values pass, because the bar may stand still while the load is held. The last sample is
  // kept in a local for the checks made after the cover has gone.
  const auto sample = [&] {
    EXPECT_GE(bar->shown(), last) << "the bar ran back";
    last = bar->shown();
  };
  // 300 frames are 5 s at 60 frames a second, past the 3 s minimum, so time no longer limits the
  // bar and only unfinished work does.
  for (int i = 0; i < 5 * 60; ++i) {
    Frame();
    sample();
    ASSERT_LT(bar->shown(), 1.0f) << "full before loading completed, at frame " << i;
  }
  // Held on the profile: the resources and the first action are done, the rest is not.
  EXPECT_NEAR(bar->shown(), Loader::Progress(), 0.01f);
  EXPECT_GT(bar->shown(), 0.2f);
  EXPECT_LT(bar->shown(), 0.8f);
  // The width runs in a straight line from emptyWidth at 0 to fullWidth at 1; a shown value of 0.5
  // would lie halfway between them.
  EXPECT_NEAR(fill->sizeDelta.x, bar->emptyWidth + (bar->fullWidth - bar->emptyWidth) * last, 0.5f);

  *profileRead = true;
  // The 10 s limit ends the loop if the cover never closes, and the check below then fails instead
  // of the test hanging.
  while (Popup_Loading::instance() != nullptr && Platform::Time::time() < 10.0f) {
    Frame();
    sample();
  }
  EXPECT_EQ(Popup_Loading::instance(), nullptr);
  EXPECT_FLOAT_EQ(last, 1.0f) << "the cover went with the bar short of its end";
  EXPECT_NEAR(fill->sizeDelta.x, bar->fullWidth, 0.5f);
}

}  // namespace
