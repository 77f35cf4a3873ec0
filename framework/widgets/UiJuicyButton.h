// A button that, when it cannot be used, fades through its canvas group and lets its particle
// effects die out, instead of the button's own grey tint. Its click reaches OnClick.
#pragma once

#include <string>
#include <vector>

#include "framework/effects/UiParticleEmitter.h"
#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Corvix {

class UiJuicyButton : public Platform::Component {
 public:
  /// The button on its own object, the first text and every emitter below it, when not set.
  Platform::Ref<Platform::Button> button;
  Platform::Ref<Platform::Text> caption;
  std::vector<Platform::Ref<UiParticleEmitter>> particles;
  KEL_FIELDS(button, caption, particles)

  /// The first canvas group on the object or below it (inactive ones too).
  Platform::Ref<Platform::CanvasGroup> canvasGroup;
  /// The group's alpha while not interactable: the button's disabled tint's alpha.
  float disabledColorAlpha = 1.0f;
  Platform::Event<> OnClick;

  virtual void SetText(const std::string& text);
  /// Off: no new particles (those out finish), no pointer hits, faded. The button's own
  /// interactable flag stays as it is.
  virtual void SetInteractable(bool value);
  virtual void SetActive(bool value);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int clickSubscription_ = 0;
};

}  // namespace Corvix
