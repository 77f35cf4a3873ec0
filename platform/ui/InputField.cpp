/*
 * Edits one line of text that is stored as UTF-8 but handled as code points, so the caret counts
 * characters, not bytes. Setters and key presses both end in Assign, which stores the result,
 * refreshes the display and raises the change event. Focus normally arrives through the event
 * system: activating selects the object, OnSelect begins the edit, OnDeselect ends it. While
 * focused, each Update reads the keys and then redraws the caret. One static reference, shared by
 * all fields, records which is being edited.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {
namespace {

Ref<InputField>& FocusedField() {
  static Ref<InputField> field;
  return field;
}

// Covers the C0 codes, DEL and the C1 block 0x80 to 0x9F. Line breaks and tabs fall in these
// ranges, so neither pasted nor typed input can break the single line.
bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

}  // namespace

// ---- text and validation ---------------------------------------------------------------------

char32_t InputField::Validate(const std::u32string& text, size_t pos, char32_t c) const {
  if (IsControl(c))
    return 0;
  if (contentType == ContentType::Standard)
    return c;
  // Numbers: digits anywhere but before a leading minus, a minus only in front, and for
  // decimals one separator.
  const bool beforeMinus = pos == 0 && !text.empty() && text[0] == U'-';
  // With "-12" and the caret at 0, anything inserted would land before the minus, so even a digit
  // or second minus is refused.
  if (beforeMinus)
    return 0;
  if (c >= U'0' && c <= U'9')
    return c;
  if (c == U'-' && pos == 0)
    return c;
  // Point and comma share one allowance: "1,5" takes no further separator of either kind.
  if ((c == U'.' || c == U',') && contentType == ContentType::DecimalNumber &&
      text.find_first_of(U".,") == std::u32string::npos)
    return c;
  return 0;
}

// Validates each character against the output built so far, as if it were typed at the end. For an
// integer field "1-2a3" becomes "123": the minus is no longer in front and the letter is refused.
std::u32string InputField::Sanitise(const std::u32string& text) const {
  std::u32string out;
  for (char32_t c : text) {
    if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit)
      break;
    if (char32_t v = Validate(out, out.size(), c); v != 0)
      out += v;
  }
  return out;
}

// The caret is clamped even when the text turns out unchanged. Equal text returns early, with
// neither a display refresh nor an event, so a handler that sets the same text again does not
// loop.
void InputField::Assign(std::u32string text, bool notify) {
  std::string utf8 = EncodeUtf8(text);
  caret_ = std::clamp(caret_, 0, static_cast<int>(text.size()));
  if (utf8 == text_)
    return;
  text_ = std::move(utf8);
  UpdateDisplay();
  if (notify)
    onValueChanged.SafeInvoke(text_);
}

void InputField::setText(const std::string& text) {
  Assign(Sanitise(DecodeUtf8(text)), true);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
  Assign(Sanitise(DecodeUtf8(text)), false);
}

void InputField::setCaretPosition(int position) {
  caret_ = std::clamp(position, 0, static_cast<int>(DecodeUtf8(text_).size()));
  blinkStart_ = Time::unscaledTime();
}

// ---- focus -----------------------------------------------------------------------------------

InputField* InputField::Focused() {
  return FocusedField().get();
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable())
    return;
  // Selecting is expected to reach BeginEdit through OnSelect, which sets focused_. The flag is
  // therefore tested afterwards to see whether the edit has begun.
  if (EventSystem* system = EventSystem::current()) {
    system->SetSelectedGameObject(&gameObject());
    if (focused_)
      return;
  }
  BeginEdit();  // no event system (or it refused): edit anyway
}

// Deselecting can already end the edit through OnDeselect. The direct EndEdit call covers the
// other cases and returns at once if focused_ is already false, so onEndEdit is not raised twice.
void InputField::DeactivateInputField() {
  if (EventSystem* system = EventSystem::current();
      system != nullptr && system->currentSelectedGameObject() == &gameObject()) {
    system->SetSelectedGameObject(nullptr);
  }
  EndEdit();
}

void InputField::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (eventData.button == PointerButton::Left)
    ActivateInputField();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  BeginEdit();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  EndEdit();
}

void InputField::BeginEdit() {
  if (focused_ || !isActiveAndEnabled() || !IsInteractable())
    return;
  focused_ = true;
  FocusedField() = Ref<InputField>(this);
  // Editing starts with the caret behind the last character, wherever it stood before.
  caret_ = static_cast<int>(DecodeUtf8(text_).size());
  blinkStart_ = Time::unscaledTime();
  UpdateCaret();
}

void InputField::EndEdit() {
  if (!focused_)
    return;
  // Cleared before the event is raised, so a listener that deactivates the field again does
  // nothing further.
  focused_ = false;
  // Another field may have taken the shared reference meanwhile; only this field's own entry is
  // released.
  if (FocusedField() == this)
    FocusedField().Reset();
  UpdateCaret();
  onEndEdit.SafeInvoke(text_);
}

// ---- lifecycle -------------------------------------------------------------------------------

void InputField::Start() {
  // Prefab text goes through the same rules as typed text.
  SetTextWithoutNotify(text_);
  // Needed although the text was just set: Assign skips the display when the rules leave the text
  // unchanged, and the placeholder must still be shown or hidden.
  UpdateDisplay();
}

void InputField::OnDisable() {
  if (destroyed()) {
    focused_ = false;  // going away with its screen: nobody is left to tell
    if (FocusedField() == this)
      FocusedField().Reset();
    UpdateCaret();
  } else {
    DeactivateInputField();
  }
  Selectable::OnDisable();
}

void InputField::OnDestroy() {
  // The caret object is a child of the text's rectangle, not of the field itself, so it is
  // destroyed explicitly.
  if (Image* caret = caretImage_.get())
    Destroy(&caret->gameObject());
}

void InputField::Update() {
  Selectable::Update();
  if (focused_) {
    if (!IsInteractable())
      DeactivateInputField();
    else
      HandleKeys();
  }
  if (!shown_)
    UpdateDisplay();
  UpdateCaret();
}

// Works on a decoded copy and stores it once at the end, so several keys in one frame raise a
// single change event. Deletions come before typed characters, which frees room under the limit.
void InputField::HandleKeys() {
  std::u32string text = DecodeUtf8(text_);
  const int before = caret_;
  auto at = [&](int i) { return static_cast<size_t>(i); };
  caret_ = std::clamp(caret_, 0, static_cast<int>(text.size()));

  if (Input::GetKeyDown(KeyCode::Backspace) && caret_ > 0) {
    text.erase(at(caret_ - 1), 1);
    --caret_;
  }
  if (Input::GetKeyDown(KeyCode::Delete) && caret_ < static_cast<int>(text.size()))
    text.erase(at(caret_), 1);

  for (char32_t c : DecodeUtf8(Input::inputString())) {
    if (characterLimit > 0 && static_cast<int>(text.size()) >= characterLimit)
      break;
    if (char32_t v = Validate(text, at(caret_), c); v != 0) {
      text.insert(at(caret_), 1, v);
      ++caret_;
    }
  }

  if (Input::GetKeyDown(KeyCode::LeftArrow))
    caret_ = std::max(0, caret_ - 1);
  if (Input::GetKeyDown(KeyCode::RightArrow))
    caret_ = std::min(static_cast<int>(text.size()), caret_ + 1);
  if (Input::GetKeyDown(KeyCode::Home))
    caret_ = 0;
  if (Input::GetKeyDown(KeyCode::End))
    caret_ = static_cast<int>(text.size());
  // A moved caret restarts the blink and so shows at once.
  if (caret_ != before)
    blinkStart_ = Time::unscaledTime();

  // Stored before Enter is checked, so onEndEdit receives characters typed in the same frame.
  Assign(std::move(text), true);
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))
    DeactivateInputField();
}

// ---- drawing ---------------------------------------------------------------------------------

void InputField::UpdateDisplay() {
  shown_ = true;
  if (Text* t = textComponent.get(); t != nullptr && t->text != text_) {
    t->text = text_;
    t->SetVerticesDirty();
  }
  if (Graphic* p = placeholder.get())
    p->setEnabled(text_.empty());
}

void InputField::UpdateCaret() {
  Text* t = textComponent.get();
  RectTransform* textRect = t != nullptr ? t->rectTransform() : nullptr;
  bool visible = focused_ && textRect != nullptr && t->isActiveAndEnabled();
  if (visible && caretBlinkRate > 0.0f) {
    // The caret is lit for the first half of each period: at 2 blinks per second, 0.25 s on and
    // 0.25 s off.
    const float period = 1.0f / caretBlinkRate;
    visible = std::fmod(Time::unscaledTime() - blinkStart_, period) < period * 0.5f;
  }
  // Created only when it first has to be visible; later calls just switch it on and off.
  if (!caretImage_) {
    if (!visible)
      return;
    GameObject& object = GameObject::CreateUI("Caret", textRect);
    Image& image = object.AddComponent<Image>();
    image.raycastTarget = false;
    caretImage_ = Ref<Image>(&image);
  }
  Image& image = *caretImage_;
  if (image.gameObject().activeSelf() != visible)
    image.gameObject().SetActive(visible);
  if (!visible)
    return;
  image.color = caretColor;

  // Before the glyph at the caret, or after the last one; where the first would go when empty.
  const Rect r = textRect->rect();
  const TextLayoutResult& layout = t->Layout();
  const float size = static_cast<float>(layout.fontSize > 0 ? layout.fontSize : t->fontSize);
  // The alignment value encodes three columns by three rows: 4 gives column 1 and row 1, the
  // middle.
  const int column = static_cast<int>(t->alignment) % 3;
  const int row = static_cast<int>(t->alignment) / 3;
  glm::vec2 pen;
  const int n = static_cast<int>(layout.glyphs.size());
  if (n == 0) {
    pen.x = column == 0 ? r.x : column == 1 ? r.center().x : r.max().x;
    pen.y = row == 0   ? r.max().y - size
            : row == 1 ? r.center().y - size * 0.35f
                       : r.y + size * 0.25f;
  } else if (caret_ < n) {
    pen = layout.glyphs[static_cast<size_t>(std::max(0, caret_))].pen;
  } else {
    const TextGlyphQuad& last = layout.glyphs.back();
    // With several lines the end is taken from the last glyph itself, its right edge or its pen,
    // whichever lies further right.
    pen.y = last.pen.y;
    pen.x = layout.lineCount == 1 ? layout.glyphs.front().pen.x + layout.width
                                  : std::max(last.max.x, last.pen.x);
  }
  RectTransform* caretRect = image.gameObject().rectTransform();
  // Anchored to the centre of the text rectangle, hence the subtraction of r.center() below. The
  // pivot is the bottom middle: at size 20 the caret is 23 high and starts 5 below the pen.
  caretRect->anchorMin = caretRect->anchorMax = glm::vec2(0.5f);
  caretRect->pivot = glm::vec2(0.5f, 0.0f);
  caretRect->sizeDelta = glm::vec2(caretWidth, size * 1.15f);
  caretRect->Layout(r);
  caretRect->setAnchoredPosition(glm::vec2(pen.x, pen.y - size * 0.25f) - r.center());
}

}  // namespace Platform
