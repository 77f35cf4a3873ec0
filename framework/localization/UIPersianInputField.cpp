/*
 * Keeps a shaped copy of the typed text in step with the input field. Awake creates the copy,
 * hides the field's own text and subscribes to its changes; after that each change, and each
 * enabling, runs Refresh, which rebuilds the copy from the field. The field's text is only read,
 * so its value stays as typed. When Awake finds no field or text, both references stay empty and
 * Refresh does nothing.
 */
#include "framework/localization/UIPersianInputField.h"

#include <algorithm>
#include <string>

#include "framework/core/TransformEx.h"
#include "framework/localization/PersianTextUI.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace Corvix {
namespace {

bool IsWhiteSpace(char32_t c) {
  // The zero-width non-joiner, 0x200C, is outside these ranges, so trimming does not remove it.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/// A text next to `source` (same parent, placement and looks) that pointer hits pass through.
Platform::Text* CopyText(const Platform::Text& source) {
  const Platform::GameObject& from = source.gameObject();
  Platform::GameObject& object =
      Platform::GameObject::CreateUI(from.name() + " (shaped)", from.transform().parent());
  object.setLayer(from.layer());
  TransformEx::CopyValuesFrom(object.transform(), from.transform());
  if (Platform::RectTransform* to = object.rectTransform(); to != nullptr) {
    if (const Platform::RectTransform* rect = from.rectTransform())
      to->pivot = rect->pivot;
  }
  auto& copy = object.AddComponent<Platform::Text>();
  // The looks are taken once, here. Refresh updates only the text, so a later change of font or
  // colour on the source does not reach the copy.
  copy.color = source.color;
  copy.font = source.font;
  copy.fontSize = source.fontSize;
  copy.lineSpacing = source.lineSpacing;
  copy.alignment = source.alignment;
  copy.horizontalOverflow = source.horizontalOverflow;
  copy.verticalOverflow = source.verticalOverflow;
  copy.resizeTextForBestFit = source.resizeTextForBestFit;
  copy.resizeTextMinSize = source.resizeTextMinSize;
  copy.resizeTextMaxSize = source.resizeTextMaxSize;
  copy.text = source.text;
  copy.raycastTarget = false;
  return &copy;
}

}  // namespace

void UIPersianInputField::Awake() {
  Platform::InputField* field = gameObject().GetComponent<Platform::InputField>();
  Platform::Text* own = field != nullptr ? field->textComponent.get() : nullptr;
  if (own == nullptr) {
    Platform::Log::Warning("Can't find objects in " + gameObject().name());
    setEnabled(false);
    return;
  }
  inputField_ = field;
  // The copy must be made before the colour is cleared, or it would be transparent as well.
  inputText_ = CopyText(*own);
  own->color = Platform::Color{0.0f, 0.0f, 0.0f, 0.0f};
  own->SetVerticesDirty();
  // The field may outlive this component; the handle makes a late call harmless.
  subscription_ = field->onValueChanged.Subscribe(
      [self = Platform::Ref<UIPersianInputField>(this)](const std::string&) {
        if (UIPersianInputField* live = self.get())
          live->Refresh();
      });
}

void UIPersianInputField::OnEnable() {
  // The copy starts with the raw text taken in Awake; this shapes it without waiting for the first
  // edit.
  Refresh();
}

void UIPersianInputField::OnDestroy() {
  // A zero subscription means Awake gave up before subscribing, so there is nothing to undo.
  if (Platform::InputField* field = inputField_.get(); field != nullptr && subscription_ != 0)
    field->onValueChanged.Unsubscribe(subscription_);
  subscription_ = 0;
}

void UIPersianInputField::Refresh() {
  Platform::InputField* field = inputField_.get();
  Platform::Text* shown = inputText_.get();
  if (field == nullptr || shown == nullptr)
    return;
  const std::u32string typed = Platform::DecodeUtf8(field->text());
  size_t begin = 0;
  size_t end = typed.size();
  // For " ab " the loops stop at begin 1 and end 3, keeping two characters. Text of white space
  // alone ends with both equal and shows as empty.
  while (begin < end && IsWhiteSpace(typed[begin]))
    ++begin;
  while (end > begin && IsWhiteSpace(typed[end - 1]))
    --end;
  std::u32string cleaned = typed.substr(begin, end - begin);
  std::replace(cleaned.begin(), cleaned.end(), U'"', U'\'');
  // The line direction is always right-to-left here, even when only Latin text was typed; such
  // words still read forward because they form their own runs.
  shown->SetText(PersianTextUI::ToUtf8(PersianTextUI::ShapeText(cleaned, true)));
}

}  // namespace Corvix
