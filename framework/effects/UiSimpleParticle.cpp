/*
 * Simulates a small set of quads on the CPU and draws them as one UI mesh. Add fixes a quad's
 * random lifetime, size and wobble once; Update then ages the quads, moves them, removes the
 * finished ones and marks the vertices dirty, and PopulateMesh turns the remaining ones into
 * geometry. The quads vector is all that passes between these steps.
 */
#include "framework/effects/UiSimpleParticle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/effects/ParticleQuads.h"
#include "platform/animation/MinMax.h"
#include "platform/random/Random.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawList.h"

namespace Corvix {

namespace {

constexpr size_t kCapacity = 128;

}  // namespace

UiSimpleParticle::UiSimpleParticle() {
  // Room made up front, not a cap: past 128 quads the vector simply reallocates.
  quads.reserve(kCapacity);
}

std::shared_ptr<const Platform::Texture2D> UiSimpleParticle::mainTexture() const {
  if (sprite && sprite->texture)
    return sprite->texture;
  return Platform::UiWhiteTexture();
}

void UiSimpleParticle::Add(glm::vec3 startPoint, glm::vec3 endPoint, Platform::Color quadColor,
                           float quadSize) {
  Quad q;
  q.lifetime = Platform::Random::Range(startLife.x, startLife.y);
  q.size = Platform::Random::Range(startSize.x, startSize.y) * quadSize;
  q.noise = Platform::Random::Range(-1.0f, 1.0f);
  q.color = quadColor;
  q.start = startPoint;
  q.end = endPoint;
  q.position = startPoint;
  const glm::vec2 along(endPoint - startPoint);
  const float length = glm::length(along);
  // Only x and y count here. Direction (0, 10) gives right = (1, 0) and (10, 0) gives (0, -1);
  // when start and end coincide the default right stays, which avoids dividing by zero.
  if (length > 1e-5f)
    q.right = glm::vec3(along.y / length, -along.x / length, 0.0f);
  quads.push_back(q);
}

void UiSimpleParticle::Add(glm::vec3 startPoint) {
  Add(startPoint, glm::vec3(0.0f), Platform::Color{}, 1.0f);
}

// Raises no stop events. The dirty mark is needed here because Update returns early on an empty
// list and would leave the old mesh on screen.
void UiSimpleParticle::Clear() {
  quads.clear();
  SetVerticesDirty();
}

void UiSimpleParticle::Update() {
  if (quads.empty())
    return;
  // Ageing uses unscaled time while wind and gravity use the game delta: at a game delta of 0
  // quads still fly and die but are no longer blown aside.
  const float dt = Platform::Time::unscaledDeltaTime();
  const float gameDt = Platform::Time::deltaTime();
  const Platform::Canvas* c = canvas();
  const float scale = c && c->scaleFactor() > 0.0f ? c->scaleFactor() : 1.0f;
  // Offsets were tuned in screen pixels; dividing by the scale keeps them the same on screen.
  const float unit = 100.0f / scale;
  for (Quad& q : quads) {
    // Age is a fraction of life: with a lifetime of 2 s, a step of 0.5 s adds 0.25. A lifetime of
    // zero or less jumps to infinity, so the quad is removed in this same step.
    q.age = q.lifetime > 0.0f ? q.age + dt / q.lifetime : std::numeric_limits<float>::infinity();
    if (q.age > 1.0f)
      continue;
    // Wind and gravity shift the end point and so add up over the frames; the quad feels them in
    // proportion to how far it has travelled.
    q.end += glm::vec3(0.0f, 1.0f, 0.0f) * (unit * gravityOverLife.Evaluate(q.age) * gameDt);
    q.end += q.right * (unit * windOverLife.Evaluate(q.age) * gameDt);
    const float travelled = velocityOverLife.Evaluate(q.age);
    q.position = q.start + (q.end - q.start) * travelled +
                 q.right * (q.noise * unit * noiseOverLife.Evaluate(travelled));
  }
  const size_t dead = std::erase_if(quads, [](const Quad& q) { return q.age > 1.0f; });
  SetVerticesDirty();
  // Raised after the erase and counted by number, so a handler may add quads without upsetting a
  // loop over the vector. If one does, the list is no longer empty and OnParticleStop is not
  // raised.
  for (size_t i = 0; i < dead; ++i)
    OnQuadStop.SafeInvoke();
  if (dead > 0 && quads.empty())
    OnParticleStop.SafeInvoke();
}

void UiSimpleParticle::PopulateMesh(Platform::UiMeshBuilder& mesh) {
  if (quads.empty())
    return;
  const glm::vec4 uv = ParticleQuads::SpriteUv(sprite.get());
  const glm::vec2 half = ParticleQuads::HalfExtents(*this, spriteSize);
  for (const Quad& q : quads) {
    if (q.age < 0.0f || q.age > 1.0f)
      continue;
    const float k = sizeOverLife.Evaluate(q.age) * q.size;
    const float theta = rotateOverLife.Evaluate(q.age) * 360.0f;
    const Platform::Color tint = Platform::MultiplyColor(
        Platform::MultiplyColor(colorOverLife.Evaluate(q.age), q.color), color);
    ParticleQuads::Add(mesh, glm::vec2(q.position), half.x * k, half.y * k, theta, uv,
                       Platform::ToBytes(tint));
  }
}

}  // namespace Corvix
