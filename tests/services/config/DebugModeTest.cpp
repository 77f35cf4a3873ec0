/*
 * Checks that the debug mode setting moves the console, the ad banner and a stored preference
 * together. One test switches it on and off at run time; the other stores the preference first and
 * lets Config::Instance pick it up. The fixture registers the framework module before either body
 * runs.
 */
#include <string>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/console/Console.h"
#include "platform/device/Application.h"
#include "platform/prefs/Preferences.h"
#include "services/ads/Ad.h"
#include "services/config/Config.h"

namespace {

using Corvix::Console;
using Infrastructure::Ad;
using Infrastructure::Config;

class DebugModeTest : public KelTest::SceneFixture {
 protected:
  DebugModeTest() { Corvix::RegisterModule(); }
};

TEST_F(DebugModeTest, SwitchingItOnShowsTheConsoleAndTakesTheBannerAwayForGood) {
  // Set to true first, so that the false below must come from the switch.
  Ad::Banner() = true;
  Config::SetDebugMode(true);
  EXPECT_TRUE(Console::Enabled());
  EXPECT_FALSE(Ad::Banner());
  EXPECT_EQ(Platform::Prefs::GetInt("FoundationConfigs.DebugMode"), 1);
  Step();
  Config::SetDebugMode(false);
  EXPECT_FALSE(Console::Enabled());
  // Switching off hides the console again but does not bring the banner back.
  EXPECT_FALSE(Ad::Banner());
  EXPECT_EQ(Platform::Prefs::GetInt("FoundationConfigs.DebugMode"), 0);
}

TEST_F(DebugModeTest, ARunStartedInDebugModeShowsTheConsoleWithTheConfigurationsInformation) {
  Platform::Prefs::SetInt("FoundationConfigs.DebugMode", 1);
  Ad::Banner() = true;
  Config::Instance();
  ASSERT_TRUE(Console::Enabled());
  EXPECT_FALSE(Ad::Banner());
  Step(2);
  EXPECT_EQ(Console::instance()->infoLabel->text,
            "Ver: " + Platform::Application::version() + "\nId: " + Console::DisplayDeviceID());
  ASSERT_TRUE(Console::OnDisplayInfo());
  EXPECT_EQ(Console::OnDisplayInfo()("anything"), Console::instance()->infoLabel->text);
}

}  // namespace
