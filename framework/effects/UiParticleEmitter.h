// Feeds a UiParticleRenderer: a particle stream at a rate plus timed bursts, from a rectangle
// or a circle (inside or on the outline), in cycles of `duration` seconds. With an end point
// (Play(endPoint)) its particles home in on it. Drawing, ageing and motion belong to the
// renderer; all times are unscaled.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "framework/core/Utils.h"
#include "framework/effects/UiParticleRenderer.h"
#include "platform/animation/MinMax.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"

namespace Corvix {

class UiParticleEmitter : public Platform::Component {
 public:
  enum class EmitShape { Rectangle = 0, Circle = 1 };
  enum class EmitFrom { Volume = 0, Eadge = 1 };

  /// A fixed launch direction instead of the outward one.
  struct OverrideDirection {
    bool active = false;
    Platform::MinMaxCurve x = Platform::MinMaxCurve::FromConstants(-1.0f, 1.0f);
    Platform::MinMaxCurve y = Platform::MinMaxCurve::FromConstants(-1.0f, 1.0f);
    KEL_FIELDS(active, x, y)
  };

  /// Position: the emission centre; size: a factor on the emitter's own size.
  struct ShapeRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    KEL_FIELDS(x, y, width, height)
  };

  /// Found on the object or below it at start when not set.
  Platform::Ref<UiParticleRenderer> particleRenderer;
  bool playOnAwake = true;
  /// Seconds of one emission cycle.
  float duration = 5.0f;
  bool loop = true;
  Platform::MinMaxCurve startLifetime = Platform::MinMaxCurve::FromConstant(2.0f);
  Platform::MinMaxGradient startColor;
  Platform::MinMaxCurve startSize = Platform::MinMaxCurve::FromConstant(1.0f);
  /// Radians.
  Platform::MinMaxCurve startRotation = Platform::MinMaxCurve::FromConstant(0.0f);
  Platform::MinMaxCurve startSpeed = Platform::MinMaxCurve::FromConstant(50.0f);
  /// Particles per second; 0 or less makes none.
  float rateOverTime = 10.0f;
  /// Each (seconds after play, minimum count, maximum count), in time order.
  std::vector<glm::vec3> bursts;
  EmitShape emitShape = EmitShape::Rectangle;
  ShapeRect emitShapeRect;
  /// x, y: the centre; z: a factor on the own size, as diameter.
  glm::vec3 emitShapeCircle{0.0f, 0.0f, 1.0f};
  EmitFrom emitFrom = EmitFrom::Volume;
  OverrideDirection overrideDirection;
  bool playing = false;
  Utils::StopWatch playTimer;
  Utils::StopWatch rateTimer;
  Utils::StopWatch burstTimer;
  /// The next burst to fire.
  int burstIndex = 0;
  /// Where homing particles go; w is 1 when set.
  glm::vec4 endPoint{0.0f};
  KEL_FIELDS(particleRenderer, playOnAwake, duration, loop, startLifetime, startColor, startSize,
             startRotation, startSpeed, rateOverTime, bursts, emitShape, emitShapeRect,
             emitShapeCircle, emitFrom, overrideDirection, playing, playTimer, rateTimer,
             burstTimer, burstIndex, endPoint)

  std::string TypeName() const override { return "Corvix.UiParticleEmitter"; }

  /// Plays free particles (clears the end point).
  void Play();
  /// Plays particles that home in on `target` (renderer-local units).
  void Play(glm::vec3 target);
  /// Restarts the cycle, the bursts and the rate (its first particle comes at once).
  void ResetAndPlay();
  /// Stops emitting; with `clearAll` the particles already out go too.
  void Stop(bool clearAll);
  bool IsPlaying() const { return playing; }
  /// True restarts the cycle; false stops without clearing.
  void SetIsPlaying(bool value);
  /// Makes one particle now, the way the rate and the bursts do.
  void Emit();

 protected:
  void Start() override;
  void Update() override;

 private:
  glm::vec2 OwnSize() const;
};

}  // namespace Corvix
