/*
 * Gives plain transforms and UI rectangles one set of helpers, with a cast at run time telling
 * them apart. On a plain transform the anchored setters do nothing, while reading the anchored
 * position falls back to the local one. The point conversions go through screen pixels before they
 * enter the target rectangle's space. The child helpers work on a snapshot of the child list, and
 * removal is handed on to SceneObjectEx.
 */
#include "framework/core/TransformEx.h"

#include "platform/render/Camera.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <vector>

#include "framework/core/SceneObjectEx.h"

namespace Corvix {

void TransformEx::CopyValuesFrom(Platform::Transform& self, const Platform::Transform& source) {
  self.localScale = source.localScale;
  self.localRotation = source.localRotation;
  self.localPosition = source.localPosition;
  // The rectangle values are copied only when both sides are rectangles; a mixed pair shares just
  // the local scale, rotation and position.
  auto* to = dynamic_cast<Platform::RectTransform*>(&self);
  const auto* from = dynamic_cast<const Platform::RectTransform*>(&source);
  if (to != nullptr && from != nullptr) {
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->sizeDelta = from->sizeDelta;
    // Set after the anchors, because it is measured from them.
    to->setAnchoredPosition3D(from->anchoredPosition3D());
  }
}

Platform::RectTransform* TransformEx::AsRectTransform(Platform::Transform& self) {
  return dynamic_cast<Platform::RectTransform*>(&self);
}

glm::vec3 TransformEx::GetAnchordPosition(const Platform::Transform& self) {
  const auto* rect = dynamic_cast<const Platform::RectTransform*>(&self);
  return rect ? rect->anchoredPosition3D() : self.localPosition;
}

void TransformEx::SetAnchordPosition(Platform::Transform& self, const glm::vec3& position) {
  if (auto* rect = AsRectTransform(self))
    rect->setAnchoredPosition3D(position);
}

void TransformEx::SetAnchordPositionY(Platform::Transform& self, float y) {
  if (auto* rect = AsRectTransform(self)) {
    // Read, changed and written back whole, so that x and z keep their values.
    glm::vec3 p = rect->anchoredPosition3D();
    p.y = y;
    rect->setAnchoredPosition3D(p);
  }
}

void TransformEx::SetAnchordWidth(Platform::Transform& self, float width) {
  // Axis 0 is the width; the height below uses axis 1.
  if (auto* rect = AsRectTransform(self))
    rect->SetSizeWithCurrentAnchors(0, width);
}

void TransformEx::SetAnchordHeight(Platform::Transform& self, float height) {
  if (auto* rect = AsRectTransform(self))
    rect->SetSizeWithCurrentAnchors(1, height);
}

void TransformEx::SetAnchordSize(Platform::Transform& self, const glm::vec2& size) {
  SetAnchordWidth(self, size.x);
  SetAnchordHeight(self, size.y);
}

glm::vec2 TransformEx::LocalPointToLocalPointInRectangle(const Platform::RectTransform& self,
                                                         const Platform::RectTransform& destination,
                                                         const Platform::Camera* camera) {
  glm::vec3 corners[4];
  self.GetWorldCorners(corners);
  // The mean of the corners is the centre wherever the pivot lies and however the rectangle is
  // turned: corners at x 0, 0, 4 and 4 give 2.
  const glm::vec3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
  // Without a camera the rectangle is on an overlay, whose world space is screen pixels.
  const glm::vec2 screen =
      camera ? glm::vec2(camera->WorldToScreenPoint(centre)) : glm::vec2(centre);
  // A failed conversion gives (0, 0), the same as a true result at the origin.
  return Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(destination, screen)
      .value_or(glm::vec2(0.0f));
}

glm::vec2 TransformEx::WorldPointToLocalPoint(const Platform::RectTransform& self,
                                              const glm::vec3& worldPoint,
                                              const Platform::Camera* camera,
                                              const Platform::Canvas* canvas) {
  // A missing camera means the main one here, unlike in the function above. Only when there is no
  // main camera either is the world point itself taken as screen pixels.
  if (camera == nullptr)
    camera = Platform::Camera::main();
  const glm::vec2 screen =
      camera ? glm::vec2(camera->WorldToScreenPoint(worldPoint)) : glm::vec2(worldPoint);
  // Without a canvas the point is not treated as lying on an overlay and goes through the screen
  // conversion at the end.
  const bool overlay = canvas != nullptr &&
                       canvas->effectiveRenderMode() == Platform::RenderMode::ScreenSpaceOverlay;
  if (overlay) {
    // An overlay's world space is screen pixels: undo the rectangle's own placement.
    return glm::vec2(self.InverseTransformPoint(glm::vec3(screen, 0.0f)));
  }
  return Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(self, screen)
      .value_or(glm::vec2(0.0f));
}

void TransformEx::DestroyNow(Platform::Transform* self) {
  if (self != nullptr)
    SceneObjectEx::DestroyNow(&self->gameObject());
}

// Removes `count` children from `startIndex` on, or all the rest when `count` is negative. With
// five children, start 3 and count 4, the end is cut from 7 to 5 and children 3 and 4 go. A
// negative start becomes 0 without shortening the count, so start −2 and count 3 remove children 0
// to 2.
void TransformEx::RemoveChildren(Platform::Transform& self, int startIndex, int count) {
  if (count == 0)
    return;
  startIndex = std::max(startIndex, 0);
  const int end = count < 0 ? self.childCount() : std::min(self.childCount(), startIndex + count);
  // Taken first: every removal shifts the indices of those after it.
  std::vector<Platform::Transform*> doomed;
  for (int i = startIndex; i < end; ++i)
    doomed.push_back(self.GetChild(i));
  // The plain pointers hold through the loop because DestroyNow detaches at once but destroys only
  // at the end of the frame.
  for (Platform::Transform* child : doomed)
    DestroyNow(child);
}

void TransformEx::SetChilderenActive(Platform::Transform& self, bool active) {
  // A child's enable or disable callbacks may change the hierarchy: walk handles to a copy.
  const std::vector<Platform::Ref<Platform::Transform>> children(self.children().begin(),
                                                                 self.children().end());
  for (const auto& child : children) {
    // A handle may have become empty through an earlier child's callback. A child already in the
    // wanted state is left alone.
    if (child && child->gameObject().activeSelf() != active)
      child->gameObject().SetActive(active);
  }
}

// Turns on the child at `index` and the others off; an index that matches none, such as −1, turns
// them all off. Children are switched in list order, so when the choice moves from child 2 to
// child 1, both are active for a moment.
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
  // LookAt takes a point rather than a direction, so the target is placed one `forward` ahead of
  // the current world position.
  self.LookAt(self.position() + forward, up);
}

void TransformEx::SetWorldPosition(Platform::Transform& self, const glm::vec3& world) {
  auto* rect = AsRectTransform(self);
  if (rect == nullptr) {
    self.setPosition(world);
    return;
  }
  // The anchored position moves by the same step as the local one.
  const glm::vec3 reference = self.localPosition - rect->anchoredPosition3D();
  // This changes the local position, which the next step reads. With local x 10 and anchored x 4
  // the reference is 6; if the move makes the local x 15, the anchored x becomes 9.
  self.setPosition(world);
  rect->setAnchoredPosition3D(self.localPosition - reference);
}

// Multiplies the local scales up to the root, axis by axis: 2 under a parent of 3 gives 6.
// Rotations are not considered, so under turned parents with uneven scales the result is only
// approximate.
glm::vec3 TransformEx::GetWorldScale(const Platform::Transform& self) {
  glm::vec3 scale = self.localScale;
  for (const Platform::Transform* t = self.parent(); t != nullptr; t = t->parent()) {
    scale *= t->localScale;
  }
  return scale;
}

}  // namespace Corvix
