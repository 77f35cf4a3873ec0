// The console's lines: what is shown (oldest first, with repeat counts, long texts cut into
// pieces, each line's height measured once and its place from the top), and the lines waiting
// to be shown, which any thread may add to. The scene side (text elements, scrolling) is the
// Console component's.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/serialize/Json.h"

namespace Platform {
class Text;
}

namespace Corvix {

/// One line of the display.
struct LogText {
  std::string text;
  Platform::Color color;
  /// How many times in a row the same text was added.
  int repeated = 1;
  /// Laid-out height, measured once.
  float height = 0.0f;
  /// Minus the sum of the heights of the lines above.
  float top = 0.0f;
  /// The on-screen element, only while the line is in view.
  Platform::Ref<Platform::Text> visual;

  /// The text, with "(n) " in front once it was added twice or more.
  std::string VisualText() const;
};

/// The lines shown, and the arithmetic of the scroll view over them.
class ConsoleLines {
 public:
  /// The laid-out height of a text at the display's width.
  using Measure = std::function<float(const std::string& text)>;

  /// Adds a text: longer than `maxTextLength` it goes in pieces (first the beginning, the
  /// length beyond the limit, then the rest by the same rule); the same text as the last line
  /// only counts up that line and measures it again.
  void Add(std::string_view text, Platform::Color color, size_t maxTextLength,
           const Measure& measure);
  void Clear() { lines_.clear(); }

  std::vector<LogText>& lines() { return lines_; }
  const std::vector<LogText>& lines() const { return lines_; }
  /// The sum of the line heights.
  float height() const;

  /// The lines in view, [first, last), with the content scrolled down by `offset` in a viewport
  /// `viewportHeight` high: a line is in view when its bottom is at or below the viewport's top
  /// and its top at or above the viewport's bottom.
  std::pair<size_t, size_t> InView(float offset, float viewportHeight) const;

 private:
  void Append(std::string text, Platform::Color color, const Measure& measure);
  std::vector<LogText> lines_;
};

/// Lines waiting to be shown. Any thread adds; the console takes them on the main thread.
/// Closed, it refuses new lines and keeps the ones it has.
class PendingLines {
 public:
  void Push(std::string text, Platform::Color color);
  std::optional<std::pair<std::string, Platform::Color>> Pop();
  size_t size() const;
  void SetOpen(bool open);
  bool open() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  bool open_ = false;
  std::deque<std::pair<std::string, Platform::Color>> lines_;
};

}  // namespace Corvix
