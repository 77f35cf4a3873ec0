// The card the desktop services draw for a shown interstitial or rewarded ad: a full-screen UI
// canvas above the game's (it takes every tap), with the placement name, a countdown and a
// close control that works at any time. What a close means is the caller's business.
#pragma once

#include <functional>
#include <string>

#include "platform/object/Ref.h"

namespace Platform {

class GameObject;
class Text;

class AdOverlay {
 public:
  /// Above any sorting order the game's canvases use.
  static constexpr int kSortingOrder = 30000;

  /// Builds the card in the current world; `onClose` runs when its close control is used.
  /// `paysReward`: the countdown ends in a reward (else it just ends).
  AdOverlay(const std::string& type, const std::string& placement, bool paysReward,
            std::function<void()> onClose);
  /// Removes the card.
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  /// Shows the seconds left (rounded up); at 0 the ad is complete.
  void SetSecondsLeft(double seconds);
  /// False once something else destroyed the card (a scene tear-down).
  bool alive() const;
  /// The countdown has reached 0: closing now keeps the reward.
  bool complete() const { return shownSeconds_ == 0; }
  /// The close control, for tests that tap it.
  GameObject* closeButton() const;

 private:
  bool rewarded_;
  bool paysReward_;
  int shownSeconds_ = -1;
  Ref<GameObject> root_;
  Ref<GameObject> close_;
  Ref<Text> countdownCaption_;
  Ref<Text> countdown_;
  Ref<Text> closeLabel_;
};

}  // namespace Platform
