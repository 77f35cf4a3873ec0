/*
 * Moves an object from its present pose to a target pose over the length of an easing curve.
 * StartTransform() stores both ends and enables the component; Update() blends them each frame,
 * then lands on the target and disables it. One subclass takes its target from its own fields, the
 * other from a named state object found in a list of enabled states kept per engine.
 */
#include "framework/motion/Transformer.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Corvix {

void TransformerBase::StartTransform(const glm::vec3& position, const glm::quat& rotation,
                                     const glm::vec3& scale, Space space,
                                     const Platform::AnimationCurve& easing) {
  space_ = space;
  // The start is read anew for each journey, so one that interrupts another sets off from where
  // the object is now, without a jump.
  fromPosition_ = Pose::Position(transform(), space);
  fromRotation_ = Pose::Rotation(transform(), space);
  fromScale_ = transform().localScale;
  toPosition_ = position;
  toRotation_ = rotation;
  toScale_ = scale;
  easing_ = easing;
  timer = curveDuration = easing.endTime();
  setEnabled(true);
}

void TransformerBase::Update() {
  if (timer <= 0.0f)
    return;
  timer -= Platform::Time::deltaTime();
  if (timer <= 0.0f) {
    // The end pose is written as given, not through the curve, so a last key other than 1 still
    // ends exactly there.
    ApplyPose(toPosition_, toRotation_, toScale_);
    setEnabled(false);
    return;
  }
  // The timer runs down but the curve runs up: with a duration of 2 and 0.5 left, it is read at
  // 1.5.
  const float e = easing_.Evaluate(curveDuration - timer);
  // Unclamped, so an overshooting curve overshoots the pose too.
  ApplyPose(fromPosition_ + (toPosition_ - fromPosition_) * e,
            glm::slerp(fromRotation_, toRotation_, e), fromScale_ + (toScale_ - fromScale_) * e);
}

void TransformerBase::ApplyPose(const glm::vec3& position, const glm::quat& rotation,
                                const glm::vec3& scale) {
  Pose::SetPosition(transform(), space_, position);
  Pose::SetRotation(transform(), space_, rotation);
  transform().localScale = scale;
}

// ---- SimpleTransformer -----------------------------------------------------------------------

void SimpleTransformer::Start() {
  // Return() goes back to this pose, so it needs Start() to have run.
  startPosition_ = Pose::LocalPosition(transform());
  startRotation_ = transform().localRotation;
  startScale_ = transform().localScale;
}

void SimpleTransformer::Play() {
  StartTransform(targetLocalPosition, Pose::Euler(targetLocalRotation), targetLocalScale,
                 Space::Self, playCurve);
}

void SimpleTransformer::Return() {
  StartTransform(startPosition_, startRotation_, startScale_, Space::Self, returnCurve);
}

bool SimpleTransformer::OnSceneCall(const std::string& call, float) {
  if (call == "Play")
    Play();
  else if (call == "Return")
    Return();
  else
    return false;
  return true;
}

// ---- states and agents -----------------------------------------------------------------------

namespace {

struct TransformerStates {
  std::vector<Platform::Ref<TransformerState>> enabled;
};

std::vector<Platform::Ref<TransformerState>>& States() {
  return Platform::EngineState<TransformerStates>().enabled;
}

}  // namespace

void TransformerState::OnEnable() {
  States().emplace_back(this);
}

void TransformerState::OnDisable() {
  std::erase_if(States(), [this](const Platform::Ref<TransformerState>& r) {
    return r == nullptr || r.get() == this;
  });
}

TransformerState* TransformerState::FindByName(const std::string& name) {
  // With two enabled states of one name, the one enabled first wins.
  for (const auto& r : States()) {
    if (r != nullptr && r->gameObject().name() == name)
      return r.get();
  }
  return nullptr;
}

void TransformerAgent::Play(const std::string& targetState) {
  const TransformerState* state = TransformerState::FindByName(targetState);
  if (state == nullptr)
    return;
  // The pose is read once, here: a state that moves later does not draw the agent along.
  const Platform::Transform& pose = state->transform();
  if (state->space == Space::Self)
    StartTransform(Pose::LocalPosition(pose), pose.localRotation, pose.localScale, Space::Self,
                   state->easingCurve);
  else
    StartTransform(pose.position(), pose.rotation(), pose.lossyScale(), Space::World,
                   state->easingCurve);
}

bool TransformerAgent::OnSceneCall(const std::string& call, float) {
  const std::string prefix = kPlayPrefix;
  // Searching backwards from position 0 can match only at the start. Such a call counts as known
  // even when no state of that name is enabled, so SceneEvent logs no warning.
  if (call.rfind(prefix, 0) != 0)
    return false;
  Play(call.substr(prefix.size()));
  return true;
}

}  // namespace Corvix
