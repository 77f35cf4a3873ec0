/*
 * Shows a button only while the store reports a purchase that still needs the player. Enabling the
 * component or resuming the application leads to Check, which runs one CheckRoutine at a time:
 * hide the button, wait, query the store, and reveal the button if needed. A click opens a popup;
 * closing it queries again, applies the paid purchases and starts another check.
 */
#include "services/billing/UiPendingPurchaseButton.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"
#include "services/billing/Billing.h"
#include "services/billing/Popup_Purchase.h"

namespace Infrastructure {

void UiPendingPurchaseButton::Start() {
  if (button)
    button->onClick.Subscribe([this] { Click(); });
}

void UiPendingPurchaseButton::OnEnable() {
  Check();
}

void UiPendingPurchaseButton::OnApplicationPause(bool paused) {
  if (!paused)
    Check();
}

void UiPendingPurchaseButton::Check() {
  // A check skipped for an inactive object is made up by OnEnable.
  if (checkPurchasesRoutine.running() || !gameObject().activeInHierarchy())
    return;
  checkPurchasesRoutine = StartCoroutine(CheckRoutine());
}

Platform::Task<> UiPendingPurchaseButton::CheckRoutine() {
  if (button)
    button->gameObject().SetActive(false);
  co_await Platform::WaitForSeconds(kCheckDelay);
  // Shared with the callback on the heap, because the answer may arrive after this routine has
  // ended and its locals are gone.
  auto answered = std::make_shared<bool>(false);
  const Platform::Ref<UiPendingPurchaseButton> self = this;
  Billing::GetPurchases(
      [self, answered](bool success, const std::vector<Billing::History>& purchases) {
        *answered = true;
        if (!success)
          return;
        // Runs before self is tested, so failed completions are retried even if the button no
        // longer exists.
        Billing::CompleteGranted(purchases);
        if (self && std::any_of(purchases.begin(), purchases.end(), Billing::NeedsPlayer))
          self->Reveal();
      });
  // The limit ends only the wait. The callback stays queued in Billing, so a late answer can still
  // reveal the button, and a new Check can start meanwhile.
  const Platform::WallDeadline limit(kAnswerLimit);
  // A named predicate: GCC 12 mishandles a capturing lambda made inside a co_await expression.
  std::function<bool()> over = [answered, limit] { return *answered || limit.Passed(); };
  co_await Platform::WaitUntil(std::move(over));
  if (!*answered)
    Platform::Log::Warning(std::string(Billing::kLog) +
                           "The store has not answered the purchases query; checking again later");
}

void UiPendingPurchaseButton::Reveal() {
  if (button)
    button->gameObject().SetActive(true);
  Corvix::UiShowHide::ShowAll(gameObject());
}

void UiPendingPurchaseButton::Click() {
  const Platform::Ref<UiPendingPurchaseButton> self = this;
  auto afterClosing = [self] {
    Billing::GetPurchases([self](bool success, const std::vector<Billing::History>& purchases) {
      if (success) {
        // Only paid ones: a pending purchase is shown, never completed.
        for (const Billing::History& p : purchases) {
          if (p.IsPurchased())
            Billing::ApplyPurchase(p.sku, p.token, /*restored=*/false);
        }
      }
      // Runs after a failed answer too; the new check decides whether the button comes back, as it
      // does for a purchase still pending.
      if (self)
        self->Check();
    });
  };
  auto* popup = Corvix::GameManager::OpenPopup<Popup_Purchase>();
  if (popup == nullptr) {
    Platform::Log::Error(std::string(Billing::kLog) + "No Popup_Purchase template");
    return;
  }
  popup->Setup("Pending Purchase",
               "You may have a purchase that has not been completed yet. press countinue to "
               "check purchase status.",
               std::move(afterClosing));
}

}  // namespace Infrastructure
