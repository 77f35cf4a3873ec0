#include "game/screens/MenuWidgets.h"

#include <string>

#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "game/profile/Profile.h"
#include "game/screens/Popup_Reward.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace {

/// How long after the road is set up each mark lights, one after another.
constexpr float kMarkInterval = 0.4f;
/// After the reward popup, the road relights this long after it closes.
constexpr float kRestartDelay = 1.5f;

}  // namespace

void UiCampaignLevelRoad::Setup(bool openRewardPopUp, float waitForUiShow) {
  const int levelsDone = (Kel::Profile::Level() - 1) % 3;
  // A finished block whose reward is still waiting shows all three marks lit.
  const bool rewardWaiting = levelsDone == 0 && !Kel::Profile::CampaignRewardCollected();
  // A second set-up (after the reward was taken) must not be relit by the first one's marks.
  for (const Platform::RoutineHandle& pending : pendingMarks_)
    StopCoroutine(pending);
  pendingMarks_.clear();
  for (size_t i = 0; i < doneImages.size(); ++i) {
    Platform::Ref<Platform::GameObject> mark = doneImages[i];
    if (!mark)
      continue;
    mark->SetActive(false);
    if (static_cast<int>(i) < levelsDone || rewardWaiting) {
      pendingMarks_.push_back(
          DelayCall(static_cast<float>(i) * kMarkInterval + waitForUiShow, [mark] {
            if (mark)
              mark->SetActive(true);
          }));
    }
  }
  if (!openRewardPopUp || !rewardWaiting)
    return;
  Popup_Reward* popup = Corvix::GameManager::OpenPopup<Popup_Reward>();
  if (popup == nullptr)
    return;
  const Platform::Ref<UiCampaignLevelRoad> self(this);
  // Taken or declined, the block's reward is spent and the marks go dark.
  popup->SetCampaignReward([self] {
    Kel::Profile::SetCampaignRewardCollected(true);
    if (self)
      self->Setup(false, kRestartDelay);
  });
}

void UiLuckySpinLock::OnEnable() {
  Platform::Text* text = label ? label.get() : gameObject().GetComponent<Platform::Text>();
  if (text == nullptr)
    return;
  Corvix::LocalText::Show(text, "LEVEL {0}", {std::to_string(Kel::Profile::LuckyLevel())});
}
