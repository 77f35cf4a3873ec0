#include "game/screens/MenuWidgets.h"

#include <string>

#include "game/profile/Profile.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace {

/// How long after the road is set up each mark lights, one after another.
constexpr float kMarkInterval = 0.4f;

}  // namespace

void UiCampaignLevelRoad::Setup([[maybe_unused]] bool openRewardPopUp, float waitForUiShow) {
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
  // The chest's popup is not in the game yet: the lit marks wait for it, and nothing opens a
  // screen that the content does not have.
}

void UiLuckySpinLock::OnEnable() {
  Platform::Text* text = label ? label.get() : gameObject().GetComponent<Platform::Text>();
  if (text == nullptr)
    return;
  text->text = "LEVEL " + std::to_string(Kel::Profile::LuckyLevel());
  text->SetVerticesDirty();
}
