/*
 * Copies the prefab or, failing that, the scene object, then gives the copy this object's world
 * pose and returns it.
 */
#include "framework/motion/Instantiator.h"

#include "framework/core/SceneObjectEx.h"
#include "framework/motion/Pose.h"
#include "platform/scene/GameObject.h"

namespace Corvix {

void Instantiator::Start() {
  if (instantiateOnStart)
    InstantiateObject();
}

Platform::GameObject* Instantiator::InstantiateObject() {
  Platform::GameObject* copy = nullptr;
  if (prefab)
    copy = Platform::Instantiate(*prefab, parent.get());
  else if (original)
    copy = &SceneObjectEx::Clone(*original, parent.get(), false);
  if (copy == nullptr)
    return nullptr;
  // A UI copy is placed through its anchored position, which the canvas lays out from.
  Pose::SetWorldPosition(copy->transform(), transform().position());
  // Set in world space after parenting, so the parent's own rotation does not add to it.
  copy->transform().setRotation(transform().rotation());
  return copy;
}

bool Instantiator::OnSceneCall(const std::string& call, float) {
  if (call != "InstantiateObject")
    return false;
  // The call counts as handled even when there is no template and nothing was made.
  InstantiateObject();
  return true;
}

}  // namespace Corvix
