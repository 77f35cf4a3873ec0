// How the UI sees a camera: only its view-projection and position, so canvas placement and
// screen-point maths work the same for any projection and handedness.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"

namespace Platform::UiCamera {

struct View {
  glm::mat4 viewProjection{1.0f};
  glm::vec3 position{0.0f};
  /// The pixels the camera draws into: x, y, width, height.
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

/// The view of a Camera component; none when `camera` is empty or not a camera.
std::optional<View> Get(const Ref<Component>& camera);

/// World to screen pixels; none when the point is behind the camera.
std::optional<glm::vec2> WorldToScreen(const View& view, const glm::vec3& world);
/// Two points on the line under a screen point (nearer first).
void ScreenLine(const View& view, glm::vec2 screen, glm::vec3& nearer, glm::vec3& farther);
/// Where the line under a screen point meets a plane; none when parallel or behind.
std::optional<glm::vec3> ScreenToPlane(const View& view, glm::vec2 screen,
                                       const glm::vec3& planePoint, const glm::vec3& planeNormal);

}  // namespace Platform::UiCamera
