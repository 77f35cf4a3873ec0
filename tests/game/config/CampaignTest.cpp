/*
 * Plays the campaign's level logic on the game's real content. Each case writes the player's
 * progress to the profile, calls the campaign logic, and reads the outcome from the play
 * information, the playground or the profile again. The profile has to be set first, because the
 * logic takes the level from it.
 */
#include "game/modes/CampainLogic.h"

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "framework/FrameworkModule.h"
#include "game/GameModule.h"
#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Playground.h"
#include "game/profile/Profile.h"
#include "platform/resources/ResourceIndex.h"

namespace {

using Kel::Profile;

/// The game's own content, as the campaign plays it.
class CampaignTest : public KelTest::SceneFixture {
 protected:
  CampaignTest() {
    // The index is written before the restart, whose resource roots include it.
    EXPECT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    auto options = DefaultOptions();
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    Restart(options);
    Corvix::RegisterModule();
    Kel::RegisterModule();
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
  }

 private:
  KelTest::ScratchFolder catalogue_;
};

TEST_F(CampaignTest, TheLevelDecidesTheThemeTheRivalAndTheTrack) {
  // Five levels in the first theme and three in the next: level 5 is still theme 0, and level 6
  // opens theme 1.
  Kel::Config::Gameplay().themes = {5, 3};
  Profile::SetBallId(2);
  Profile::SetCharacterId(3);
  struct Case {
    int level;
    int theme;
    size_t racers;
  };
  for (const Case c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{5, 0, 2}, Case{6, 1, 2}}) {
    SCOPED_TRACE(c.level);
    Profile::SetLevel(c.level);
    Kel::CampainLogic::ResetGame();
    const auto& level = Kel::PlayInfo::level();
    EXPECT_EQ(level.number, c.level);
    EXPECT_EQ(level.theme, c.theme);
    ASSERT_EQ(Kel::PlayInfo::players().size(), c.racers);
    EXPECT_EQ(Kel::PlayInfo::players()[0].ballId, 2);
    EXPECT_EQ(Kel::PlayInfo::players()[0].characterId, 3);
    if (c.racers == 2) {
      const auto& rival = Kel::PlayInfo::players()[1];
      EXPECT_EQ(rival.id, 1);
      // The rival's looks follow the level, so level 5 brings ball 6 and character 6.
      EXPECT_EQ(rival.ballId, c.level + 1);
      EXPECT_EQ(rival.characterId, c.level + 1);
    }
    EXPECT_FALSE(level.segments.empty());
    EXPECT_EQ(Playground::players().size(), c.racers);  // built behind the menu
  }
}

TEST_F(CampaignTest, EveryThirdLevelMakesTheCampaignRewardAvailableAgain) {
  struct Case {
    int from;
    bool rewardAgain;
  };
  // The level being left decides: going from 3 to 4 frees the reward, going from 4 to 5 does not.
  for (const Case c : {Case{3, true}, Case{4, false}, Case{6, true}, Case{1, false}}) {
    SCOPED_TRACE(c.from);
    Profile::SetLevel(c.from);
    // Set anew on each turn, so a cleared flag can only come from the step to the next level.
    Profile::SetCampaignRewardCollected(true);
    Kel::CampainLogic::GoNextLevel();
    EXPECT_EQ(Profile::Level(), c.from + 1);
    EXPECT_EQ(Profile::CampaignRewardCollected(), !c.rewardAgain);
  }
}

}  // namespace
