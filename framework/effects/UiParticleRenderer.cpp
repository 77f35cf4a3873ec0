/*
 * Runs particles in two stages that share the particle list. Update ages them, drops the dead,
 * asks for a rebuild and raises the events; PopulateMesh then moves each remaining particle
 * through NextPosition and adds its quad. Movement is thus tied to the rebuild, not to Update, and
 * each rebuild advances positions by one frame's unscaled time.
 */
#include "framework/effects/UiParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/effects/ParticleQuads.h"
#include "platform/random/Perlin.h"
#include "platform/random/Random.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/UiDrawList.h"

namespace Corvix {

namespace {

constexpr size_t kCapacity = 128;
constexpr float kDegreesToRadians = 0.017453292f;

/// The unit vector along `v`, or zero for a vector too short to have a direction.
glm::vec3 SafeNormalize(glm::vec3 v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

glm::vec4 FreshNoise() {
  return {Platform::Random::value(), Platform::Random::value(), Platform::Random::value(),
          Platform::Random::value()};
}

}  // namespace

UiParticleRenderer::UiParticleRenderer() {
  // Room to avoid early reallocations, not a limit; the list grows beyond it.
  particles.reserve(kCapacity);
}

// Zero over the whole life. As the default destinationFactor it means no pull, so a homing
// particle flies like a free one until that curve is set.
Platform::MinMaxCurve UiParticleRenderer::FlatCurve() {
  return Platform::MinMaxCurve::FromCurve(Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f));
}

std::shared_ptr<const Platform::Texture2D> UiParticleRenderer::mainTexture() const {
  if (sprite && sprite->texture)
    return sprite->texture;
  return Platform::UiWhiteTexture();
}

void UiParticleRenderer::Add(float lifetime, float size, float rotation, Platform::Color color,
                             glm::vec3 startPoint, glm::vec3 velocity) {
  Particle p;
  p.lifetime = lifetime;
  p.size = size;
  p.roation = rotation;
  p.color = color;
  p.position = startPoint;
  p.startSpeed = velocity;
  p.noise = FreshNoise();
  particles.push_back(p);
}

void UiParticleRenderer::Add(float lifetime, float size, float rotation, Platform::Color color,
                             glm::vec3 startPoint, glm::vec3 velocity, glm::vec3 endPoint) {
  Add(lifetime, size, rotation, color, startPoint, velocity);
  // The call above has just appended this particle, so back() is the right one; the reference must
  // not be kept past another Add.
  Particle& p = particles.back();
  p.startPoint = startPoint;
  p.endPoint = endPoint;
  p.movementMode = MovementMode::GotoEnd;
}

void UiParticleRenderer::Clear() {
  particles.clear();
  // Needed here because Update returns early on an empty list and would not request the rebuild.
  SetVerticesDirty();
}

void UiParticleRenderer::Update() {
  if (particles.empty())
    return;
  const float dt = Platform::Time::unscaledDeltaTime();
  // Age is a fraction of the lifetime: 0.02 seconds of a 2 second life adds 0.01.
  for (Particle& p : particles) {
    // A particle without a positive lifetime has no life to live.
    p.age = p.lifetime > 0.0f ? p.age + dt / p.lifetime : std::numeric_limits<float>::infinity();
  }
  const size_t dead = std::erase_if(particles, [](const Particle& p) { return p.age > 1.0f; });
  SetVerticesDirty();
  // Raised after the list is settled: a handler may add particles of its own.
  for (size_t i = 0; i < dead; ++i)
    OnParticleDead.SafeInvoke();
  // Checked after the handlers above, so one that adds a particle holds this event back.
  if (dead > 0 && particles.empty())
    OnFinished.SafeInvoke();
}

glm::vec3 UiParticleRenderer::NextPosition(Particle& p, float dt) const {
  const float t = p.age;
  const float f = p.noise.w;
  // The same f goes to every motion curve, so a particle keeps its own random factor for life.
  // Wind and gravity are steady drifts, not accelerations: a value of 1 moves 10 units per second.
  glm::vec3 q = p.position + p.startSpeed * (dt * velocityOverLife.Evaluate(t, f));
  q += glm::vec3(1.0f, 0.0f, 0.0f) * (dt * windOverLife.Evaluate(t, f) * 10.0f);
  q -= glm::vec3(0.0f, -1.0f, 0.0f) * (dt * gravityOverLife.Evaluate(t, f) * 10.0f);

  glm::vec3 r = q;
  if (p.movementMode == MovementMode::GotoEnd) {
    // The pull acts twice, on the target point and on the blend towards it. On one axis, with
    // start 0, end 100, q at 20 and pull 0.5, m is 50 and r is 35; at pull 1, r is the end point
    // wherever q is.
    const float pull = std::clamp(destinationFactor.Evaluate(t, f), 0.0f, 1.0f);
    const glm::vec2 m = glm::mix(glm::vec2(p.startPoint), glm::vec2(p.endPoint), pull);
    r = glm::mix(q, glm::vec3(m, 0.0f), pull);
  }
  const float smoothing = std::clamp(2.0f * Platform::Time::deltaTime(), 0.0f, 1.0f);
  // Must come before p.position changes, as it measures the step from the old free position. The
  // result is in units per frame, not per second.
  p.velocity = glm::mix(p.velocity, r - p.position, smoothing);
  // The pull is applied afresh each frame from the free position.
  p.position = q;

  const float amplitude = noiseAmplitude.Evaluate(t, f);
  const float speed = glm::length(p.velocity);
  const float n =
      2.0f * Platform::Perlin::Noise(noiseFrequency.Evaluate(t, f) * t, f * 10.0f) - 1.0f;
  // The cross product turns the heading a quarter turn within the plane; a particle at rest gets
  // zero and no wobble.
  const glm::vec3 side =
      SafeNormalize(glm::cross(SafeNormalize(p.velocity), glm::vec3(0.0f, 0.0f, 1.0f)));
  // The wobble goes only into the returned point, not into p.position, so it does not build up
  // over frames.
  return r + side * (amplitude * speed * n * 10.0f);
}

void UiParticleRenderer::PopulateMesh(Platform::UiMeshBuilder& mesh) {
  if (particles.empty())
    return;
  const glm::vec4 uv = ParticleQuads::SpriteUv(sprite.get());
  const glm::vec2 half = ParticleQuads::HalfExtents(*this, spriteSize);
  const float dt = Platform::Time::unscaledDeltaTime();

  for (Particle& p : particles) {
    if (p.age < 0.0f || p.age > 1.0f)
      continue;
    // Call this once per particle and rebuild, since every call moves the particle on.
    const glm::vec3 pos = NextPosition(p, dt);
    const float k = sizeOverLife.Evaluate(p.age, p.noise.x) * p.size;
    // Only the curve is in degrees: a value of 90 adds about 1.57 to the start rotation.
    const float theta = rotateOverLife.Evaluate(p.age, p.noise.y) * kDegreesToRadians + p.roation;
    const Platform::Color tint = Platform::MultiplyColor(
        Platform::MultiplyColor(colorOverLife.Evaluate(p.age, p.noise.z), p.color), color);
    ParticleQuads::Add(mesh, glm::vec2(pos), half.x * k, half.y * k, theta, uv,
                       Platform::ToBytes(tint));
  }
}

}  // namespace Corvix
