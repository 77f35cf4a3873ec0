// Shakers: a target that shakes for some seconds (sine waves or Perlin noise) around the pose it
// had when the shake began, fading out over the last second and ending exactly there. Shaker
// moves, turns and scales; UiShaker scales and resizes a UI element. One registry holds both.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "framework/motion/Broadcastable.h"
#include "framework/motion/SceneEvent.h"
#include "platform/animation/AnimationClip.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

enum class ShakeMode { Sinus = 0, Perlin = 1 };

/// The registered shakers of the running engine (room for 8 before it grows).
struct ShakerRegistry {
  ShakerRegistry() { all.reserve(8); }
  std::vector<Platform::Ref<class ShakerBase>> all;
};

class ShakerBase : public Platform::Component,
                   public ISceneCallable,
                   public Platform::IAnimationEventReceiver {
 public:
  /// Its own transform when none is set.
  Platform::Ref<Platform::Transform> target;
  ShakeMode mode = ShakeMode::Sinus;
  float speed = 8.0f;
  glm::vec3 scaleRange{0.0f};
  float timeOffset = 0.0f;
  /// Seconds of shaking left (unscaled).
  float shakeTime = 0.0f;
  template <class V>
  void Visit(V& v) {
    KEL_FIELDS_ALL(target, mode, speed, scaleRange)
  }

  /// Shakes for `seconds`; a shake already running keeps its rest pose and runs that long now.
  void Shake(float seconds);
  static void ShakeAll(float seconds);
  static void ShakeAll(float seconds, const std::string& tag);
  static std::vector<ShakerBase*> All();

  /// (game time + timeOffset) × speed: where the waves are.
  float Timer() const;
  bool OnSceneCall(const std::string& call, float argument) override;
  /// A clip of its object's animator shakes it with the event "Shake" (seconds as its float).
  void OnAnimationEvent(const Platform::AnimationEvent& event) override;

  /// The sine and noise offsets of a time, for each axis of `range`.
  static glm::vec3 RandomBySinus(float t, const glm::vec3& range);
  static glm::vec3 RandomByPerlin(float t, const glm::vec3& range);
  /// Every component within the smallest positive float of 0.
  template <class V>
  static bool IsZero(const V& v) {
    for (int i = 0; i < V::length(); ++i) {
      if (v[i] > std::numeric_limits<float>::min() || v[i] < -std::numeric_limits<float>::min())
        return false;
    }
    return true;
  }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  /// Remembers the rest pose.
  virtual void Capture();
  /// The pose at wave time `t` with intensity `k`.
  virtual void Apply(float t, float k);
  virtual void Restore();

 private:
  glm::vec3 initialScale_{1.0f};
};

class Shaker final : public ShakerBase {
 public:
  glm::vec3 moveRange{0.0f};
  glm::vec3 rotateRange{0.0f};
  KEL_FIELDS_DERIVED(ShakerBase, moveRange, rotateRange)

 protected:
  void Capture() override;
  void Apply(float t, float k) override;
  void Restore() override;

 private:
  glm::vec3 initialPosition_{0.0f};
  glm::quat initialRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Needs a UI element as its target.
class UiShaker final : public ShakerBase {
 public:
  glm::vec2 sizeRange{0.0f};
  KEL_FIELDS_DERIVED(ShakerBase, sizeRange)

 protected:
  void Capture() override;
  void Apply(float t, float k) override;
  void Restore() override;

 private:
  glm::vec2 initialSize_{0.0f};
};

/// Shakes every registered shaker, or with `targetTag` those whose object carries it.
class ShakerBroadcaster final : public Platform::Component, public ISceneCallable {
 public:
  std::string targetTag;
  KEL_FIELDS(targetTag)

  void ShakeAll(float seconds);
  bool OnSceneCall(const std::string& call, float argument) override;
};

}  // namespace Corvix
