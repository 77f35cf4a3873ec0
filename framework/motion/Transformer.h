// Transformers: an object that travels from its present pose to another along an easing curve.
// SimpleTransformer goes to a pose set in the scene and back; TransformerAgent goes to the pose of
// a named TransformerState object.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "framework/motion/Pose.h"
#include "framework/motion/SceneEvent.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class TransformerBase : public Platform::Component {
 public:
  /// Seconds of the journey left.
  float timer = 0.0f;
  float curveDuration = 0.0f;
  KEL_NO_FIELDS

  /// Sets off from the present pose (position and rotation in `space`, local scale) towards the
  /// given one, taking as long as the curve's last key says.
  void StartTransform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale,
                      Space space, const Platform::AnimationCurve& easing);

 protected:
  void Update() override;

 private:
  void ApplyPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

  Platform::AnimationCurve easing_;
  Space space_ = Space::Self;
  glm::vec3 fromPosition_{0.0f}, toPosition_{0.0f};
  glm::quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f}, toRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 fromScale_{1.0f}, toScale_{1.0f};
};

/// Goes to a local pose set in the scene and back to the one it started with.
class SimpleTransformer final : public TransformerBase, public ISceneCallable {
 public:
  glm::vec3 targetLocalPosition{0.0f};
  /// Euler angles, degrees.
  glm::vec3 targetLocalRotation{0.0f};
  glm::vec3 targetLocalScale{1.0f};
  Platform::AnimationCurve playCurve = Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  Platform::AnimationCurve returnCurve = Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  KEL_FIELDS(targetLocalPosition, targetLocalRotation, targetLocalScale, playCurve, returnCurve)

  void Play();
  void Return();
  bool OnSceneCall(const std::string& call, float argument) override;

 protected:
  void Start() override;

 private:
  glm::vec3 startPosition_{0.0f};
  glm::quat startRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 startScale_{1.0f};
};

/// Marks a pose an agent can go to, by its object's name, while enabled.
class TransformerState final : public Platform::Component {
 public:
  Space space = Space::Self;
  Platform::AnimationCurve easingCurve = Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  KEL_FIELDS(space, easingCurve)

  /// The enabled state whose object has this name, or none.
  static TransformerState* FindByName(const std::string& name);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class TransformerAgent final : public TransformerBase, public ISceneCallable {
 public:
  KEL_NO_FIELDS
  /// Goes to the pose of the state named so; nothing when there is none.
  void Play(const std::string& targetState);
  bool OnSceneCall(const std::string& call, float argument) override;

  /// The name a scene call plays ("Play:Open" plays the state "Open").
  static constexpr const char* kPlayPrefix = "Play:";
};

}  // namespace Corvix
