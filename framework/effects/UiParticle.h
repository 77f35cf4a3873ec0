// Obsolete: the first UI particle emitter, a UiSimpleParticle that makes its own quads by rate
// and bursts. Each quad starts at a point of the own rectangle scaled by insideScale and flies
// to the same point scaled by outsideScale. New effects use UiParticleEmitter.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "framework/core/Utils.h"
#include "framework/effects/UiSimpleParticle.h"

namespace Corvix {

class UiParticle : public UiSimpleParticle {
 public:
  enum class EmitFrom { Volume = 0, Eadge = 1 };

  bool playOnAwake = true;
  Platform::Gradient startColor;
  EmitFrom emitFrom = EmitFrom::Volume;
  glm::vec2 insideScale{0.5f, 0.5f};
  glm::vec2 outsideScale{1.5f, 1.5f};
  /// Quads per second; 0 or less makes none.
  float rateOverTime = 10.0f;
  /// Each (seconds after play, minimum count, maximum count), in time order.
  std::vector<glm::vec3> bursts;
  KEL_FIELDS_DERIVED(UiSimpleParticle, playOnAwake, startColor, emitFrom, insideScale, outsideScale,
                     rateOverTime, bursts)

  std::string TypeName() const override { return "Corvix.UiParticle"; }

  /// Starts emitting; unlike UiParticleEmitter the first rate quad comes one interval later.
  void Play();
  void Stop(bool clearAll);
  bool playing() const { return playing_; }
  /// Makes one quad now, the way the rate and the bursts do.
  void Emit();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool playing_ = false;
  Utils::StopWatch rateTimer_;
  Utils::StopWatch burstTimer_;
  int burstIndex_ = 0;
};

}  // namespace Corvix
