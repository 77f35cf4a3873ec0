/*
 * Each time the player falls idle, steps the index, then cross-fades: three clips run 1, 2, 0.
 */
#include "framework/widgets/SequentialAnimation.h"

namespace Corvix {

void SequentialAnimation::Update() {
  if (!target || target->isPlaying() || animations.empty())
    return;
  currIndex_ = (currIndex_ + 1) % static_cast<int>(animations.size());
  target->CrossFade(animations[static_cast<size_t>(currIndex_)].name, kCrossFade);
}

}  // namespace Corvix
