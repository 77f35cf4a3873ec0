// Texts that come from the language tables. A component holds a key (or a text set by code) and
// shows it in the current language; for a right-to-left language it shapes the text, wraps its
// lines itself (shaped text is in display order, so the text's own wrapping would break lines
// at the wrong end) and flips its alignment. After each display it fits its rectangle to the
// text once, then sleeps until the next display wakes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/Base.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Text.h"

namespace Corvix {

class LocalText : public Base {
 public:
  bool autoRtl = false;
  bool autoWidth = false;
  bool autoHeight = false;
  /// Empty for texts set by code.
  std::string stringKey;
  /// The text, or the format, to show.
  std::string textbase;
  KEL_FIELDS(autoRtl, autoWidth, autoHeight, stringKey, textbase)

  /// Format arguments of the last SetFormatedText, or none.
  std::optional<std::vector<std::string>> localargs;

  int ExecutionOrder() const override { return -2; }

  /// Redisplays every localised text on an active object in the current language.
  static void LanguageChanged();
  /// Code's way to show a keyed text on a label: through the label's localised text when it has
  /// one (so a language change redraws it), else straight into the label.
  static void Show(Platform::Text* label, const std::string& key,
                   std::vector<std::string> args = {});

  /// A plain text; nothing happens when it is already the one shown.
  void SetText(const std::string& text);
  /// The keyed text (or `textbase`) with {0}, {1} … replaced by `args`.
  void SetFormatedText(std::vector<std::string> args);
  /// Shows `textbase`; the base only asks for the resize pass.
  virtual void DisplayText();
  virtual void UpdateRectSize() = 0;
  /// False while the display still waits for something (a right-to-left text for its
  /// rectangle's width): the component then stays awake another frame.
  virtual bool Settled() { return true; }
  void OnLanguageChanged();

  /// `textbase`, formatted when arguments are set.
  std::string ComposedText() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override;
};

class LocalTextUi : public LocalText {
 public:
  /// The text on the same object when not set.
  Platform::Ref<Platform::Text> displayText;
  KEL_FIELDS_DERIVED(LocalText, displayText)

  std::string TypeName() const override { return "Corvix.LocalTextUi"; }
  void DisplayText() override;
  void UpdateRectSize() override;
  bool Settled() override;

  /// A line already in display order, broken so that each piece fits `width` (canvas units;
  /// 20 or less: no limit) when measured with `settings`: the first piece holds the line's
  /// first words in reading order, each piece keeps display order, and a word wider than the
  /// limit gets a piece of its own.
  static std::string WrapLine(const std::string& line, const Platform::TextSettings& settings,
                              float width, std::vector<std::string>& linesCache);

 private:
  void SetTextAndWrap(const std::string& text);
  Platform::TextSettings Settings() const;
  bool Bind();

  std::vector<std::string> linesCache_;
  /// The width the shown right-to-left text was wrapped at; -1 when it was not wrapped by us.
  float wrappedWidth_ = -1.0f;
  /// Whether the text wraps at its width, as the template set it: in a right-to-left language
  /// this component does the wrapping and the text itself must not wrap again.
  bool wraps_ = false;
  bool wrapKnown_ = false;
};

/// Text alignment for the writing direction.
namespace TextEx {
/// Right to left: the left alignments become the matching right ones; left to right: the
/// reverse. Centred alignments never change.
Platform::TextAnchor FitAlignment(Platform::TextAnchor alignment, bool rtl);
Platform::Text& FitAlignment(Platform::Text& text, bool rtl);
}  // namespace TextEx

}  // namespace Corvix
