// The recovery path for purchases left unfinished (the application closed during payment):
// a button shown while the store reports a purchase that is pending or paid and never granted.
// Its click opens Popup_Purchase; closing that completes every paid purchase and checks again.
// It sits on a holder object with the button below it, so hiding the button keeps it running.
#pragma once

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"

namespace Infrastructure {

class UiPendingPurchaseButton : public Platform::Component {
 public:
  /// Game seconds between enabling (or coming back to the application) and the query.
  static constexpr float kCheckDelay = 3.0f;
  /// Wall-clock seconds a check waits for the store; then the next enabling may check again.
  static constexpr float kAnswerLimit = 30.0f;

  Platform::Ref<Platform::Button> button;
  KEL_FIELDS(button)

  /// The running check, if any: at most one at a time.
  Platform::RoutineHandle checkPurchasesRoutine;

  /// Hides the button, then asks the store and shows the button when a purchase needs the
  /// player. Nothing when a check runs already or the component is not active.
  void Check();
  void Click();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnApplicationPause(bool paused) override;

 private:
  Platform::Task<> CheckRoutine();
  void Reveal();
};

}  // namespace Infrastructure
