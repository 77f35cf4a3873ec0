/*
 * Opens the popup from its template on a live canvas and checks that its parts are bound and that
 * nothing was logged as a problem.
 */
#include "services/ui/Popup_Rewarditial.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"

namespace {

using Corvix::GameManager;

class PopupRewarditialTest : public KelTest::UiFixture {};

TEST_F(PopupRewarditialTest, TheTemplateOpensWithEveryPartInPlace) {
  Corvix::RegisterModule();
  Infrastructure::RegisterModule();
  GameManager::SetCanvas(&canvas());
  Platform::GameObject::Create("Game").AddComponent<GameManager>();
  // Starts listening before the popup opens, so warnings raised while it is being built count too.
  KelTest::LogCapture log;
  auto* popup = GameManager::OpenPopup<Infrastructure::Popup_Rewarditial>();
  Frame(30);
  ASSERT_NE(popup, nullptr);
  // Fatal, because the checks below dereference these parts.
  ASSERT_TRUE(popup->title && popup->description && popup->countingLabel && popup->noThanksButton);
  EXPECT_FALSE(popup->title->text.empty());
  EXPECT_TRUE(popup->noThanksButton->gameObject().activeInHierarchy());
  // Each problem becomes a failure of its own, so one run lists them all.
  for (const auto& problem : log.Problems())
    ADD_FAILURE() << problem;
}

}  // namespace
