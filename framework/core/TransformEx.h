// Hierarchy and pose helpers on transforms: copying local values, clearing and switching
// children, finding components up and down the tree.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Corvix {

class TransformEx {
 public:
  /// Copies local scale, rotation and position.
  static void CopyValuesFrom(Platform::Transform& self, const Platform::Transform& source);
  /// Takes the object out of the hierarchy at once and destroys it (SceneObjectEx::DestroyNow).
  static void DestroyNow(Platform::Transform* self);

  /// `count` 0: nothing; below 0: every child from `startIndex` on; else `count` children from
  /// `startIndex` on, fewer when fewer remain. Each leaves the hierarchy at once.
  static void RemoveChildren(Platform::Transform& self, int startIndex = 0, int count = -1);
  /// Sets every child's active flag (touching only those that differ).
  static void SetChilderenActive(Platform::Transform& self, bool active);
  /// Activates child `index` and deactivates all the others.
  static void SetActiveChild(Platform::Transform& self, int index);

  static void SetLocalPositionAndRotation(Platform::Transform& self, const glm::vec3& position,
                                          const glm::quat& rotation);
  /// Turns the object to look along `forward`, with `up` as up.
  static void LookDirection(Platform::Transform& self, const glm::vec3& forward,
                            const glm::vec3& up = {0.0f, 1.0f, 0.0f});
  /// The product of the local scales of the object and all its ancestors (unlike the lossy
  /// scale, rotations play no part).
  static glm::vec3 GetWorldScale(const Platform::Transform& self);

  /// With `inactives`, the first T on the object or any ancestor, active or not; otherwise the
  /// engine's search, which passes over inactive objects.
  template <class T>
  static T* GetComponentInParent(const Platform::Transform& self, bool inactives) {
    if (!inactives)
      return self.gameObject().GetComponentInParent<T>(false);
    for (const Platform::Transform* t = &self; t != nullptr; t = t->parent()) {
      if (T* found = t->gameObject().GetComponent<T>())
        return found;
    }
    return nullptr;
  }

  /// Child `index`'s own T, or else the first T among its active descendants; none when there
  /// is no such child.
  template <class T>
  static T* GetChild(const Platform::Transform& self, int index) {
    Platform::Transform* child = self.GetChild(index);
    if (child == nullptr)
      return nullptr;
    if (T* own = child->gameObject().GetComponent<T>())
      return own;
    return child->gameObject().GetComponentInChildren<T>(false);
  }
};

}  // namespace Corvix
