// The challenge mode: a fixed level from the challenge catalogue, run alone with a stock of
// balls. Running out offers more balls; winning pays the challenge's gems and, when it was the
// highest unlocked one, unlocks the next.
#pragma once

#include "game/config/PlayInfo.h"

namespace Kel {

class ChallengeLogic {
 public:
  /// Fills Kel::PlayInfo for challenge `challengeIndex` (from 0) and builds it. False (logged)
  /// when the catalogue has no such level; the record is then reset but holds no track.
  static bool ResetGame(int challengeIndex);
  /// Installs the mode handlers and opens the playing screen.
  static void StartGame();

  /// Pauses the player's racer behind the pause popup; home leaves through `exitPlaying(true)`.
  static void OnLeave(PlayInfo::BoolCallback exitPlaying);
  /// Out of balls: the second-chance offer, whose answer goes to Continue.
  static void OnLosing(PlayInfo::BoolCallback exitPlaying);
  /// Straight back to the main menu: this mode has no lose screen.
  static void OnLosed(PlayInfo::BoolCallback exitPlaying);
  /// Unlocks the next challenge (see RecordWin) and shows the win screen with the reward.
  static void OnWin(PlayInfo::Callback exitPlaying);

  /// The answer to the second-chance offer: accepting adds the "challenge_losing" place's
  /// reward in balls; either way `exitPlaying(keepMove)` lets the racer go on or ends the level.
  static void Continue(bool keepMove, const PlayInfo::BoolCallback& exitPlaying);
  /// Winning the highest unlocked challenge unlocks the next; replaying an older one does not.
  /// True when the progress moved.
  static bool RecordWin(int challengeIndex);

  static int currentChallengeIndex() { return currentChallengeIndex_; }
  static int winRewardAmount() { return winRewardAmount_; }

 private:
  static inline int currentChallengeIndex_ = 0;
  static inline int winRewardAmount_ = 0;
};

}  // namespace Kel
