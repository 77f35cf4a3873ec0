// Interactive UI controls. Selectable keeps the control's state (normal, highlighted, pressed,
// selected, disabled) from the pointer events it gets and tints its target graphic with the
// colour of that state; Button adds the click. The tint multiplies the graphic's own colour,
// which stays the graphic's: code that changes it later is respected.
#pragma once

#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/serialize/Json.h"
#include "platform/ui/EventSystem.h"

namespace Platform {

class Graphic;

/// The tint of each state; the chosen colour is multiplied by colorMultiplier.
struct ColorBlock {
  Color normal{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Color selected{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  /// Seconds of unscaled time a change of state takes to blend.
  float fadeDuration = 0.1f;
  KEL_FIELDS(normal, highlighted, pressed, selected, disabled, colorMultiplier, fadeDuration)
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic tinted; the graphic on the same object when none is set.
  Ref<Graphic> targetGraphic;

  template <class V>
  void Visit(V& v) {
    v("interactable", interactable_);
    KEL_FIELDS_ALL(transition, colors, targetGraphic)
  }

  bool interactable() const { return interactable_; }
  void setInteractable(bool interactable);
  /// Its own flag and every canvas group above it allow interaction.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  /// The tint applied now (between two states while blending).
  Color currentTint() const { return tint_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// Moves to the state the flags say (blending unless `instant`).
  void EvaluateAndTransition(bool instant = false);
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return hasSelection_; }

 private:
  Color TargetTint(SelectionState state) const;
  void ApplyTint(const Color& tint);
  void StartTint(const Color& target, bool instant);

  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  SelectionState shownState_ = SelectionState::Normal;
  bool stateShown_ = false;
  Color tint_{1.0f, 1.0f, 1.0f, 1.0f};
  Color tintFrom_{1.0f, 1.0f, 1.0f, 1.0f};
  Color tintTo_{1.0f, 1.0f, 1.0f, 1.0f};
  float tintElapsed_ = 0.0f;
  float tintDuration_ = 0.0f;
  // The graphic's own colour and what we last wrote, to tell our writes from other code's.
  Ref<Graphic> tinted_;
  Color baseColor_;
  Color written_;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  /// Raised by a click (or Press) while the button is active and interactable.
  Event<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  /// Clicks from code: the same checks as a pointer click.
  void Press();
};

}  // namespace Platform
