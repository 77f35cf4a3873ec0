// Hierarchy and pose helpers on transforms: copying local values, clearing and switching
// children, finding components up and down the tree, and UI-rectangle placement.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Platform {
class Camera;
class Canvas;
class RectTransform;
}  // namespace Platform

namespace Corvix {

class TransformEx {
 public:
  /// Copies local scale, rotation and position; between two UI rectangles also the anchors,
  /// size and 3D anchored position.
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
  /// Puts the object at a world position. A UI rectangle gets there through its anchored
  /// position, which layout places it by; its layout must be current (it is after a frame).
  static void SetWorldPosition(Platform::Transform& self, const glm::vec3& world);
  /// The product of the local scales of the object and all its ancestors (unlike the lossy
  /// scale, rotations play no part).
  static glm::vec3 GetWorldScale(const Platform::Transform& self);

  // ---- UI rectangles ----
  /// The transform as a UI rectangle, or nullptr.
  static Platform::RectTransform* AsRectTransform(Platform::Transform& self);
  static glm::vec3 GetAnchordPosition(const Platform::Transform& self);
  static void SetAnchordPosition(Platform::Transform& self, const glm::vec3& position);
  static void SetAnchordPositionY(Platform::Transform& self, float y);
  /// The size along the current anchors.
  static void SetAnchordWidth(Platform::Transform& self, float width);
  static void SetAnchordHeight(Platform::Transform& self, float height);
  static void SetAnchordSize(Platform::Transform& self, const glm::vec2& size);
  /// The centre of `self` (mean of its world corners) on the screen through `camera`, as a
  /// local point of `destination`.
  static glm::vec2 LocalPointToLocalPointInRectangle(const Platform::RectTransform& self,
                                                     const Platform::RectTransform& destination,
                                                     const Platform::Camera* camera);
  /// A world point projected through `camera` (the main camera when none) as a local point of
  /// `self`; the camera is used only when `canvas` does not draw as a screen overlay.
  static glm::vec2 WorldPointToLocalPoint(const Platform::RectTransform& self,
                                          const glm::vec3& worldPoint,
                                          const Platform::Camera* camera,
                                          const Platform::Canvas* canvas);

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
