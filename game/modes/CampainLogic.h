// The campaign: it builds the running-level record for the player's current level (from level
// 2 on with a computer rival), starts it on the playing screen with the campaign's four mode
// handlers (pause, losing, lost, won), and advances the level when it is won or skipped.
#pragma once

#include "game/config/PlayInfo.h"

namespace Kel {

class CampainLogic {
 public:
  /// Fills Kel::PlayInfo for the profile's level and builds it behind the menu.
  static void ResetGame();
  /// Installs the mode handlers and opens the playing screen; the first throw is the player's.
  static void StartGame();

  /// Pauses the racers behind the pause popup; home leaves through `exitPlaying(true)`.
  static void OnLeave(PlayInfo::BoolCallback exitPlaying);
  /// The campaign gives no second chance.
  static void OnLosing(PlayInfo::BoolCallback exitPlaying);
  /// The lose screen; its skip advances the level. Then the main menu, afresh.
  static void OnLosed(PlayInfo::BoolCallback exitPlaying);
  /// Credits the level's gems, notes that a level was won, advances the level and shows the
  /// win screen.
  static void OnWin(PlayInfo::Callback exitPlaying);
  /// One level on, saved with the profile; a new block of three levels makes the campaign
  /// reward available again.
  static void GoNextLevel();
};

}  // namespace Kel
