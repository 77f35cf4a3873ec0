/*
 * Simulates a particle effect on the CPU and turns it into camera-facing quads. Each late update
 * passes the frame time to Simulate, which first moves and expires the living particles, then
 * walks the emission cycle to fire bursts and the steady rate through Emit. Play and Stop only
 * switch the state that this walk reads, while Emit works in either state. AppendQuads later reads
 * the particles without changing them. Random draws share one lazily seeded stream, so their order
 * shapes the result.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/physics/Physics.h"
#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {

glm::vec4 ToVec(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

// Runs on the first draw, so randomSeed must be set before then; later changes to it have no
// effect.
void ParticleSystem::Seed() {
  if (seeded_)
    return;
  rng_ = randomSeed != 0 ? randomSeed : InstanceId() * 0x2545F4914F6CDD1Dull;
  seeded_ = true;
}

// Keeps the top 24 bits, as many as a float holds exactly, so the result is at least 0 and stays
// below 1.
float ParticleSystem::NextFloat() {
  Seed();
  return static_cast<float>(SplitMix(rng_) >> 40) / static_cast<float>(1ull << 24);
}

float ParticleSystem::Between(glm::vec2 range) {
  return range.x + (range.y - range.x) * NextFloat();
}

// Starts a fresh cycle after Stop or a finished one-shot; a call while emitting changes nothing.
// Living particles are kept.
void ParticleSystem::Play() {
  if (playing_)
    return;
  if (stopped_ || time_ >= std::max(1e-3f, duration)) {
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    cycleStarted_ = false;
  }
  playing_ = true;
  stopped_ = false;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  stopped_ = true;
  if (clear)
    particles_.clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i)
    EmitOne();
}

// At the cap the new particle is dropped without a random draw. A negative maxParticles counts as
// 0.
void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles))
    return;
  // Room for a typical effect at once rather than a growth at every doubling; a system that
  // keeps more grows on from there.
  if (particles_.empty() && particles_.capacity() == 0)
    particles_.reserve(static_cast<size_t>(std::min(maxParticles, 64)));
  glm::vec3 position(0.0f), direction(0.0f, 1.0f, 0.0f);
  const float around = glm::two_pi<float>() * NextFloat();
  if (shape == ParticleShape::Sphere) {
    // An even draw of height spreads directions evenly over the sphere, and the cube root fills
    // the ball's volume evenly instead of crowding its centre.
    const float z = 2.0f * NextFloat() - 1.0f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    direction = {r * std::cos(around), z, r * std::sin(around)};
    position = direction * shapeRadius * std::cbrt(NextFloat());
  } else {
    // Further out on the base disc, further tilted towards the rim's angle.
    const float out = std::sqrt(NextFloat());
    // With radius 2, angle 25 and out 0.5, a particle starts 1 from the axis, tilted 12.5 degrees.
    // At radius 0 all start at one point, so the tilt gets its own draw.
    const float tilt = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)) *
                       (shapeRadius > 0.0f ? out : NextFloat());
    const glm::vec3 radial(std::cos(around), 0.0f, std::sin(around));
    position = radial * shapeRadius * out;
    direction = radial * std::sin(tilt) + glm::vec3(0.0f, std::cos(tilt), 0.0f);
  }

  Particle p;
  const float speed = Between(startSpeed);
  if (simulationSpace == ParticleSimulationSpace::World) {
    p.position = transform().TransformPoint(position);
    // Only the rotation is applied, so the object's scale moves the start point but leaves the
    // speed alone.
    p.velocity = transform().rotation() * direction * speed;
  } else {
    p.position = position;
    p.velocity = direction * speed;
  }
  // The floor keeps the age / lifetime divisions from dividing by zero.
  p.lifetime = std::max(1e-3f, Between(startLifetime));
  p.size = Between(startSize);
  p.color = glm::mix(ToVec(startColor), ToVec(startColor2), NextFloat());
  particles_.push_back(p);
}

// Living particles move before new ones are emitted, so a newborn keeps age 0 and its start
// position until the next call. Negative and NaN steps are ignored.
void ParticleSystem::Simulate(float seconds) {
  // A zero step still starts a cycle (its bursts at 0 fire on the first frame).
  if (!(seconds >= 0.0f))
    return;
  // The world's gravity, so particles fall as the bodies do; asked only when it counts, so
  // effects alone bring up no physics world.
  glm::vec3 gravity =
      gravityModifier != 0.0f ? Physics::gravity() * gravityModifier : glm::vec3(0.0f);
  // Local velocities turn with the object, so world gravity is rotated back into its frame; the
  // conjugate inverts a unit quaternion.
  if (simulationSpace == ParticleSimulationSpace::Local)
    gravity = glm::conjugate(transform().rotation()) * gravity;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // A cycle of zero length would use up no time, and a looping system would never leave the loop
  // below.
  const float cycle = std::max(1e-3f, duration);
  float remaining = seconds;
  while (playing_) {
    if (!cycleStarted_) {
      for (const ParticleBurst& burst : bursts) {
        if (burst.time <= 0.0f)
          Emit(burst.count);
      }
      cycleStarted_ = true;
    }
    if (remaining <= 0.0f)
      break;
    // A long step is split at cycle ends: with duration 5, time_ 4.9 and 0.2 seconds to go, about
    // 0.1 finishes this cycle and the rest runs in the next.
    const bool endsCycle = remaining >= cycle - time_;
    const float step = endsCycle ? cycle - time_ : remaining;
    // Later bursts fire in the step that reaches their time.
    for (const ParticleBurst& burst : bursts) {
      // The open lower bound keeps a burst that lies on a step boundary from firing twice.
      if (burst.time > time_ && burst.time <= time_ + step)
        Emit(burst.count);
    }
    // Fractions of a particle carry over: at rate 10 and steps of 0.016 the debt grows by 0.16, so
    // the seventh step reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += std::max(0.0f, emissionRate) * step;
    const int due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    Emit(due);
    time_ = endsCycle ? cycle : time_ + step;
    remaining -= step;
    if (endsCycle) {
      if (looping) {
        time_ = 0.0f;
        cycleStarted_ = false;
      } else {
        playing_ = false;
      }
    }
  }
  // Once the last particle of a finished system dies, a later manual Emit does not make isPlaying
  // true again.
  if (!playing_ && particles_.empty())
    stopped_ = true;
}

glm::vec4 ParticleSystem::CurrentColor(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.color * glm::mix(ToVec(colorOverLifetimeStart), ToVec(colorOverLifetimeEnd), t);
}

// The multiplier runs linearly from 1: a size of 2 with an end value of 0 is 1 at half life.
float ParticleSystem::CurrentSize(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.size * glm::mix(1.0f, sizeOverLifetimeEnd, t);
}

void ParticleSystem::AppendQuads(const glm::vec3& cameraRight, const glm::vec3& cameraUp,
                                 BillboardBatch& out) const {
  const bool local = simulationSpace == ParticleSimulationSpace::Local;
  const glm::mat4 toWorld = local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
  for (const Particle& p : particles_) {
    // Only the centre goes through the object's matrix; the corners are offset along the camera
    // axes, so the object's scale does not change the size of a square.
    const glm::vec3 center = local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
    const float half = 0.5f * CurrentSize(p);
    const glm::vec3 r = cameraRight * half, u = cameraUp * half;
    const glm::u8vec4 color = PackRgba(CurrentColor(p));
    out.AddQuad({center - r - u, {0, 0}, color}, {center - r + u, {0, 1}, color},
                {center + r + u, {1, 1}, color}, {center + r - u, {1, 0}, color});
  }
}

std::shared_ptr<const Texture2D> ParticleSystem::DefaultTexture() {
  // Built on the first call and shared by all later ones.
  static const std::shared_ptr<const Texture2D> dot = [] {
    constexpr int kSize = 32;
    auto texture = std::make_shared<Texture2D>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Samples pixel centres, mapped to -1..1. Column 0 gives -0.96875, so the corner pixel
        // lies outside the unit circle and gets alpha 0.
        const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
        const float fall = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
        texture->SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(fall * fall * 255.0f)});
      }
    }
    texture->name = "particle-dot";
    return texture;
  }();
  return dot;
}

// Only sets the state; the first particles appear when Simulate next runs.
void ParticleSystem::Awake() {
  if (playOnAwake)
    Play();
}

void ParticleSystem::OnEnable() {
  RenderScene::Get().particles.Add(*this);
}

void ParticleSystem::OnDisable() {
  RenderScene::Get().particles.Remove(*this);
}

void ParticleSystem::LateUpdate() {
  Simulate(Time::deltaTime());
}

}  // namespace Platform
