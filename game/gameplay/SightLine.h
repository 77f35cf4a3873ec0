// Geometry the play camera and the racer labels share: whether a straight sight line crosses a
// box, the camera angles that look along a direction, and the shift that brings a rectangle
// on the screen inside a free area. Plain functions, no scene access.
#pragma once

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace Kel::Sight {

/// True when the segment `from`-`to` (world) crosses `box`, a box in the space `boxToWorld`
/// maps to the world (any affine map: turned, scaled or sheared boxes are exact).
bool SegmentCrossesBox(const glm::mat4& boxToWorld, const Platform::Bounds& box,
                       const glm::vec3& from, const glm::vec3& to);

/// Euler angles in degrees (x pitch, y yaw, z 0) of a camera looking along `direction`, with
/// the yaw taken within 180 degrees of `nearYaw` so that angles blended per component never
/// swing the long way round.
glm::vec3 LookAngles(const glm::vec3& direction, float nearYaw);

/// A rectangle on the screen, in pixels.
struct ScreenRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
};

/// The smallest move that puts `rect` inside `area`; a rectangle wider or taller than the area
/// is aligned with its left or top edge.
glm::vec2 ShiftInside(const ScreenRect& rect, const ScreenRect& area);

}  // namespace Kel::Sight
