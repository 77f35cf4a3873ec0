/*
 * Starts clips on the target player and remembers the id, the clip and a countdown of its length.
 * PlayById and PlayRandom choose an entry and hand it to Play, which sets that state. Update takes
 * the frame time off the countdown, and PlayRandom reads it to tell whether the running clip may
 * be replaced yet.
 */
#include "framework/widgets/SimpleAnimation.h"

#include "platform/random/Random.h"
#include "platform/time/Time.h"

namespace Corvix {

SimpleAnimation::ClipState SimpleAnimation::Play(const AnimationData& anim) {
  currentId_ = anim.id;
  currentState_ = nullptr;
  if (target && target->Play(anim.name))
    currentState_ = target->GetClip(anim.name);
  animLength_ = currentState_ ? currentState_->length : 0.0f;
  return currentState_;
}

SimpleAnimation::ClipState SimpleAnimation::PlayById(int id, bool justOnce) {
  if (justOnce && id == currentId_)
    return currentState_;
  for (const AnimationData& anim : animations) {
    if (anim.id == id) {
      lastGroup_ = -1;
      return Play(anim);
    }
  }
  return nullptr;
}

SimpleAnimation::ClipState SimpleAnimation::PlayRandom(int group, Mode mode) {
  if (group != lastGroup_) {
    groups_.clear();
    groups_.reserve(32);
    for (const AnimationData& anim : animations) {
      if (anim.group != group)
        continue;
      // An entry goes in once per unit of chance: chances of 1 and 3 fill four slots, so the
      // second entry comes up three times in four. A chance of 0 or less leaves the entry out.
      for (int i = 0; i < anim.chance; ++i)
        groups_.push_back(&anim);
    }
    lastGroup_ = group;
  }
  if (mode == Mode::DiscardNext && animLength_ > 0.0f)
    return currentState_;
  if (groups_.empty())
    return currentState_;
  const AnimationData& pick =
      *groups_[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(groups_.size())))];
  if (pick.id != currentId_)
    return Play(pick);
  // The clip already playing keeps running; only its remaining time is renewed.
  animLength_ = currentState_ ? currentState_->length : 0.0f;
  return currentState_;
}

void SimpleAnimation::Stop() {
  if (!target || !target->isPlaying())
    return;
  target->setTime(0.0f);
  target->Sample();
  target->Stop();
  currentId_ = -1;
}

void SimpleAnimation::Update() {
  animLength_ -= Platform::Time::deltaTime();
}

}  // namespace Corvix
