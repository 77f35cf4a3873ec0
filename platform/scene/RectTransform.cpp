/*
 * Turns anchors, pivot, size and anchored position into a local position and a rectangle. Layout
 * stores the parent's rectangle, and the position setters place the element against that stored
 * copy. Changing the public anchors or pivot moves nothing until the next Layout or position
 * setter, though rect() reads them directly.
 */
#include "platform/scene/RectTransform.h"

namespace Platform {

void RectTransform::setAnchoredPosition(glm::vec2 p) {
  anchoredPosition3D_.x = p.x;
  anchoredPosition3D_.y = p.y;
  ApplyPosition();
}

void RectTransform::setAnchoredPosition3D(glm::vec3 p) {
  anchoredPosition3D_ = p;
  ApplyPosition();
}

glm::vec2 RectTransform::offsetMin() const {
  return anchoredPosition() - sizeDelta * pivot;
}
glm::vec2 RectTransform::offsetMax() const {
  return anchoredPosition() + sizeDelta * (glm::vec2(1.0f) - pivot);
}

void RectTransform::setOffsetMin(glm::vec2 v) {
  // Measured before sizeDelta changes, because offsetMin depends on it. With size 100, pivot 0.5
  // and position 0, moving the minimum from -50 to -30 gives size 80 and position 10, so the
  // maximum stays at 50.
  const glm::vec2 offset = v - offsetMin();
  sizeDelta -= offset;
  setAnchoredPosition(anchoredPosition() + offset * (glm::vec2(1.0f) - pivot));
}

void RectTransform::setOffsetMax(glm::vec2 v) {
  const glm::vec2 offset = v - offsetMax();
  sizeDelta += offset;
  setAnchoredPosition(anchoredPosition() + offset * pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const int a = axis == 0 ? 0 : 1;
  // This is the part of the size the anchors supply: a parent 800 wide with anchors 0.25 and 0.75
  // gives 400, so a size of 500 leaves a sizeDelta of 100. The local position does not depend on
  // sizeDelta and needs no update.
  const float parentSize = parentRect_.size()[a] * (anchorMax[a] - anchorMin[a]);
  sizeDelta[a] = size - parentSize;
}

Rect RectTransform::rect() const {
  const glm::vec2 size = parentRect_.size() * (anchorMax - anchorMin) + sizeDelta;
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::Layout(const Rect& parentRect) {
  parentRect_ = parentRect;
  ApplyPosition();
}

void RectTransform::ApplyPosition() {
  // The pivot sits at the anchored position from the anchor reference point, which is the point
  // of the anchor area at the pivot's proportions.
  const glm::vec2 anchorLo = parentRect_.min() + parentRect_.size() * anchorMin;
  const glm::vec2 anchorHi = parentRect_.min() + parentRect_.size() * anchorMax;
  // For a parent spanning -400 to 400 with anchors 0.25 and 0.75, the area runs from -200 to 200;
  // pivot 0.5 gives 0, and an anchored x of 10 ends at 10.
  const glm::vec2 reference = anchorLo + (anchorHi - anchorLo) * pivot;
  localPosition = glm::vec3(reference + anchoredPosition(), anchoredPosition3D_.z);
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
  const Rect r = rect();
  // The matrix builds on the local position, so the corners reflect the last placement.
  const glm::mat4 m = localToWorldMatrix();
  corners[0] = glm::vec3(m * glm::vec4(r.x, r.y, 0, 1));
  corners[1] = glm::vec3(m * glm::vec4(r.x, r.y + r.height, 0, 1));
  corners[2] = glm::vec3(m * glm::vec4(r.x + r.width, r.y + r.height, 0, 1));
  corners[3] = glm::vec3(m * glm::vec4(r.x + r.width, r.y, 0, 1));
}

}  // namespace Platform
