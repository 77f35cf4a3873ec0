// Particles drawn inside the UI: sparkles behind buttons and popups, resource icons flying into
// their counters. The renderer owns the particles, ages them each frame and, when the canvas
// rebuilds it, moves them and draws each as a rotated, tinted quad of its sprite. Emitters (or
// counters directly) add particles; all times are unscaled, positions in the rectangle's local
// units.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/MinMax.h"
#include "platform/events/Event.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace Corvix {

class UiParticleRenderer : public Platform::Graphic {
 public:
  enum class MovementMode { Free = 0, GotoEnd = 1 };

  struct Particle {
    float lifetime = 0.0f;
    /// 0 at birth, 1 at death.
    float age = 0.0f;
    float size = 1.0f;
    /// Start rotation, radians.
    float roation = 0.0f;
    Platform::Color color;
    /// Where a homing particle started and where it goes.
    glm::vec3 startPoint{0.0f};
    glm::vec3 endPoint{0.0f};
    /// Launch velocity, units per second.
    glm::vec3 startSpeed{0.0f};
    /// Position before the homing pull.
    glm::vec3 position{0.0f};
    /// Smoothed velocity; the wobble runs across it.
    glm::vec3 velocity{0.0f};
    /// Random factors drawn at birth: size (x), rotation (y), colour (z), motion curves (w).
    glm::vec4 noise{0.0f};
    MovementMode movementMode = MovementMode::Free;
    KEL_FIELDS(lifetime, age, size, roation, color, startPoint, endPoint, startSpeed, position,
               velocity, noise, movementMode)
  };

  std::shared_ptr<const Platform::Sprite> sprite;
  /// Half width and height of a quad of size 1; a zero component takes half the rectangle's.
  glm::vec2 spriteSize{0.0f};
  Platform::MinMaxGradient colorOverLife;
  Platform::MinMaxCurve sizeOverLife = Platform::MinMaxCurve::FromConstant(1.0f);
  /// Degrees added to the start rotation.
  Platform::MinMaxCurve rotateOverLife = Platform::MinMaxCurve::FromConstant(0.0f);
  /// Factor on the launch velocity.
  Platform::MinMaxCurve velocityOverLife = Platform::MinMaxCurve::FromConstant(1.0f);
  Platform::MinMaxCurve windOverLife = Platform::MinMaxCurve::FromConstant(0.0f);
  /// Positive moves up.
  Platform::MinMaxCurve gravityOverLife = Platform::MinMaxCurve::FromConstant(0.0f);
  Platform::MinMaxCurve noiseAmplitude = FlatCurve();
  Platform::MinMaxCurve noiseFrequency = Platform::MinMaxCurve::FromConstant(0.0f);
  /// How far (0..1) a homing particle has been pulled onto its end point.
  Platform::MinMaxCurve destinationFactor = FlatCurve();
  std::vector<Particle> particles;
  KEL_FIELDS_DERIVED(Graphic, sprite, spriteSize, colorOverLife, sizeOverLife, rotateOverLife,
                     velocityOverLife, windOverLife, gravityOverLife, noiseAmplitude,
                     noiseFrequency, destinationFactor, particles)

  /// Raised once for every particle that dies.
  Platform::Event<> OnParticleDead;
  /// Raised when the last particle has died.
  Platform::Event<> OnFinished;

  UiParticleRenderer();
  std::string TypeName() const override { return "Corvix.UiParticleRenderer"; }
  std::shared_ptr<const Platform::Texture2D> mainTexture() const override;
  void PopulateMesh(Platform::UiMeshBuilder& mesh) override;

  /// Adds a free particle launched from `startPoint` at `velocity` (units per second).
  void Add(float lifetime, float size, float rotation, Platform::Color color, glm::vec3 startPoint,
           glm::vec3 velocity);
  /// Adds a particle that is pulled from `startPoint` onto `endPoint` by destinationFactor.
  void Add(float lifetime, float size, float rotation, Platform::Color color, glm::vec3 startPoint,
           glm::vec3 velocity, glm::vec3 endPoint);
  /// Removes every particle at once (no events).
  void Clear();

  /// Where the particle is drawn this frame after `dt` seconds; stores its new position and
  /// smoothed velocity.
  glm::vec3 NextPosition(Particle& particle, float dt) const;

 protected:
  void Update() override;

 private:
  static Platform::MinMaxCurve FlatCurve();
};

}  // namespace Corvix
