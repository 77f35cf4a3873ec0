// Reading and writing a transform's pose the way the motion widgets need it: in its own space or
// the world's, and for UI elements through their anchored position (the canvas places a
// rectangle from that each frame, so a local position written directly would not last).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Transform.h"

namespace Corvix {

/// Which space a widget moves or turns its target in.
enum class Space { World = 0, Self = 1 };

namespace Pose {

/// The local position; a UI element's anchored position (with its z).
glm::vec3 LocalPosition(const Platform::Transform& t);
void SetLocalPosition(Platform::Transform& t, const glm::vec3& p);
/// World position; a UI element moves by changing its anchored position.
void SetWorldPosition(Platform::Transform& t, const glm::vec3& p);

glm::vec3 Position(const Platform::Transform& t, Space space);
void SetPosition(Platform::Transform& t, Space space, const glm::vec3& p);
glm::quat Rotation(const Platform::Transform& t, Space space);
void SetRotation(Platform::Transform& t, Space space, const glm::quat& q);

/// The rotation of Euler angles in degrees (the engine's order, as Transform uses).
inline glm::quat Euler(const glm::vec3& degrees) {
  return glm::quat(glm::radians(degrees));
}

}  // namespace Pose
}  // namespace Corvix
