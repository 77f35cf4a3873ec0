/*
 * Starts the game's entry component in a restarted scene and checks that debug mode turns the
 * console on and the banner off. The stored preference is set before either the configuration or
 * the component exists. Both creation orders are tried, since the result must not depend on which
 * comes first.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/console/Console.h"
#include "game/bootstrap/Game.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/GameObject.h"
#include "services/ads/Ad.h"
#include "services/config/Config.h"

namespace {

class GameBannerTest : public KelTest::SceneFixture {};

TEST_F(GameBannerTest, AfterARestartInDebugModeTheEntryComponentLeavesTheBannerOff) {
  struct Case {
    bool debugMode;
    bool configurationFirst;
    bool banner;
  };
  const Case cases[] = {
      {false, false, true},
      {false, true, true},
      {true, false, false},
      {true, true, false},
  };
  for (const Case& c : cases) {
    // Every case needs a restart, or the configuration and banner state of the previous one would
    // carry over.
    Restart(DefaultOptions());
    Corvix::RegisterModule();
    Platform::Prefs::SetInt("FoundationConfigs.DebugMode", c.debugMode ? 1 : 0);
    if (c.configurationFirst)
      Infrastructure::Config::Instance();
    Platform::GameObject::Create("Game").AddComponent<Corvix::Game>();
    if (!c.configurationFirst)
      Infrastructure::Config::Instance();
    Step();
    EXPECT_EQ(Infrastructure::Ad::Banner(), c.banner) << c.debugMode << " " << c.configurationFirst;
    EXPECT_EQ(Corvix::Console::Enabled(), c.debugMode);
  }
}

}  // namespace
