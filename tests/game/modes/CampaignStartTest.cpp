// Starting a campaign level through the game's own menu: a level whose human racer could not be
// made does not start, and no computer racer is handed the person's controls.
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
#include "game/GameModule.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/profile/Profile.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/State_Main.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"

namespace {

using Corvix::GameManager;

class CampaignStartTest : public KelTest::GameContentFixture {
 protected:
  CampaignStartTest() { StartGame<Corvix::GameManager>(); }

  /// The menu at level 4 (a rival races), the player's character as given, once it has shown.
  State_Main& Menu(int characterId) {
    Kel::Profile::SetLevel(4);
    Kel::Profile::SetCharacterId(characterId);
    State_Main* menu = GameManager::OpenState<State_Main>(true);
    EXPECT_NE(menu, nullptr);
    StepSeconds(1.5);
    return *menu;
  }
};

TEST_F(CampaignStartTest, ALevelStartsOnlyWithItsHumanRacer) {
  struct Case {
    const char* what;
    int characterId;
    bool starts;
  };
  for (const Case c : {Case{"the player's character", 0, true},
                       Case{"a character that cannot be made", -1, false}}) {
    SCOPED_TRACE(c.what);
    KelTest::LogCapture log;
    State_Main& menu = Menu(c.characterId);
    // The rival is built either way; only a made human racer is the player.
    ASSERT_FALSE(Playground::players().empty());
    EXPECT_EQ(Playground::player() != nullptr, c.starts);
    for (const auto& racer : Playground::players())
      EXPECT_EQ(racer->IsHuman(), racer.get() == Playground::player());

    Tap(menu.startButton->gameObject());
    StepSeconds(2.0);
    const bool playing = dynamic_cast<State_Playing*>(GameManager::CurrentState()) != nullptr;
    EXPECT_EQ(playing, c.starts);
    if (!c.starts) {
      EXPECT_EQ(GameManager::CurrentState(), &menu) << "the menu stays up";
      bool told = false;
      for (const std::string& line : log.Problems())
        told = told || line == "[Campaign] level 4 has no human racer: it does not start";
      EXPECT_TRUE(told);
    }
  }
}

}  // namespace
