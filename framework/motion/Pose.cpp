/*
 * Chooses between a plain transform and a UI rectangle by a dynamic cast, so callers can pass
 * either. Positions of a rectangle go through its anchored position, while rotations are handled
 * alike for both. The functions that take a Space only select between the local and the world
 * form.
 */
#include "framework/motion/Pose.h"

#include "platform/scene/RectTransform.h"

namespace Corvix::Pose {

glm::vec3 LocalPosition(const Platform::Transform& t) {
  if (const auto* rect = dynamic_cast<const Platform::RectTransform*>(&t))
    return rect->anchoredPosition3D();
  return t.localPosition;
}

void SetLocalPosition(Platform::Transform& t, const glm::vec3& p) {
  if (auto* rect = dynamic_cast<Platform::RectTransform*>(&t)) {
    rect->setAnchoredPosition3D(p);
    return;
  }
  t.localPosition = p;
}

void SetWorldPosition(Platform::Transform& t, const glm::vec3& p) {
  auto* rect = dynamic_cast<Platform::RectTransform*>(&t);
  if (rect == nullptr) {
    t.setPosition(p);
    return;
  }
  // The same local step the plain transform would take, carried by the anchored position.
  const glm::vec3 before = t.localPosition;
  t.setPosition(p);
  const glm::vec3 step = t.localPosition - before;
  // The world setter is used just to measure the local step, then undone, so the move is not
  // applied twice. With local x 10, anchored x 4 and a target that comes to local x 15, the step
  // is 5 and the anchored x becomes 9.
  t.localPosition = before;
  rect->setAnchoredPosition3D(rect->anchoredPosition3D() + step);
}

glm::vec3 Position(const Platform::Transform& t, Space space) {
  return space == Space::Self ? LocalPosition(t) : t.position();
}

void SetPosition(Platform::Transform& t, Space space, const glm::vec3& p) {
  if (space == Space::Self)
    SetLocalPosition(t, p);
  else
    SetWorldPosition(t, p);
}

glm::quat Rotation(const Platform::Transform& t, Space space) {
  return space == Space::Self ? t.localRotation : t.rotation();
}

void SetRotation(Platform::Transform& t, Space space, const glm::quat& q) {
  if (space == Space::Self)
    t.localRotation = q;
  else
    t.setRotation(q);
}

}  // namespace Corvix::Pose
