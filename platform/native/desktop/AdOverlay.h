// The cards the desktop services draw for ads. A shown interstitial or rewarded ad: a
// full-screen UI canvas above the game's (it takes every tap and the back key), with the
// placement name, a countdown and a close control that works at any time. A shown banner: a
// strip card along the bottom edge, where a phone's banner sits. What a close means is the
// caller's business.
#pragma once

#include <functional>
#include <string>

#include "platform/object/Ref.h"

namespace Platform {

class GameObject;
class Text;

class AdOverlay {
 public:
  /// Above any sorting order the game's canvases use, and above the banner card.
  static constexpr int kSortingOrder = 30002;

  /// Builds the card in the current world; `onClose` runs when its close control is used, and
  /// on the back key when closing loses nothing: an interstitial at any time, a rewarded ad once
  /// its countdown is over. `paysReward`: the countdown ends in a reward (else it just ends).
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
  class BackKey;

  bool rewarded_;
  bool paysReward_;
  int shownSeconds_ = -1;
  Ref<GameObject> root_;
  Ref<GameObject> close_;
  Ref<Text> countdownCaption_;
  Ref<Text> countdown_;
  Ref<Text> closeLabel_;
  Ref<BackKey> backKey_;
};

/// The stand-in's banner: a "TEST BANNER" card along the bottom edge of the screen, in the room
/// the game keeps for a banner. Like a phone's banner it takes the taps that land on it.
class BannerCard {
 public:
  /// Above the game's banner strip, below the ad card.
  static constexpr int kSortingOrder = 30001;
  /// The card's height on the 1080 x 1920 reference screen: a phone banner's 50 dp.
  static constexpr float kReferenceHeight = 130.0f;

  /// Builds the card in the current world.
  explicit BannerCard(const std::string& placement);
  /// Removes the card.
  ~BannerCard();
  BannerCard(const BannerCard&) = delete;
  BannerCard& operator=(const BannerCard&) = delete;

  /// The card's object, for tests and screenshots; none once something else destroyed it.
  GameObject* card() const;

 private:
  Ref<GameObject> root_;
  Ref<GameObject> card_;
};

}  // namespace Platform
