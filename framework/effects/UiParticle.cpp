/*
 * Emits quads by two unscaled stopwatches, one for the steady rate and one for the bursts. Play
 * restarts both and the burst index; Update then calls Emit whenever a watch is due, and the base
 * class takes over each quad through Add.
 */
#include "framework/effects/UiParticle.h"

#include <limits>

#include "platform/random/Random.h"
#include "platform/scene/RectTransform.h"

namespace Corvix {

using Platform::Random;

void UiParticle::Start() {
  if (playOnAwake)
    Play();
}

void UiParticle::Play() {
  rateTimer_.Reset();
  burstTimer_.Reset();
  burstIndex_ = 0;
  playing_ = true;
}

void UiParticle::Stop(bool clearAll) {
  playing_ = false;
  if (clearAll)
    Clear();
}

void UiParticle::Update() {
  if (playing_) {
    // A rate of 10 gives 0.1 seconds; a rate of 0 or less gives 0, which the next test treats as
    // off.
    const float interval = rateOverTime > 0.0f ? 1.0f / rateOverTime : 0.0f;
    if (interval > std::numeric_limits<float>::denorm_min() &&
        rateTimer_.UnscaledTimer() > interval) {
      Emit();
      rateTimer_.Reset();
    }
    if (burstIndex_ >= 0 && burstIndex_ < static_cast<int>(bursts.size())) {
      const glm::vec3 burst = bursts[static_cast<size_t>(burstIndex_)];
      if (burstTimer_.UnscaledTimer() >= burst.x) {
        const float n = Random::Range(burst.y, burst.z);
        // A fractional draw rounds up: 2.3 makes 3 quads. One burst at most fires per Update.
        for (int k = 0; static_cast<float>(k) < n; ++k)
          Emit();
        ++burstIndex_;
      }
    }
  }
  // Outside the playing_ test, so the base class is still updated after Stop.
  UiSimpleParticle::Update();
}

void UiParticle::Emit() {
  const Platform::RectTransform* rt = rectTransform();
  const glm::vec2 half = rt ? rt->rect().size() * 0.5f : glm::vec2(0.0f);
  glm::vec2 p(1.0f, 1.0f);
  if (emitFrom == EmitFrom::Volume) {
    p = {Random::Range(-half.x, half.x), Random::Range(-half.y, half.y)};
  } else if (emitFrom == EmitFrom::Eadge) {
    const float along = Random::Range(-1.0f, 1.0f);
    switch (Random::Range(0, 4)) {
      case 0:
        p = {along * half.x, half.y};
        break;
      case 1:
        p = {along * half.x, -half.y};
        break;
      case 2:
        p = {-half.x, along * half.y};
        break;
      default:
        p = {half.x, along * half.y};
        break;
    }
  }
  // Both ends lie on one line through the origin: with the default scales, p (40, 20) flies from
  // (20, 10) to (60, 30).
  Add(glm::vec3(p * insideScale, 0.0f), glm::vec3(p * outsideScale, 0.0f),
      startColor.Evaluate(Random::value()), 1.0f);
}

}  // namespace Corvix
