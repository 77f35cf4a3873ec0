/*
 * Keeps labels showing the text of their key in the current language, and breaks right-to-left
 * text into lines itself. A display composes the text, hands it to the label and enables the
 * component; LateUpdate then fits the rectangle, wraps again if the width has changed, and
 * disables the component once nothing is left to do. Live texts sit in a per-engine registry from
 * Awake to OnDestroy, which LanguageChanged walks. Left-to-right text is left to the label's own
 * wrapping.
 */
#include "framework/localization/LocalText.h"

#include <algorithm>
#include <utility>

#include "framework/core/CommonEx.h"
#include "framework/localization/LocalKit.h"
#include "framework/localization/PersianTextUI.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"

namespace Corvix {
namespace {

/// Every live localised text, so a language change finds them without searching the scene.
struct Registry {
  std::vector<Platform::Ref<LocalText>> all;
};

Registry& Texts() {
  return Platform::EngineState<Registry>();
}

/// Below this a text's width is not a limit worth wrapping at.
constexpr float kNoLimitBelow = 20.0f;
constexpr float kNoLimit = 99999.0f;

}  // namespace

// ---- LocalText ----------------------------------------------------------------------------

void LocalText::Awake() {
  Texts().all.emplace_back(this);
}

void LocalText::OnDestroy() {
  // Also clears out references whose text is already gone.
  std::erase_if(Texts().all,
                [this](const Platform::Ref<LocalText>& t) { return !t || t.get() == this; });
}

void LocalText::LanguageChanged() {
  // A copy: a redisplay may create or destroy texts.
  const std::vector<Platform::Ref<LocalText>> texts = Texts().all;
  for (const Platform::Ref<LocalText>& text : texts) {
    // The reference is tested at its turn, since a redisplay earlier in the loop may have
    // destroyed this text.
    if (text && text->gameObject().activeInHierarchy())
      text->OnLanguageChanged();
  }
}

// A label with a LocalTextUi takes over the key and arguments, so it can follow later language
// changes. A plain label gets the finished text once and keeps it until the next call.
void LocalText::Show(Platform::Text* label, const std::string& key, std::vector<std::string> args) {
  if (label == nullptr)
    return;
  if (auto* local = label->gameObject().GetComponent<LocalTextUi>()) {
    local->stringKey = key;
    local->SetFormatedText(std::move(args));
    return;
  }
  label->SetText(CommonEx::Format(LocalKit::Get(key), args));
}

void LocalText::OnEnable() {
  if (!stringKey.empty())
    textbase = LocalKit::Get(stringKey);
  DisplayText();
}

void LocalText::LateUpdate() {
  // Runs before Settled, so that a width changed here is already seen by the wrapping check.
  UpdateRectSize();
  if (Settled())
    setEnabled(false);
}

void LocalText::SetText(const std::string& text) {
  localargs.reset();
  if (text == textbase)
    return;
  textbase = text;
  DisplayText();
}

void LocalText::SetFormatedText(std::vector<std::string> args) {
  // Kept, not just used, so that OnLanguageChanged can format the new language's text with the
  // same arguments.
  localargs = std::move(args);
  if (!stringKey.empty())
    textbase = LocalKit::Get(stringKey);
  DisplayText();
}

// Enabling is what makes LateUpdate run again after the text had settled.
void LocalText::DisplayText() {
  setEnabled(true);
}

void LocalText::OnLanguageChanged() {
  // Without a key there is nothing to look up, so a text set directly stays as it is.
  if (stringKey.empty())
    return;
  if (localargs) {
    SetFormatedText(*localargs);
    return;
  }
  textbase = LocalKit::Get(stringKey);
  DisplayText();
}

std::string LocalText::ComposedText() const {
  return localargs ? CommonEx::Format(textbase, *localargs) : textbase;
}

// ---- LocalTextUi --------------------------------------------------------------------------

Platform::TextSettings LocalTextUi::Settings() const {
  Platform::TextSettings s;
  const std::shared_ptr<const Platform::Font> font = displayText->resolvedFont();
  s.font = font.get();
  s.fontSize = displayText->fontSize;
  s.lineSpacing = displayText->lineSpacing;
  s.alignment = displayText->alignment;
  // WrapLine measures single words to choose the breaks itself, so the measuring must not wrap or
  // cut them.
  s.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
  s.verticalOverflow = Platform::VerticalWrapMode::Overflow;
  return s;
}

// Finds the label on first need. It also fails while the label has no font, since the text could
// not be measured.
bool LocalTextUi::Bind() {
  if (!displayText)
    displayText = gameObject().GetComponent<Platform::Text>();
  return displayText && displayText->resolvedFont() != nullptr;
}

void LocalTextUi::DisplayText() {
  if (!Bind())
    return;
  SetTextAndWrap(ComposedText());
  // Comes after the wrapping, which sets the width that Settled compares in the next LateUpdate.
  LocalText::DisplayText();
}

// A negative `wrappedWidth_` means the text does not depend on the width. Otherwise the label's
// width is compared with the one last used: text shown at width 0 and then laid out at 300 is
// wrapped again and returns false, and the next call finds 300 equal to 300 and settles.
bool LocalTextUi::Settled() {
  if (wrappedWidth_ < 0.0f || !displayText)
    return true;
  // Laid out since the display: wrap again at the width the text really has.
  Platform::RectTransform* rect = displayText->gameObject().rectTransform();
  const float width = rect != nullptr ? rect->rect().width : 0.0f;
  if (width == wrappedWidth_)
    return true;
  SetTextAndWrap(ComposedText());
  return false;
}

void LocalTextUi::SetTextAndWrap(const std::string& text) {
  Platform::Text& shown = *displayText;
  wrappedWidth_ = -1.0f;
  // The label's own mode is read just once, because the code below overwrites it with Overflow for
  // right-to-left languages and the setting would be lost.
  if (!wrapKnown_) {
    wraps_ = shown.horizontalOverflow == Platform::HorizontalWrapMode::Wrap;
    wrapKnown_ = true;
  }
  // Right-to-left text reaches the label in display order, where the label's own wrapping would
  // put the end of a sentence on the first line.
  const auto wrapMode = wraps_ && !LocalKit::IsRtl() ? Platform::HorizontalWrapMode::Wrap
                                                     : Platform::HorizontalWrapMode::Overflow;
  if (shown.horizontalOverflow != wrapMode) {
    shown.horizontalOverflow = wrapMode;
    shown.SetVerticesDirty();
  }
  if (text.empty()) {
    shown.SetText(text);
    return;
  }
  if (autoRtl)
    TextEx::FitAlignment(shown, LocalKit::IsRtl());
  if (!LocalKit::IsRtl()) {
    shown.SetText(text);
    return;
  }
  // Shaped before measuring, so that the widths are those of the text as shown.
  const std::string shaped = PersianTextUI::ShapeText(text, true);
  Platform::RectTransform* rect = shown.gameObject().rectTransform();
  const float width = rect != nullptr ? rect->rect().width : 0.0f;
  if (!wraps_)
    return shown.SetText(shaped);
  // Not laid out yet: shown unwrapped until the width is known (see Settled).
  wrappedWidth_ = width;
  if (width <= 0.0f)
    return shown.SetText(shaped);
  const Platform::TextSettings settings = Settings();
  std::string wrapped;
  wrapped.reserve(shaped.size() + 8);
  size_t at = 0;
  // Existing line breaks are kept by wrapping the stretches between them one at a time.
  while (true) {
    const size_t end = shaped.find('\n', at);
    const std::string line = shaped.substr(at, end == std::string::npos ? end : end - at);
    wrapped += WrapLine(line, settings, width, linesCache_);
    if (end == std::string::npos)
      break;
    wrapped += '\n';
    at = end + 1;
  }
  shown.SetText(wrapped);
}

// Fills lines from the end of `line`, where reading starts. With "d c b a", words 20 wide, a space
// of 5 and a limit of 60, the sum goes 25, 50, 75; the third word is over, so "b a" is stored and
// "c" starts again at 25, giving "b a" above "d c". One space is counted per word, the first
// included.
std::string LocalTextUi::WrapLine(const std::string& line, const Platform::TextSettings& settings,
                                  float width, std::vector<std::string>& linesCache) {
  auto measure = [&settings](const std::string& text) {
    return Platform::MeasureText(text, kNoLimit, settings).x;
  };
  const float space = measure(" ");
  const float limit = width > kNoLimitBelow ? width : kNoLimit;

  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }

  linesCache.clear();
  std::string current;
  float sum = 0.0f;
  // In display order the reading order runs from the last word to the first.
  for (size_t i = words.size(); i-- > 0;) {
    const std::string& word = words[i];
    sum += space + measure(word);
    // A word wider than the limit is still placed on an empty line; without that test it would be
    // retried forever.
    if (sum > limit && !current.empty()) {
      linesCache.push_back(std::move(current));
      current.clear();
      sum = 0.0f;
      ++i;  // the same word starts the next line
      continue;
    }
    current = current.empty() ? word : word + " " + current;
  }
  if (!current.empty())
    linesCache.push_back(std::move(current));

  std::string out;
  for (size_t i = 0; i < linesCache.size(); ++i) {
    if (i > 0)
      out += '\n';
    out += linesCache[i];
  }
  return out;
}

// Sizes the own rectangle so that a label anchored inside it gets its preferred size. `span` is
// the share of the parent the anchors stretch over: with own width 200, label width 180, span 1
// and preferred width 300, the result is 20 + 300 = 320. With span 0 the margin drops out and the
// preferred size is used alone.
void LocalTextUi::UpdateRectSize() {
  if (!displayText)
    return;
  Platform::RectTransform* own = rectTransform();
  Platform::RectTransform* textRect = displayText->gameObject().rectTransform();
  if (own == nullptr || textRect == nullptr)
    return;
  if (autoWidth) {
    const float span = textRect->anchorMax.x - textRect->anchorMin.x;
    own->SetSizeWithCurrentAnchors(
        0, (own->rect().width - textRect->rect().width) * span + displayText->preferredWidth());
  }
  if (autoHeight) {
    const float span = textRect->anchorMax.y - textRect->anchorMin.y;
    own->SetSizeWithCurrentAnchors(
        1, (own->rect().height - textRect->rect().height) * span + displayText->preferredHeight());
  }
}

// ---- TextEx -------------------------------------------------------------------------------

Platform::TextAnchor TextEx::FitAlignment(Platform::TextAnchor alignment, bool rtl) {
  using A = Platform::TextAnchor;
  // Swaps just the side that is wrong for the direction and keeps the vertical part; centred
  // alignments pass through unchanged.
  if (rtl) {
    switch (alignment) {
      case A::UpperLeft:
        return A::UpperRight;
      case A::MiddleLeft:
        return A::MiddleRight;
      case A::LowerLeft:
        return A::LowerRight;
      default:
        return alignment;
    }
  }
  switch (alignment) {
    case A::UpperRight:
      return A::UpperLeft;
    case A::MiddleRight:
      return A::MiddleLeft;
    case A::LowerRight:
      return A::LowerLeft;
    default:
      return alignment;
  }
}

Platform::Text& TextEx::FitAlignment(Platform::Text& text, bool rtl) {
  const Platform::TextAnchor fitted = FitAlignment(text.alignment, rtl);
  // An alignment that already fits is left alone, which spares the label a rebuild of its
  // vertices.
  if (fitted != text.alignment) {
    text.alignment = fitted;
    text.SetVerticesDirty();
  }
  return text;
}

}  // namespace Corvix
