// Fills the running-level record for a campaign level: the track of its level file, the jump
// and launch values in force, the player's racer and, from level 2 on, one opponent. The
// campaign logic calls it with the profile's choices; `kel --level N` calls it directly.
#pragma once

#include "game/config/Info.h"

namespace Kel::LevelSetup {

/// Resets Kel::PlayInfo (and the opponents' names and flags) for campaign level `number` (from
/// 1) with `human` as racer 0 (its id is set to 0). False (logged) when there is no level file;
/// the record is then reset but holds no track.
bool Campaign(int number, const Info::Player& human);

}  // namespace Kel::LevelSetup
