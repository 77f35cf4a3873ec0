// The game's A/B values: stored preferences that an outside writer may set, with the profile
// preset as their defaults.
#pragma once

namespace KelConfig {

class ABTest {
 public:
  static constexpr const char* kChallengeLevelKey = "Game.ABTest.ChallengeLevel";
  static constexpr const char* kLuckyLevelIntervalKey = "Game.ABTest.LuckyLevelInterval";

  /// The level from which challenges unlock.
  static int ChallengeLevel();
  /// Levels between lucky spins.
  static int LuckyLevelInterval();
  static bool CanShowChallange();
  static bool CanShowLucky();
};

}  // namespace KelConfig
