/*
 * Lets the player enter a challenge by watching a rewarded ad or, failing that, by paying gems.
 * Setup prepares the cards; from then on a press goes to Enter, which shows the ad, and OnAdAnswer
 * either starts the level through Play or rewires the card to Pay. The buttons, locks, price
 * labels and reward labels are parallel lists tied together by the challenge index. Their lengths
 * may differ, so an index is checked against the list it is used on.
 */
#include <string>

#include "framework/core/ButtonEx.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/screens/UiShowHide.h"
#include "game/ads/Ad.h"
#include "game/factory/Factory.h"
#include "game/modes/CampainLogic.h"
#include "game/modes/ChallengeLogic.h"
#include "game/profile/Profile.h"
#include "game/screens/ChallengeScreens.h"
#include "platform/log/Log.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Transform.h"
#include "services/ads/Ad.h"
#include "services/profile/Profile.h"

namespace {

constexpr const char* kNotEnoughGems = "Not enough gem!";

// The badge is the price label's grandparent, two steps up the scene tree, so moving the label in
// the layout changes what gets switched on. A missing label, parent or grandparent gives null, and
// the caller then skips the badge.
Platform::GameObject* PayBadge(const Platform::Ref<Platform::Text>& price) {
  if (!price)
    return nullptr;
  Platform::Transform* parent = price->transform().parent();
  Platform::Transform* badge = parent != nullptr ? parent->parent() : nullptr;
  return badge != nullptr ? &badge->gameObject() : nullptr;
}

}  // namespace

// An index without a config counts as a reward of 0, so Setup can still label a surplus card.
int Popup_Challenge::Reward(int index) {
  const auto config = Kel::Factory::Challenges::Get(index);
  return config ? config->reward : 0;
}

// Null covers both an index outside the list and an empty slot inside it; callers treat the two
// alike.
Platform::Button* Popup_Challenge::ButtonAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= challenges.size())
    return nullptr;
  return challenges[static_cast<size_t>(index)].get();
}

void Popup_Challenge::Start() {
  if (closeButton) {
    const Platform::Ref<Popup_Challenge> self(this);
    closeButton->onClick.Subscribe([self] {
      if (self)
        self->Back();
    });
  }
}

Popup_Challenge* Popup_Challenge::Setup() {
  const int next = Kel::Profile::Challenge();
  const Platform::Ref<Popup_Challenge> self(this);
  for (size_t i = 0; i < challenges.size(); ++i) {
    const int index = static_cast<int>(i);
    Platform::Button* button = challenges[i].get();
    if (button == nullptr)
      continue;
    button->onClick.Subscribe([self, index] {
      if (self)
        self->Enter(index);
    });
    if (index == next && particles) {
      Platform::RectTransform* highlight = particles->gameObject().rectTransform();
      Platform::RectTransform* card = button->gameObject().rectTransform();
      if (highlight != nullptr && card != nullptr)
        highlight->setAnchoredPosition(card->anchoredPosition());
      DelayCall(kParticleDelay, [self] {
        if (self)
          self->PlayParticleSystem();
      });
    }
    // With next at 2, cards 0, 1 and 2 lose their lock and card 3 keeps the state its lock already
    // has; only card 2 gets the highlight above.
    if (next >= index && i < challengesButtonLock.size() && challengesButtonLock[i])
      challengesButtonLock[i]->SetActive(false);
  }
  for (size_t i = 0; i < rewardLabels.size(); ++i) {
    if (rewardLabels[i])
      rewardLabels[i]->SetText(std::to_string(Reward(static_cast<int>(i))));
  }
  Corvix::UiShowHide::ShowAll(gameObject());
  return this;
}

void Popup_Challenge::PlayParticleSystem() {
  if (particles)
    particles->Play();
}

// The lock object itself is the rule: a card is closed while its lock is active, so hiding a lock
// in Setup is what opens it. A negative index becomes a huge size_t, skips the lock test and is
// then stopped by ButtonAt.
void Popup_Challenge::Enter(int index) {
  const size_t i = static_cast<size_t>(index);
  if (i < challengesButtonLock.size() && challengesButtonLock[i] &&
      challengesButtonLock[i]->activeSelf())
    return;
  Platform::Button* button = ButtonAt(index);
  if (button == nullptr)
    return;
  // Stays disabled until OnAdAnswer, so a second press cannot ask for another ad meanwhile.
  Corvix::ButtonEx::SetInteractable(button, false);
  const Platform::Ref<Popup_Challenge> self(this);
  Infrastructure::Ad::ShowRewarded(Kel::Ad::Places::challengeStart(), [self, index](bool watched) {
    if (self)
      self->OnAdAnswer(index, watched);
  });
}

// Without a watched ad the card stays usable: its Enter handler is swapped for Pay, so later
// presses ask for gems and no longer for an ad. The old handler has to be cleared first, or one
// press would run both.
void Popup_Challenge::OnAdAnswer(int index, bool watched) {
  Platform::Button* button = ButtonAt(index);
  if (button == nullptr)
    return;
  Corvix::ButtonEx::SetInteractable(button, true);
  if (watched) {
    Play(index);
    return;
  }
  const size_t i = static_cast<size_t>(index);
  if (i < challengesPayGem.size() && challengesPayGem[i]) {
    challengesPayGem[i]->SetText(std::to_string(Price(Reward(index))));
    if (Platform::GameObject* badge = PayBadge(challengesPayGem[i]))
      badge->SetActive(true);
  }
  // From now on this card sells the challenge for gems.
  button->onClick.Clear();
  const Platform::Ref<Popup_Challenge> self(this);
  button->onClick.Subscribe([self, index] {
    if (self)
      self->Pay(index);
  });
}

void Popup_Challenge::Pay(int index) {
  // No gems go for a challenge that has no level to play.
  if (!Kel::Factory::Challenges::Get(index))
    return;
  const int price = Price(Reward(index));
  if (Infrastructure::Profile::Gems() < price) {
    if (auto* confirm = Corvix::GameManager::OpenPopup<Corvix::Popup_Confirm>())
      confirm->Setup(kNotEnoughGems, true, false, nullptr);
    return;
  }
  // The balance test above only chooses the message; a payment the profile refuses still ends here
  // and starts nothing.
  if (!Infrastructure::Profile::SpendGems(price, "challenge", std::to_string(index)))
    return;
  Play(index);
}

// StartGame runs only after ResetGame has succeeded. On failure this popup is not closed, so the
// player can choose again.
bool Popup_Challenge::Play(int index) {
  if (!Kel::ChallengeLogic::ResetGame(index)) {
    // Nothing to play: the campaign level goes back behind the menu.
    Kel::CampainLogic::ResetGame();
    return false;
  }
  Kel::ChallengeLogic::StartGame();
  Corvix::GameManager::ClosePopup(this);
  return true;
}
