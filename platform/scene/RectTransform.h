// The transform of a UI element: a rectangle placed by anchors in its parent's rectangle, a
// pivot, a size and an anchored position. The canvas lays rectangles out top-down each frame
// (Layout), which sets the local position the rest of the engine reads.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Transform.h"

namespace Platform {

/// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Transform {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  glm::vec2 anchoredPosition() const { return glm::vec2(anchoredPosition3D_); }
  void setAnchoredPosition(glm::vec2 p);
  glm::vec3 anchoredPosition3D() const { return anchoredPosition3D_; }
  void setAnchoredPosition3D(glm::vec3 p);
  /// Offsets of the lower-left and upper-right corners from their anchors.
  glm::vec2 offsetMin() const;
  glm::vec2 offsetMax() const;
  void setOffsetMin(glm::vec2 v);
  void setOffsetMax(glm::vec2 v);
  /// Sets the size along an axis (0 = x, 1 = y) with the anchors as they are.
  void SetSizeWithCurrentAnchors(int axis, float size);

  /// The rectangle in this element's own space (the pivot at 0, 0).
  Rect rect() const;
  /// The parent's rectangle used for the last layout (a root's is its canvas area).
  Rect parentRect() const { return parentRect_; }
  /// Places this element in `parentRect` (in the parent's space) and sets the local position.
  void Layout(const Rect& parentRect);
  /// The four corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(glm::vec3 corners[4]) const;

  std::string TypeName() const override { return "RectTransform"; }

 private:
  void ApplyPosition();
  glm::vec3 anchoredPosition3D_{0.0f};
  Rect parentRect_;
};

}  // namespace Platform
