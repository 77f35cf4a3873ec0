/*
 * Geometry on plain values: each function works from its arguments alone and keeps no state, so
 * calls can come in any order.
 */
#include "game/gameplay/SightLine.h"

#include <algorithm>
#include <cmath>

namespace Kel::Sight {

// Touching a face or edge counts as crossing, because both rejections below are strict.
// `boxToWorld` must be invertible, so a box scaled to zero on an axis does not qualify.
bool SegmentCrossesBox(const glm::mat4& boxToWorld, const Platform::Bounds& box,
                       const glm::vec3& from, const glm::vec3& to) {
  // In the box's own space the box is axis-aligned: a slab test along the segment.
  const glm::mat4 toBox = glm::inverse(boxToWorld);
  const glm::vec3 a = glm::vec3(toBox * glm::vec4(from, 1.0f)) - box.center;
  const glm::vec3 d = glm::vec3(toBox * glm::vec4(to, 1.0f)) - box.center - a;
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float e = box.extents[axis];
    // A segment parallel to this pair of faces would divide by about zero below; it misses if it
    // lies outside them, otherwise this axis sets no limit.
    if (std::abs(d[axis]) < 1e-8f) {
      if (std::abs(a[axis]) > e)
        return false;
      continue;
    }
    float t0 = (-e - a[axis]) / d[axis];
    float t1 = (e - a[axis]) / d[axis];
    if (t0 > t1)
      std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave)
      return false;
  }
  return true;
}

glm::vec3 LookAngles(const glm::vec3& direction, float nearYaw) {
  const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  const float pitch = glm::degrees(std::atan2(-direction.y, flat));
  float yaw = glm::degrees(std::atan2(direction.x, direction.z));
  // Adds whole turns only, so the direction stays the same: a yaw of 10 with `nearYaw` 350 rounds
  // 0.94 to 1 and gives 370.
  yaw += 360.0f * std::round((nearYaw - yaw) / 360.0f);
  return {pitch, yaw, 0.0f};
}

glm::vec2 ShiftInside(const ScreenRect& rect, const ScreenRect& area) {
  glm::vec2 shift(0.0f);
  // x: the left edge wins when the rectangle is too wide; y: the top edge wins.
  if (rect.max.x > area.max.x)
    shift.x = area.max.x - rect.max.x;
  // Tested with the first shift applied, so the left edge has the last word: 0..120 in 10..100
  // shifts by -20, then is reset to +10.
  if (rect.min.x + shift.x < area.min.x)
    shift.x = area.min.x - rect.min.x;
  if (rect.min.y < area.min.y)
    shift.y = area.min.y - rect.min.y;
  if (rect.max.y + shift.y > area.max.y)
    shift.y = area.max.y - rect.max.y;
  return shift;
}

}  // namespace Kel::Sight
