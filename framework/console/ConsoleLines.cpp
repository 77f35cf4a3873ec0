/*
 * Holds the arithmetic of the console's display and the queue in front of it. Add cuts a long text
 * and passes each piece to Append, which either counts up the last line or places a new one
 * beneath it. The stored heights and tops are what height and InView calculate from. ConsoleLines
 * has no lock; PendingLines takes its mutex in every method.
 */
#include "framework/console/ConsoleLines.h"

#include <algorithm>

namespace Corvix {

std::string LogText::VisualText() const {
  if (repeated < 2)
    return text;
  std::string shown = "(";
  shown += std::to_string(repeated);
  shown += ") ";
  shown += text;
  return shown;
}

void ConsoleLines::Add(std::string_view text, Platform::Color color, size_t maxTextLength,
                       const Measure& measure) {
  // As adding the beginning (everything but the last `maxTextLength` characters) by this same
  // rule and then the end: a short first piece, then pieces of exactly the limit.
  if (maxTextLength > 0 && text.size() > maxTextLength) {
    // With a limit of 10, 35 characters become pieces of 5, 10, 10 and 10. An exact multiple such
    // as 30 has remainder 0, which would add an empty line first, so it starts with a full piece.
    size_t piece = text.size() % maxTextLength;
    if (piece == 0)
      piece = maxTextLength;
    while (text.size() > maxTextLength) {
      Append(std::string(text.substr(0, piece)), color, measure);
      text.remove_prefix(piece);
      piece = maxTextLength;
    }
  }
  Append(std::string(text), color, measure);
}

void ConsoleLines::Append(std::string text, Platform::Color color, const Measure& measure) {
  if (!lines_.empty() && lines_.back().text == text) {
    LogText& last = lines_.back();
    ++last.repeated;
    // The "(n) " prefix can change the wrapping, so the height is taken again. Only the last line
    // ever grows, so no other line's top has to move. The first colour stays.
    last.height = measure ? measure(last.VisualText()) : 0.0f;
    return;
  }
  LogText line;
  line.text = std::move(text);
  line.color = color;
  line.height = measure ? measure(line.text) : 0.0f;
  // Tops run downwards from 0: three lines of height 20 get 0, -20 and -40, and height() then
  // gives 20 + 40 = 60.
  line.top = lines_.empty() ? 0.0f : lines_.back().top - lines_.back().height;
  lines_.push_back(std::move(line));
}

float ConsoleLines::height() const {
  return lines_.empty() ? 0.0f : lines_.back().height - lines_.back().top;
}

std::pair<size_t, size_t> ConsoleLines::InView(float offset, float viewportHeight) const {
  // Tops and bottoms fall with the index, so both ends are binary searches.
  const auto firstIn = std::partition_point(lines_.begin(), lines_.end(), [&](const LogText& l) {
    return l.top + offset - l.height > 0.0f;
  });
  const auto lastIn = std::partition_point(
      firstIn, lines_.end(), [&](const LogText& l) { return l.top + offset >= -viewportHeight; });
  return {static_cast<size_t>(firstIn - lines_.begin()),
          static_cast<size_t>(lastIn - lines_.begin())};
}

void PendingLines::Push(std::string text, Platform::Color color) {
  std::lock_guard lock(mutex_);
  // Tested under the same lock that SetOpen takes, so no line can slip in once closing has
  // returned.
  if (open_)
    lines_.emplace_back(std::move(text), color);
}

std::optional<std::pair<std::string, Platform::Color>> PendingLines::Pop() {
  std::lock_guard lock(mutex_);
  if (lines_.empty())
    return std::nullopt;
  auto line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

size_t PendingLines::size() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

void PendingLines::SetOpen(bool open) {
  std::lock_guard lock(mutex_);
  open_ = open;
}

bool PendingLines::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void PendingLines::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace Corvix
