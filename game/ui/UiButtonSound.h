// The click of the game's buttons: placed on every button by the screen templates, it plays the
// factory's click sound on each press; on an object without a button it removes itself.
#pragma once

#include <string>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/ui/Selectable.h"

class UiButtonSound : public Platform::Component {
 public:
  std::string TypeName() const override { return "UiButtonSound"; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Platform::Ref<Platform::Button> button_;
  int subscription_ = -1;
};
