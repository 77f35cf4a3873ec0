// A one-line text entry (promo codes, console commands). A tap selects it through the event
// system; while selected it takes the text Input reports each frame, Backspace and Delete,
// the arrow, Home and End keys, and ends editing on Enter or when something else is tapped.
// It draws through a child Text, a placeholder graphic shown while empty, and a blinking caret
// it creates under the text.
#pragma once

#include <string>

#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Selectable.h"

namespace Platform {

class Graphic;
class Image;
class Text;

class InputField : public Selectable {
 public:
  enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2 };

  Ref<Text> textComponent;
  /// Shown while the text is empty ("Enter code").
  Ref<Graphic> placeholder;
  /// Characters (code points) at most; 0 for no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  /// Blinks per second; 0 keeps the caret on.
  float caretBlinkRate = 0.85f;
  float caretWidth = 2.0f;
  Color caretColor{0.2f, 0.2f, 0.2f, 1.0f};

  /// Raised with the text after every change.
  Event<const std::string&> onValueChanged;
  /// Raised with the text when editing ends (Enter, another tap, deactivation).
  Event<const std::string&> onEndEdit;

  template <class V>
  void Visit(V& v) {
    Selectable::Visit(v);
    KEL_FIELDS_ALL(textComponent, placeholder)
    v("text", text_);
    KEL_FIELDS_ALL(characterLimit, contentType, caretBlinkRate, caretWidth, caretColor)
  }

  const std::string& text() const { return text_; }
  /// Sets the text (cut to the limit, invalid characters dropped) and raises onValueChanged.
  void setText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  bool isFocused() const { return focused_; }
  /// Caret position in characters from the start.
  int caretPosition() const { return caret_; }
  void setCaretPosition(int position);

  /// The field being edited, or nullptr; the window layer shows the on-screen keyboard while
  /// there is one.
  static InputField* Focused();

  /// Starts editing (selects the field in the event system when there is one).
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void BeginEdit();
  void EndEdit();
  void HandleKeys();
  /// The character to insert at `pos`, or 0 when the content type refuses it.
  char32_t Validate(const std::u32string& text, size_t pos, char32_t c) const;
  std::u32string Sanitise(const std::u32string& text) const;
  void Assign(std::u32string text, bool notify);
  void UpdateDisplay();
  void UpdateCaret();

  std::string text_;
  bool focused_ = false;
  int caret_ = 0;
  float blinkStart_ = 0.0f;
  std::string shownText_;
  bool shown_ = false;
  Ref<Image> caretImage_;
};

}  // namespace Platform
