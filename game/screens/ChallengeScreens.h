// The challenge mode's popups: the selection of challenges opened from the main menu (entered
// for a rewarded ad, or for gems once no ad could be shown) and the second chance offered when
// the racer runs out of balls. Also the markers that keep the play screens' campaign-only and
// challenge-only parts apart, and the menu's challenge lock label.
#pragma once

#include <functional>
#include <vector>

#include "framework/effects/UiParticleEmitter.h"
#include "framework/screens/GameState.h"
#include "game/ads/Ad.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

class Popup_Challenge : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Challenge)

 public:
  /// The highlight, moved onto the next challenge to beat; it shares the buttons' parent.
  Platform::Ref<Corvix::UiParticleEmitter> particles;
  // Indexed by challenge.
  std::vector<Platform::Ref<Platform::Text>> rewardLabels;
  std::vector<Platform::Ref<Platform::Button>> challenges;
  /// The gem price; its grandparent is the pay badge, hidden until an ad could not be shown.
  std::vector<Platform::Ref<Platform::Text>> challengesPayGem;
  std::vector<Platform::Ref<Platform::GameObject>> challengesButtonLock;
  /// Optional: a phone may have no back key.
  Platform::Ref<Platform::Button> closeButton;
  KEL_FIELDS(particles, rewardLabels, challenges, challengesPayGem, challengesButtonLock,
             closeButton)

  /// The highlight starts this long after the popup is set up.
  static constexpr float kParticleDelay = 0.7f;

  /// Fills the cards from the profile's progress and wires them.
  Popup_Challenge* Setup();
  void PlayParticleSystem();
  /// A press on card i: nothing while it is locked; else the rewarded ad, or the gems once the
  /// ad failed.
  void Enter(int index);
  void Pay(int index);

  /// The gem price of a challenge with that reward: a tenth, rounded down.
  static int Price(int reward) { return reward / 10; }
  /// The reward of challenge `index` in the catalogue; 0 when there is none.
  static int Reward(int index);

 protected:
  void Start() override;

 private:
  void OnAdAnswer(int index, bool watched);
  /// Builds and opens challenge `index`, closing this popup; false when it has no level.
  bool Play(int index);
  Platform::Button* ButtonAt(int index) const;
};

class Popup_Challenge_Prelose : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Challenge_Prelose)

 public:
  Platform::Ref<AdButton> adButton;
  /// Optional; acts as the back key.
  Platform::Ref<Platform::Button> nothankButton;
  KEL_FIELDS(adButton, nothankButton)

  /// `callback` hears whether the player took the extra balls.
  Popup_Challenge_Prelose* Setup(std::function<void(bool)> callback);
  /// Closes the offer and reports the choice, once.
  void Close(bool keepmove);
  void Back() override { Close(false); }

 protected:
  void Start() override;

 private:
  std::function<void(bool)> callbackFunc_;
};

/// The menu's challenge lock label: "LEVEL " + the level challenges open at.
class UiChallengeLock : public Platform::Component {
 public:
  KEL_NO_FIELDS

 protected:
  void Awake() override;
};

/// On a challenge-only part of the play screens: gone outside challenges.
class InCampaignUiDestroyer : public Platform::Component {
 public:
  KEL_NO_FIELDS

 protected:
  void Awake() override;
};

/// On a campaign-only part of the play screens: gone in challenges.
class InChallengeUiDestroyer : public Platform::Component {
 public:
  KEL_NO_FIELDS

 protected:
  void Awake() override;
};
