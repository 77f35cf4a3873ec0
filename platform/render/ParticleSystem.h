// CPU particles drawn as camera-facing squares. The system simulates in the late update (after
// the game has moved things, before drawing), on game time, headless or not. Particles are
// emitted from a cone that opens along the object's up axis, or from a sphere, at a rate per
// second and in timed bursts; they fall with gravity times `gravityModifier` and fade through
// the colour over lifetime. With World simulation they stay where they were emitted when the
// object moves; with Local they move with it. Randomness is the system's own (seeded), so
// effects never shift the game's random sequence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Billboard.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Json.h"

namespace Platform {

enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleShape { Cone = 0, Sphere = 1 };

struct ParticleBurst {
  /// Seconds into each cycle (from 0 up to the duration).
  float time = 0.0f;
  int count = 10;
  KEL_FIELDS(time, count)
};

struct Particle {
  /// In the simulation space.
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;
  glm::vec4 color{1.0f};
};

class ParticleSystem : public Component {
 public:
  /// Length of one emission cycle in seconds.
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  /// Each drawn at random between x and y.
  glm::vec2 startLifetime{5.0f, 5.0f};
  glm::vec2 startSpeed{5.0f, 5.0f};
  glm::vec2 startSize{1.0f, 1.0f};
  /// Each particle's colour lies at random between the two.
  Color startColor;
  Color startColor2;
  float gravityModifier = 0.0f;
  /// Particles a second while playing.
  float emissionRate = 10.0f;
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  ParticleShape shape = ParticleShape::Cone;
  /// Cone: half-angle in degrees at the rim of the base disc.
  float shapeAngle = 25.0f;
  /// Cone: radius of the base disc; Sphere: radius of the ball.
  float shapeRadius = 1.0f;
  /// Multiplied into the colour from birth (start) to death (end).
  Color colorOverLifetimeStart;
  Color colorOverLifetimeEnd;
  /// Size multiplier at death (1 at birth).
  float sizeOverLifetimeEnd = 1.0f;
  /// None draws soft round dots.
  std::shared_ptr<const Texture2D> texture;
  /// 0 picks a seed from the object.
  uint32_t randomSeed = 0;

  KEL_FIELDS(duration, looping, playOnAwake, startLifetime, startSpeed, startSize, startColor,
             startColor2, gravityModifier, emissionRate, bursts, maxParticles, simulationSpace,
             shape, shapeAngle, shapeRadius, colorOverLifetimeStart, colorOverLifetimeEnd,
             sizeOverLifetimeEnd, texture, randomSeed)

  std::string TypeName() const override { return "ParticleSystem"; }
  int ExecutionOrder() const override { return 30000; }

  void Play();
  /// Stops emitting; living particles play out, or vanish with `clear`.
  void Stop(bool clear = false);
  void Clear();
  /// Emits `count` particles at once (even when stopped).
  void Emit(int count);
  /// Advances by `seconds` (the late update does this with the frame's delta time).
  void Simulate(float seconds);

  /// Emitting, or stopped by the end of a cycle with particles still alive.
  bool isPlaying() const { return playing_ || (!stopped_ && !particles_.empty()); }
  bool isEmitting() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  /// A particle's colour and size now (colour and size over lifetime applied).
  glm::vec4 CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;
  /// Appends one square a particle, facing the camera whose right and up are given.
  void AppendQuads(const glm::vec3& cameraRight, const glm::vec3& cameraUp,
                   BillboardBatch& out) const;
  /// The soft round dot particles without a texture draw with.
  static std::shared_ptr<const Texture2D> DefaultTexture();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  float NextFloat();
  float Between(glm::vec2 range);
  void EmitOne();
  void Seed();

  std::vector<Particle> particles_;
  float time_ = 0.0f;
  float emitDebt_ = 0.0f;
  size_t nextBurst_ = 0;
  bool playing_ = false;
  bool stopped_ = true;
  bool cycleStarted_ = false;
  bool seeded_ = false;
  uint64_t rng_ = 0;
};

}  // namespace Platform
