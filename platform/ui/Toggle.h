// An on/off control (sound, vibration) and the group that keeps at most one of its toggles on
// (tabs). A click flips the toggle; its check graphic is drawn only while it is on.
#pragma once

#include <vector>

#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"

namespace Platform {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Shown while on (the check mark).
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  /// Raised with the new value whenever it changes through isOn.
  Event<bool> onValueChanged;

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    KEL_FIELDS_ALL(graphic, group)
    v("isOn", isOn_);
  }

  bool isOn() const { return isOn_; }
  /// Sets the value, applies the group's rule and raises onValueChanged when it changed.
  void setIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  /// Moves the toggle to another group (none: on its own).
  void SetGroup(ToggleGroup* newGroup);

  void OnPointerClick(PointerEventData& eventData) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = true;
  Ref<ToggleGroup> registeredIn_;
};

class ToggleGroup : public Component {
 public:
  /// With false one toggle is always on: clicking it again keeps it on.
  bool allowSwitchOff = false;
  KEL_FIELDS(allowSwitchOff)

  bool AnyTogglesOn() const;
  /// The toggles that are on.
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  /// Turns every other toggle off because `toggle` came on.
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  /// Exactly one on (unless switching off is allowed): the first that is on, else the first.
  void EnsureValidState();
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Platform
