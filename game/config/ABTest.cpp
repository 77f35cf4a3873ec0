/*
 * Each call reads the stored preference afresh, with the profile preset as fallback, and the gates
 * open at the threshold level itself, not one later.
 */
#include "game/config/ABTest.h"

#include "game/config/Config.h"
#include "game/profile/Profile.h"
#include "platform/prefs/Preferences.h"

namespace KelConfig {

int ABTest::ChallengeLevel() {
  return Platform::Prefs::GetInt(kChallengeLevelKey,
                                 Kel::Config::ProfilePreset().challengeLevelInitial);
}

int ABTest::LuckyLevelInterval() {
  return Platform::Prefs::GetInt(kLuckyLevelIntervalKey,
                                 Kel::Config::ProfilePreset().luckyLevelInterval);
}

bool ABTest::CanShowChallange() {
  return Kel::Profile::Level() >= ChallengeLevel();
}

// Compares with the profile's own lucky level; LuckyLevelInterval plays no part here.
bool ABTest::CanShowLucky() {
  return Kel::Profile::Level() >= Kel::Profile::LuckyLevel();
}

}  // namespace KelConfig
