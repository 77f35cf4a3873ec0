// The game's store page: this build's identifier on the configured store, handed to the
// desktop's link opener as it stands.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeOpener.h"
#include "SceneFixture.h"
#include "framework/core/Core.h"
#include "framework/core/SocialAndSharing.h"
#include "platform/device/Application.h"

namespace {

using Corvix::SocialAndSharing;

class SocialAndSharingTest : public KelTest::SceneFixture {};

TEST_F(SocialAndSharingTest, OpensTheDetailsPageOfThisBuildsIdentifier) {
  KelTest::FakeOpener opener;
  // A player's desktop run, not the fixture's headless one.
  Platform::Application::Setup(Platform::Application::folders(), /*headless=*/false);
  ASSERT_EQ(Platform::Application::identifier(), "com.kelvane.kel");
  EXPECT_TRUE(SocialAndSharing::OpenPage());
  const auto calls = opener.Calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.kelvane.kel"});
}

TEST_F(SocialAndSharingTest, TheStoreIsASetting) {
  Corvix::Core::Instance().storeAddress = "https://store.example.org/";
  EXPECT_EQ(SocialAndSharing::PageAddress(),
            "https://store.example.org/store/apps/details?id=com.kelvane.kel");
  // A store address that is not a web address opens nothing.
  Corvix::Core::Instance().storeAddress = "market:";
  EXPECT_FALSE(SocialAndSharing::OpenPage());
}

}  // namespace
