/*
 * Decides when particles are born and with which values, then hands each to the renderer and keeps
 * no track of it. Both Play overloads set the end point and go through ResetAndPlay, which
 * restarts the cycle, rate and burst watches. Update reads those watches and calls Emit, where
 * endPoint.w picks a free or a homing particle. Looping and SetIsPlaying leave the end point as it
 * was, so a homing stream stays homing.
 */
#include "framework/effects/UiParticleEmitter.h"

#include <cmath>
#include <limits>

#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"

namespace Corvix {

namespace {

using Platform::Random;

/// Uniform point inside the unit circle.
glm::vec2 InsideUnitCircle() {
  // Points of the square that miss the circle are drawn again, which keeps the spread even. About
  // 79% hit, so the centre is hardly ever the result; the limit only bounds the loop.
  for (int i = 0; i < 64; ++i) {
    const glm::vec2 p(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f)
      return p;
  }
  return glm::vec2(0.0f);
}

glm::vec2 SafeNormalize(glm::vec2 v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : glm::vec2(0.0f);
}

}  // namespace

glm::vec2 UiParticleEmitter::OwnSize() const {
  const Platform::RectTransform* rt = gameObject().rectTransform();
  return rt ? rt->rect().size() : glm::vec2(0.0f);
}

void UiParticleEmitter::Start() {
  if (!particleRenderer)
    particleRenderer = gameObject().GetComponentInChildren<UiParticleRenderer>(true);
  if (playOnAwake)
    Play();
}

void UiParticleEmitter::Play() {
  endPoint = glm::vec4(0.0f);
  ResetAndPlay();
}

void UiParticleEmitter::Play(glm::vec3 target) {
  endPoint = glm::vec4(target, 1.0f);
  ResetAndPlay();
}

void UiParticleEmitter::ResetAndPlay() {
  playTimer.Reset();
  // The negative delay makes this watch read 99999 seconds at once, past any ordinary interval,
  // while the cycle and burst watches start from 0.
  rateTimer.Reset(-99999.0f);
  burstTimer.Reset();
  burstIndex = 0;
  playing = true;
}

void UiParticleEmitter::Stop(bool clearAll) {
  playing = false;
  if (clearAll && particleRenderer)
    particleRenderer->Clear();
}

void UiParticleEmitter::SetIsPlaying(bool value) {
  if (value)
    ResetAndPlay();
  else
    playing = false;
}

void UiParticleEmitter::Update() {
  if (!playing)
    return;
  // There is no return here: a restarted cycle can emit in this same Update, and a finished one
  // still gets this last pass. When looping, a burst timed later than duration is never reached,
  // because its watch restarts first.
  if (playTimer.UnscaledTimer() > duration) {
    if (loop)
      ResetAndPlay();
    else
      playing = false;
  }

  const float interval = rateOverTime > 0.0f ? 1.0f / rateOverTime : 0.0f;
  if (interval > std::numeric_limits<float>::denorm_min() && rateTimer.UnscaledTimer() > interval) {
    Emit();
    rateTimer.Reset();
  }

  if (burstIndex >= 0 && burstIndex < static_cast<int>(bursts.size())) {
    const glm::vec3 burst = bursts[static_cast<size_t>(burstIndex)];
    // Bursts fire strictly in list order, one per Update, so an entry waits for those before it
    // even if its own time has passed. A draw of 4.2 makes 5 particles.
    if (burstTimer.UnscaledTimer() >= burst.x) {
      const float n = Random::Range(burst.y, burst.z);
      for (int k = 0; static_cast<float>(k) < n; ++k)
        Emit();
      ++burstIndex;
    }
  }
}

void UiParticleEmitter::Emit() {
  if (!particleRenderer)
    return;
  // Speed and the override direction follow the seconds since the cycle began; lifetime, size,
  // rotation and colour are read at a random time instead.
  const float t = playTimer.UnscaledTimer();
  const float speed = startSpeed.Evaluate(t, Random::value());
  const glm::vec2 size = OwnSize();

  glm::vec2 centre(0.0f);
  glm::vec2 offset(0.0f);
  if (emitShape == EmitShape::Circle) {
    centre = glm::vec2(emitShapeCircle.x, emitShapeCircle.y);
    // The z factor is a diameter, hence the half: 1 on a 200 x 100 rectangle gives radii (100,
    // 50), an ellipse.
    const glm::vec2 radius = emitShapeCircle.z * 0.5f * size;
    const glm::vec2 p = InsideUnitCircle();
    offset = radius * (emitFrom == EmitFrom::Eadge ? SafeNormalize(p) : p);
  } else {
    centre = glm::vec2(emitShapeRect.x, emitShapeRect.y);
    const glm::vec2 half = 0.5f * size * glm::vec2(emitShapeRect.width, emitShapeRect.height);
    if (emitFrom == EmitFrom::Eadge) {
      const int edge = Random::Range(0, 4);
      const float along = Random::Range(-1.0f, 1.0f);
      switch (edge) {
        case 0:
          offset = {along * half.x, half.y};
          break;
        case 1:
          offset = {along * half.x, -half.y};
          break;
        case 2:
          offset = {-half.x, along * half.y};
          break;
        default:
          offset = {half.x, along * half.y};
          break;
      }
    } else {
      offset = {Random::Range(-half.x, half.x), Random::Range(-half.y, half.y)};
    }
  }

  const glm::vec2 direction = overrideDirection.active
                                  ? glm::vec2(overrideDirection.x.Evaluate(t, Random::value()),
                                              overrideDirection.y.Evaluate(t, Random::value()))
                                  : offset - centre;

  const float lifetime = startLifetime.Evaluate(Random::value(), Random::value());
  const float particleSize = startSize.Evaluate(Random::value(), Random::value());
  const float rotation = startRotation.Evaluate(Random::value(), Random::value());
  const Platform::Color colour = startColor.Evaluate(Random::value(), Random::value());
  const glm::vec3 start(centre + offset, 0.0f);
  // Only the heading of direction counts: (3, 4) at speed 50 gives (30, 40). A direction too short
  // to normalise gives a particle with no launch velocity.
  const glm::vec3 velocity(SafeNormalize(direction) * speed, 0.0f);
  if (endPoint.w >= 0.5f)
    particleRenderer->Add(lifetime, particleSize, rotation, colour, start, velocity,
                          glm::vec3(endPoint));
  else
    particleRenderer->Add(lifetime, particleSize, rotation, colour, start, velocity);
}

}  // namespace Corvix
