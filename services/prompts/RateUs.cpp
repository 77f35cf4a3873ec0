/*
 * Decides when the rating prompt opens and keeps its thresholds and last rating in the
 * preferences. Once loading completes, the first level is refreshed and OnOpenState() subscribed;
 * that handler then moves the next level on before it opens the popup.
 */
#include "services/prompts/RateUs.h"

#include <climits>
#include <string>

#include "framework/console/ConsoleCommand.h"
#include "framework/screens/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/GameObject.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"
#include "services/profile/Profile.h"

namespace {

struct RateUsState {
  int subscription = 0;
};

RateUsState& State() {
  return Platform::EngineState<RateUsState>();
}

// Compares before adding, since signed overflow is undefined: INT_MAX - 2 gives INT_MAX, 10 gives
// 14.
int FourOn(int value) {
  return value > INT_MAX - 4 ? INT_MAX : value + 4;
}

}  // namespace

int RateUs::MinLevel() {
  return Platform::Prefs::GetInt(kMinLevelKey, 2);
}
void RateUs::SetMinLevel(int value) {
  Platform::Prefs::SetInt(kMinLevelKey, value);
}
int RateUs::NextLevel() {
  // Until a next level is stored, this follows MinLevel(), so a changed remote level still moves
  // the first prompt.
  return Platform::Prefs::GetInt(kNextLevelKey, MinLevel());
}
void RateUs::SetNextLevel(int value) {
  Platform::Prefs::SetInt(kNextLevelKey, value);
}
int RateUs::CurrentRate() {
  return Platform::Prefs::GetInt(kCurrentKey, 0);
}
void RateUs::SetCurrentRate(int value) {
  Platform::Prefs::SetInt(kCurrentKey, value);
}

int RateUs::NextLevelAfter(int level, int next) {
  int moved = 0;
  switch (level) {
    case 2:
      moved = 4;
      break;
    case 4:
      moved = 8;
      break;
    case 8:
      moved = 12;
      break;
    default:
      moved = FourOn(next);
      break;
  }
  // Level 7 with next 4 gives 8, which stands; level 30 with next 2 gives 6, already passed, so 34
  // is used.
  return moved > level ? moved : FourOn(level);
}

void RateUs::RuntimeInitialize() {
  Infrastructure::Loader::OnLoadCompleted().Subscribe(OnLoadCompleted);
}

void RateUs::OnLoadCompleted() {
  SetMinLevel(Infrastructure::Analytics::RemoteConfig::Get("rateus_level",
                                                           static_cast<int32_t>(MinLevel())));
  RateUsState& s = State();
  if (s.subscription == 0)
    s.subscription = Corvix::GameManager::OnOpenState().Subscribe(OnOpenState);
}

void RateUs::OnOpenState(Corvix::GameState* state) {
  const int level = Infrastructure::Profile::Level();
  if (level < NextLevel() || CurrentRate() > kAskAgainUpTo)
    return;
  if (state == nullptr || state->gameObject().name().find("Main") == std::string::npos)
    return;
  SetCurrentRate(0);
  // Stored before the popup opens, so returning to the menu at the same level does not ask again.
  SetNextLevel(NextLevelAfter(level, NextLevel()));
  Corvix::GameManager::OpenPopup<Popup_RateUs>();
}

void RateUs::TestRateUs() {
  // Clearing the rating also lets the automatic prompt return for a player whose earlier stars had
  // ended it.
  SetCurrentRate(0);
  Corvix::GameManager::OpenPopup<Popup_RateUs>();
}
KEL_CONSOLE_COMMAND(&RateUs::TestRateUs, "rateus", "show", ": Display RateUs window for test.");
