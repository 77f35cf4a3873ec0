// Right-to-left typing: the user types into the input field, whose own text is drawn fully
// transparent (the caret and selection still work there), and reads a shaped copy of the text
// drawn over it. The copy is a sibling of the field's text with the same placement and looks.
#pragma once

#include "framework/core/Base.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace Corvix {

class UIPersianInputField : public Base {
 public:
  /// Kept for the prefabs that set it; the copy always takes the field text's alignment.
  bool autoAlignment = true;
  KEL_FIELDS(autoAlignment)

  /// The field on this object, or none when it was missing.
  Platform::InputField* inputField() const { return inputField_.get(); }
  /// The text that shows the shaped copy, or none.
  Platform::Text* inputText() const { return inputText_.get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  /// Shows the field's text, trimmed and shaped, in the copy.
  void Refresh();

  Platform::Ref<Platform::InputField> inputField_;
  Platform::Ref<Platform::Text> inputText_;
  int subscription_ = 0;
};

}  // namespace Corvix
