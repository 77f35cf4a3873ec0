// The game's advertising places, the helpers that pick the place of the running level's mode,
// and the watch-an-advertisement button.
#pragma once

#include <functional>
#include <string>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/ads/Ad.h"

namespace Kel {

class Ad : public Infrastructure::Ad {
 public:
  struct Places {
    using P = const Place&;
    static P campaignStart();
    static P campaignEnd();
    static P campaignSkip();
    static P campaignLosing();
    static P campaignWinClaim();
    static P campaignLoseClaim();
    static P challengeStart();
    static P challengeEnd();
    static P challengeLosing();
    static P challengeSkip();
    static P challengeWinClaim();
    static P challengeLoseClaim();
    static P bonusStart();
    static P bonusEnd();
    static P bonusLosing();
    static P bonusWinClaim();
    static P bonusLoseClaim();
    static P rewardClaim();
    static P rewardResource();
    static P rewardLoseIt();
    static P chestResource();
    static P chestLoseIt();
    static P luckyAgain();
    static P luckyLoseIt();
    static P shopItem();
    static P shopResource();

    // The place of the running level's mode; none where the mode has none.
    static const Place* LevelWinClaim();
    static const Place* LevelLoseClaim();
    static const Place* LevelLosing();
    static const Place* LevelSkip();
  };

  static void ShowLevelEnd();
  static void ShowLevelLosing(std::function<void(bool)> callback);
  static void ShowLevelSkip(std::function<void(bool)> callback);
  static void ShowWinClaim(std::function<void(bool)> callback);
  static void ShowLoseClaim(std::function<void(bool)> callback);
};

}  // namespace Kel

/// A button that plays a rewarded advertisement and, when it paid, runs the caller's action.
class AdButton : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> watchAdButton;
  Platform::Ref<Platform::Text> watchAdLabel;
  Platform::Ref<Platform::GameObject> watchAdIcon;
  Platform::Ref<Platform::GameObject> failedObject;
  KEL_FIELDS(watchAdButton, watchAdLabel, watchAdIcon, failedObject)

  /// Each call adds one more click handler; screens call it once. `onFail` is not used.
  void Setup(const std::string& label, const Infrastructure::Ad::Place& adPlace,
             std::function<void()> onSuccess, std::function<void()> onFail = {});
};
