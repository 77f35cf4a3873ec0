// The menu's challenge lock label and the markers that keep the play screens' campaign-only and
// challenge-only parts apart.
#include <string>

#include "framework/localization/LocalText.h"
#include "game/config/ABTest.h"
#include "game/config/PlayInfo.h"
#include "game/screens/ChallengeScreens.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

void UiChallengeLock::Awake() {
  auto* label = gameObject().GetComponent<Platform::Text>();
  Corvix::LocalText::Show(label, "LEVEL {0}",
                          {std::to_string(KelConfig::ABTest::ChallengeLevel())});
}

void InCampaignUiDestroyer::Awake() {
  if (!Kel::PlayInfo::level().IsChallenging())
    Platform::Destroy(&gameObject());
}

void InChallengeUiDestroyer::Awake() {
  if (Kel::PlayInfo::level().IsChallenging())
    Platform::Destroy(&gameObject());
}
