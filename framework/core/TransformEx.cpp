#include "framework/core/TransformEx.h"

#include <algorithm>
#include <vector>

#include "framework/core/SceneObjectEx.h"

namespace Corvix {

void TransformEx::CopyValuesFrom(Platform::Transform& self, const Platform::Transform& source) {
  self.localScale = source.localScale;
  self.localRotation = source.localRotation;
  self.localPosition = source.localPosition;
}

void TransformEx::DestroyNow(Platform::Transform* self) {
  if (self != nullptr)
    SceneObjectEx::DestroyNow(&self->gameObject());
}

void TransformEx::RemoveChildren(Platform::Transform& self, int startIndex, int count) {
  if (count == 0)
    return;
  startIndex = std::max(startIndex, 0);
  const int end = count < 0 ? self.childCount() : std::min(self.childCount(), startIndex + count);
  // Taken first: every removal shifts the indices of those after it.
  std::vector<Platform::Transform*> doomed;
  for (int i = startIndex; i < end; ++i)
    doomed.push_back(self.GetChild(i));
  for (Platform::Transform* child : doomed)
    DestroyNow(child);
}

void TransformEx::SetChilderenActive(Platform::Transform& self, bool active) {
  // A child's enable or disable callbacks may change the hierarchy: walk handles to a copy.
  const std::vector<Platform::Ref<Platform::Transform>> children(self.children().begin(),
                                                                 self.children().end());
  for (const auto& child : children) {
    if (child && child->gameObject().activeSelf() != active)
      child->gameObject().SetActive(active);
  }
}

void TransformEx::SetActiveChild(Platform::Transform& self, int index) {
  const std::vector<Platform::Ref<Platform::Transform>> children(self.children().begin(),
                                                                 self.children().end());
  for (size_t i = 0; i < children.size(); ++i) {
    const bool active = static_cast<int>(i) == index;
    if (children[i] && children[i]->gameObject().activeSelf() != active) {
      children[i]->gameObject().SetActive(active);
    }
  }
}

void TransformEx::SetLocalPositionAndRotation(Platform::Transform& self, const glm::vec3& position,
                                              const glm::quat& rotation) {
  self.SetLocalPositionAndRotation(position, rotation);
}

void TransformEx::LookDirection(Platform::Transform& self, const glm::vec3& forward,
                                const glm::vec3& up) {
  self.LookAt(self.position() + forward, up);
}

glm::vec3 TransformEx::GetWorldScale(const Platform::Transform& self) {
  glm::vec3 scale = self.localScale;
  for (const Platform::Transform* t = self.parent(); t != nullptr; t = t->parent()) {
    scale *= t->localScale;
  }
  return scale;
}

}  // namespace Corvix
