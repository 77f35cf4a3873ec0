#include "game/modes/CampainLogic.h"

#include "game/gameplay/Playground.h"
#include "game/modes/LevelSetup.h"
#include "game/profile/Profile.h"

namespace Kel {

void CampainLogic::ResetGame() {
  Info::Player human;
  human.ballId = Profile::BallId();
  human.characterId = Profile::CharacterId();
  human.trampolineId = Profile::TrampolineId();
  LevelSetup::Campaign(Profile::Level(), human);
  PlayInfo::stats().startGems = Profile::Gems();
  // A level without its human racer is still shown behind the menu; StartGame will not start it.
  Playground::Instance().Load();
}

void CampainLogic::GoNextLevel() {
  const int level = Profile::Level() + 1;
  Profile::SetLevel(level);
  if ((level - 1) % 3 == 0)
    Profile::SetCampaignRewardCollected(false);
}

}  // namespace Kel
