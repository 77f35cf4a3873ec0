/*
 * Reduces a control's flags to one state and fades a graphic's colour towards that state's tint.
 * The pointer and selection handlers change a flag and call EvaluateAndTransition, which records
 * the state and hands its tint to StartTint. Update moves the fade on and writes it through
 * ApplyTint. Update also compares the live state with the recorded one, because a canvas group can
 * change what IsInteractable returns without calling anything here.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace Platform {
namespace {

Color Scale(const Color& c, float k) {
  return Color{c.r * k, c.g * k, c.b * k, c.a * k};
}

Color Multiply(const Color& a, const Color& b) {
  auto mul = [](float x, float y) { return std::clamp(x * y, 0.0f, 1.0f); };
  return Color{mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a)};
}

Color Lerp(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t};
}

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// ---- Selectable ------------------------------------------------------------------------------

void Selectable::Awake() {
  if (!targetGraphic)
    targetGraphic = Ref<Graphic>(gameObject().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  pointerInside_ = false;
  pointerDown_ = false;
  EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
  hasSelection_ = false;
  stateShown_ = false;
  StartTint(kWhite, true);  // a switched-off control shows its graphic's own colour
}

void Selectable::setInteractable(bool interactable) {
  if (interactable_ == interactable)
    return;
  interactable_ = interactable;
  if (!interactable_) {
    if (EventSystem* system = EventSystem::current();
        system != nullptr && system->currentSelectedGameObject() == &gameObject())
      system->SetSelectedGameObject(nullptr);
  }
  if (isActiveAndEnabled())
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::IsInteractable(gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  // The order of these tests is the priority: a press outlasts the pointer leaving the control,
  // and a selected control shows Selected even while hovered.
  if (!IsInteractable())
    return SelectionState::Disabled;
  if (pointerDown_)
    return SelectionState::Pressed;
  if (hasSelection_)
    return SelectionState::Selected;
  if (pointerInside_)
    return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::TargetTint(SelectionState state) const {
  const Color* c = &colors.normal;
  switch (state) {
    case SelectionState::Normal:
      c = &colors.normal;
      break;
    case SelectionState::Highlighted:
      c = &colors.highlighted;
      break;
    case SelectionState::Pressed:
      c = &colors.pressed;
      break;
    case SelectionState::Selected:
      c = &colors.selected;
      break;
    case SelectionState::Disabled:
      c = &colors.disabled;
      break;
  }
  return Scale(*c, colors.colorMultiplier);
}

void Selectable::EvaluateAndTransition(bool instant) {
  const SelectionState state = currentSelectionState();
  shownState_ = state;
  stateShown_ = true;
  StartTint(transition == Transition::ColorTint ? TargetTint(state) : kWhite, instant);
}

void Selectable::StartTint(const Color& target, bool instant) {
  // Starting from the tint now shown lets a change in mid-fade carry on without a jump. A duration
  // of zero sets the tint at once and leaves Update no fade to run.
  tintFrom_ = tint_;
  tintTo_ = target;
  tintElapsed_ = 0.0f;
  tintDuration_ = instant ? 0.0f : std::max(0.0f, colors.fadeDuration);
  if (tintDuration_ <= 0.0f)
    tint_ = target;
  ApplyTint(tint_);
}

// written_ tells our colour from one set elsewhere. With a base of 0.5 and a tint of 0.8 it is
// 0.4; while the graphic reads 0.4 the base stays 0.5, but a reading of 0.9 becomes the new base.
// Without this the tint would multiply its own result frame after frame.
void Selectable::ApplyTint(const Color& tint) {
  Graphic* g = targetGraphic.get();
  if (g != tinted_.get()) {
    // A new target: give the old one its own colour back.
    if (Graphic* old = tinted_.get(); old != nullptr && old->color == written_)
      old->color = baseColor_;
    tinted_ = targetGraphic;
    if (g != nullptr)
      baseColor_ = g->color;
  } else if (g != nullptr && !(g->color == written_)) {
    baseColor_ = g->color;  // other code set the colour since our last write
  }
  if (g == nullptr)
    return;
  written_ = Multiply(baseColor_, tint);
  if (!(g->color == written_)) {
    g->color = written_;
    g->SetVerticesDirty();
  }
}

void Selectable::Update() {
  if (!stateShown_ || currentSelectionState() != shownState_)
    EvaluateAndTransition();  // a canvas group or the flag changed
  if (tintElapsed_ < tintDuration_) {
    tintElapsed_ += Time::unscaledDeltaTime();
    // The cap at 1 keeps a long frame from overshooting. A 0.1 s fade from 1 to 0.78 stands at
    // 0.89 after 0.05 s.
    tint_ = Lerp(tintFrom_, tintTo_, std::min(1.0f, tintElapsed_ / tintDuration_));
  }
  // Needed with no fade running too, to pick up a replaced target graphic or a colour set by other
  // code.
  ApplyTint(tint_);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left)
    return;
  pointerDown_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  // Releasing another button must not end a press of the left one.
  if (eventData.button != PointerButton::Left)
    return;
  pointerDown_ = false;
  EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  EvaluateAndTransition();
}

void Selectable::OnSelect() {
  hasSelection_ = true;
  EvaluateAndTransition();
}

void Selectable::OnDeselect() {
  hasSelection_ = false;
  EvaluateAndTransition();
}

// ---- Button ----------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left)
    return;
  Press();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable())
    return;
  onClick.SafeInvoke();
}

}  // namespace Platform
