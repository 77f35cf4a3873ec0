/*
 * Shakes a target around its rest pose. Shake() enables the component and captures the pose when
 * no shake is running; Update() then counts the time down, writes a displaced pose through
 * Apply(), and at the end calls Restore() and disables the component. The derived classes extend
 * these three hooks, calling the base version first for the scale. A registry in the engine state,
 * filled in Start(), is what ShakeAll() walks.
 */
#include "framework/motion/Shaker.h"

#include <algorithm>
#include <cmath>

#include "framework/motion/CosmeticRandom.h"
#include "framework/motion/Pose.h"
#include "platform/engine/Engine.h"
#include "platform/random/Perlin.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"

namespace Corvix {
namespace {

std::vector<Platform::Ref<ShakerBase>>& Registry() {
  return Platform::EngineState<ShakerRegistry>().all;
}

/// Signed noise in [-1, 1].
float SignedNoise(float x, float y) {
  // Stretches noise from 0..1 to -1..1: 0.75 becomes 0.5.
  return 2.0f * Platform::Perlin::Noise(x, y) - 1.0f;
}

}  // namespace

std::vector<ShakerBase*> ShakerBase::All() {
  auto& list = Registry();
  std::erase_if(list, [](const Platform::Ref<ShakerBase>& r) { return r == nullptr; });
  // A list of its own, so a registry change while a caller walks the result does not break the
  // loop.
  std::vector<ShakerBase*> live;
  live.reserve(list.size());
  for (const auto& r : list)
    live.push_back(r.get());
  return live;
}

void ShakerBase::ShakeAll(float seconds) {
  for (ShakerBase* s : All())
    s->Shake(seconds);
}

void ShakerBase::ShakeAll(float seconds, const std::string& tag) {
  for (ShakerBase* s : All()) {
    if (s->gameObject().tag() == tag)
      s->Shake(seconds);
  }
}

void ShakerBase::Awake() {
  if (target == nullptr)
    target = &transform();
}

void ShakerBase::Start() {
  if (std::none_of(Registry().begin(), Registry().end(),
                   [this](const Platform::Ref<ShakerBase>& r) { return r.get() == this; }))
    Registry().emplace_back(this);
  // A shake asked for before the first frame keeps running.
  if (shakeTime < std::numeric_limits<float>::min())
    setEnabled(false);
  timeOffset = CosmeticRandom(InstanceId(), 100.0f);
}

void ShakerBase::OnDestroy() {
  std::erase_if(Registry(), [this](const Platform::Ref<ShakerBase>& r) {
    return r == nullptr || r.get() == this;
  });
}

void ShakerBase::Shake(float seconds) {
  setEnabled(true);
  // Only an idle shaker captures: in mid-shake the target is displaced, and that pose would become
  // the new rest pose. The time is replaced, not added: Shake(2) with 0.5 s left runs 2 s, not 2.5
  // s.
  if (shakeTime < std::numeric_limits<float>::min() && target != nullptr)
    Capture();
  shakeTime = seconds;
}

float ShakerBase::Timer() const {
  // Waves follow game time while Update() counts down in unscaled time, so slow motion slows the
  // waves but does not lengthen the shake.
  return (Platform::Time::time() + timeOffset) * speed;
}

void ShakerBase::Update() {
  if (shakeTime < 0.0f || target == nullptr)
    return;
  shakeTime -= Platform::Time::unscaledDeltaTime();
  if (shakeTime > 0.0f) {
    // The intensity is the time left, capped at 1: with 3 s left it is 1, with 0.25 s left 0.25,
    // which gives the fade-out.
    Apply(Timer(), std::min(shakeTime, 1.0f));
    return;
  }
  Restore();
  setEnabled(false);
}

bool ShakerBase::OnSceneCall(const std::string& call, float argument) {
  if (call != "Shake")
    return false;
  Shake(argument);
  return true;
}

void ShakerBase::OnAnimationEvent(const Platform::AnimationEvent& event) {
  OnSceneCall(event.function, event.floatParameter);
}

glm::vec3 ShakerBase::RandomBySinus(float t, const glm::vec3& r) {
  return {r.x * std::sin(4.5f * t), r.y * std::sin(5.0f * t), r.z * std::sin(5.5f * t)};
}

glm::vec3 ShakerBase::RandomByPerlin(float t, const glm::vec3& r) {
  return {r.x * SignedNoise(t + 1.0f, t), r.y * SignedNoise(t + 2.0f, t),
          r.z * SignedNoise(t + 3.0f, t)};
}

void ShakerBase::Capture() {
  initialScale_ = target->localScale;
}

void ShakerBase::Apply(float t, float k) {
  if (IsZero(scaleRange))
    return;
  // One wave drives all three axes, so they change in the proportions of scaleRange.
  const float wave = mode == ShakeMode::Perlin ? SignedNoise(t, t) : std::sin(5.0f * t);
  target->localScale = initialScale_ + scaleRange * k * wave;
}

void ShakerBase::Restore() {
  if (!IsZero(scaleRange))
    target->localScale = initialScale_;
}

// ---- Shaker ----------------------------------------------------------------------------------

void Shaker::Capture() {
  ShakerBase::Capture();
  initialPosition_ = Pose::LocalPosition(*target);
  initialRotation_ = target->localRotation;
}

void Shaker::Apply(float t, float k) {
  ShakerBase::Apply(t, k);
  const auto offset = [&](const glm::vec3& range) {
    return mode == ShakeMode::Perlin ? RandomByPerlin(t, range) : RandomBySinus(t, range);
  };
  if (!IsZero(moveRange))
    Pose::SetLocalPosition(*target, initialPosition_ + k * offset(moveRange));
  // The turn is multiplied on the right, so it is about the target's own axes. It is halved: a
  // range of 10 swings at most 5 either way.
  if (!IsZero(rotateRange))
    target->localRotation = initialRotation_ * Pose::Euler(offset(rotateRange) * k * 0.5f);
}

void Shaker::Restore() {
  ShakerBase::Restore();
  // The range tests match Apply(): a property this shaker does not drive keeps what other code
  // wrote to it during the shake.
  if (!IsZero(moveRange))
    Pose::SetLocalPosition(*target, initialPosition_);
  if (!IsZero(rotateRange))
    target->localRotation = initialRotation_;
}

// ---- UiShaker --------------------------------------------------------------------------------

void UiShaker::Capture() {
  ShakerBase::Capture();
  if (auto* rect = dynamic_cast<Platform::RectTransform*>(target.get()))
    initialSize_ = rect->sizeDelta;
}

void UiShaker::Apply(float t, float k) {
  ShakerBase::Apply(t, k);
  auto* rect = dynamic_cast<Platform::RectTransform*>(target.get());
  if (rect == nullptr || IsZero(sizeRange))
    return;
  // Both modes stay within half of `k`: a size range of 20 at full intensity changes the size by
  // at most 10 either way.
  const float a = mode == ShakeMode::Perlin ? (Platform::Perlin::Noise(t, t) - 0.5f) * k
                                            : k * 0.5f * std::sin(5.0f * t);
  rect->sizeDelta = initialSize_ + sizeRange * a;
}

void UiShaker::Restore() {
  ShakerBase::Restore();
  if (auto* rect = dynamic_cast<Platform::RectTransform*>(target.get()); rect && !IsZero(sizeRange))
    rect->sizeDelta = initialSize_;
}

// ---- broadcaster -----------------------------------------------------------------------------

void ShakerBroadcaster::ShakeAll(float seconds) {
  if (targetTag.empty())
    ShakerBase::ShakeAll(seconds);
  else
    ShakerBase::ShakeAll(seconds, targetTag);
}

bool ShakerBroadcaster::OnSceneCall(const std::string& call, float argument) {
  if (call != "ShakeAll")
    return false;
  ShakeAll(argument);
  return true;
}

}  // namespace Corvix
