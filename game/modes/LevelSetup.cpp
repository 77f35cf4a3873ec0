/*
 * Builds the record for one campaign level in layers: a reset, the shared gameplay values, the
 * racers, then whatever the level file supplies or overrides. It only fills the record; building
 * the playground from it is left to the caller.
 */
#include "game/modes/LevelSetup.h"

#include <string>

#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "platform/log/Log.h"

namespace Kel::LevelSetup {

bool Campaign(int number, const Info::Player& human) {
  Factory::HUD::Reset();
  PlayInfo::Reset();
  auto& level = PlayInfo::level();
  const auto& gameplay = Config::Gameplay();
  level.mode = Info::Level::Mode::Campaign;
  level.number = number;
  level.theme = gameplay.CampaignTheme(number);
  level.Jump = gameplay.jump;
  level.BallVelocity = gameplay.ballVelocity;

  // A copy, because the caller's record is const and the id has to be 0.
  Info::Player player = human;
  player.id = 0;
  PlayInfo::players().push_back(player);
  if (number > 1) {
    // The factory maps these numbers onto its catalogues.
    Info::Player rival;
    rival.id = 1;
    // One number serves all three looks: on level 5 the rival gets 6 for each.
    rival.ballId = rival.characterId = rival.trampolineId = number + 1;
    PlayInfo::players().push_back(rival);
  }

  const auto config = Factory::Levels::Get(number);
  if (!config) {
    Platform::Log::Error("[Level] no level file for campaign level " + std::to_string(number));
    return false;
  }
  level.segments = config->segments;
  PlayInfo::rivalSkill() = config->rival;
  // Each override replaces just its own default set above, so a level may change the jump and keep
  // the common ball velocity.
  if (config->overrideJump)
    level.Jump = config->jump;
  if (config->overrideBallVelocity)
    level.BallVelocity = config->ballVelocity;
  return true;
}

}  // namespace Kel::LevelSetup
