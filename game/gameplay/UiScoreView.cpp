/*
 * Start launches one coroutine that holds the last shown values in its locals and compares them
 * with the running level's stats after each wait. A label is formatted and marked dirty again only
 * when its own number differs.
 */
#include "game/gameplay/UiScoreView.h"

#include "framework/core/CommonEx.h"
#include "game/config/PlayInfo.h"

namespace {

void Write(Platform::Text* label, const std::string& text) {
  if (label == nullptr)
    return;
  label->text = text;
  label->SetVerticesDirty();
}

}  // namespace

void UiScoreView::Start() {
  StartCoroutine(Poll());
}

Platform::Task<> UiScoreView::Poll() {
  int balls = Kel::PlayInfo::stats().currentBalls;
  int segment = Kel::PlayInfo::stats().currentSegmentIndex;
  // Read once, so the later rewrites all use the segment count the level had when polling began.
  const std::string length = std::to_string(Kel::PlayInfo::level().segments.size());
  // Both labels are filled before the loop, which writes only on a change and would otherwise
  // leave them untouched until the first one.
  Write(currScoreLabel.get(), Corvix::CommonEx::Format(currScoreFormat, {std::to_string(balls)}));
  Write(bestScoreLabel.get(),
        Corvix::CommonEx::Format(bestScoreFormat, {std::to_string(segment), length}));
  for (;;) {
    co_await Platform::WaitForSeconds(kPeriod);
    const auto& stats = Kel::PlayInfo::stats();
    if (stats.currentBalls != balls) {
      balls = stats.currentBalls;
      Write(currScoreLabel.get(),
            Corvix::CommonEx::Format(currScoreFormat, {std::to_string(balls)}));
    }
    if (stats.currentSegmentIndex != segment) {
      segment = stats.currentSegmentIndex;
      Write(bestScoreLabel.get(),
            Corvix::CommonEx::Format(bestScoreFormat, {std::to_string(segment), length}));
    }
  }
}
