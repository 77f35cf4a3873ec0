/*
 * Holds an on/off value per toggle and keeps the members of a group exclusive. Set changes the
 * value and, when both sides are active, tells the group, which switches the other members off.
 * The group field says where a toggle belongs, while registeredIn_ records where it is registered
 * now; enabling and disabling keep the two in step. EnsureValidState repairs a group that has no
 * toggle on, or several.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/ui/Graphic.h"

namespace Platform {

// ---- Toggle ----------------------------------------------------------------------------------

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetGroup(group.get());
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = registeredIn_.get())
    g->UnregisterToggle(*this);
  registeredIn_.Reset();
  Selectable::OnDisable();
}

void Toggle::Start() {
  ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
  if (ToggleGroup* old = registeredIn_.get())
    old->UnregisterToggle(*this);
  registeredIn_.Reset();
  group = Ref<ToggleGroup>(newGroup);
  // A disabled toggle just remembers its group; OnEnable passes the same group in again and
  // registers it then.
  if (newGroup == nullptr || !isActiveAndEnabled())
    return;
  newGroup->RegisterToggle(*this);
  registeredIn_ = group;
  // A toggle that joins while on switches the others off, so the latest to join wins.
  if (isOn_)
    newGroup->NotifyToggleOn(*this);
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on)
    return;
  // Written before the group is asked, so AnyTogglesOn counts the new value. When the last toggle
  // on is told to go off, the group finds none on, the value is put back to true, and the test
  // against `on` below holds back the callback.
  isOn_ = on;
  ToggleGroup* g = registeredIn_.get();
  if (g != nullptr && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // Coming on switches the others off; going off is refused when one must stay on.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(*this, notify);
    }
  }
  ShowGraphic();
  if (notify && isOn_ == on)
    onValueChanged.SafeInvoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get())
    g->setEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable())
    return;
  setIsOn(!isOn_);
}

// ---- ToggleGroup -----------------------------------------------------------------------------

void ToggleGroup::Start() {
  EnsureValidState();
}

void ToggleGroup::OnEnable() {
  EnsureValidState();
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return t == nullptr; });
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(&toggle)) == toggles_.end())
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return t == nullptr || t == &toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(),
                     [](const Ref<Toggle>& t) { return t != nullptr && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const Ref<Toggle>& t : toggles_) {
    if (t != nullptr && t->isOn())
      on.push_back(t.get());
  }
  return on;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  const std::vector<Ref<Toggle>> toggles = toggles_;  // callbacks may regroup toggles
  for (const Ref<Toggle>& t : toggles) {
    if (t == nullptr || t == &toggle)
      continue;
    if (notify)
      t->setIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool oldAllow = allowSwitchOff;
  // Without this the last toggle still on would refuse to go off.
  allowSwitchOff = true;
  const std::vector<Ref<Toggle>> toggles = toggles_;
  for (const Ref<Toggle>& t : toggles) {
    if (t == nullptr)
      continue;
    if (notify)
      t->setIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = oldAllow;
}

void ToggleGroup::EnsureValidState() {
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return t == nullptr; });
  if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) {
    Toggle& first = *toggles_.front();
    first.setIsOn(true);
    NotifyToggleOn(first);
  }
  const std::vector<Toggle*> on = ActiveToggles();
  // The earliest registered toggle that is on stays on: with A, B and C on, B and C go off. A
  // being on also means that neither is refused.
  for (size_t i = 1; i < on.size(); ++i)
    on[i]->setIsOn(false);
}

}  // namespace Platform
