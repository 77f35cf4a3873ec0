// The campaign: it builds the running-level record for the player's current level (from level
// 2 on with a computer rival), and advances the level when it is won or skipped. The four mode
// handlers of the playing screen come with the screens.
#pragma once

namespace Kel {

class CampainLogic {
 public:
  /// Fills Kel::PlayInfo for the profile's level and builds it behind the menu.
  static void ResetGame();
  /// One level on, saved with the profile; a new block of three levels makes the campaign
  /// reward available again.
  static void GoNextLevel();
};

}  // namespace Kel
