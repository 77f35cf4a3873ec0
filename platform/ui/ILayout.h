// The two sides of automatic layout. Elements that know how big they want to be (texts,
// images, layout groups) answer ILayoutElement; components that size or place rectangles
// (layout groups, size fitters) are ILayoutController, which the canvas calls during its
// top-down layout pass: after the controller's own rectangle is placed in its parent and before
// its children are placed, so a controller may change its own size and its children's.
#pragma once

namespace Platform {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  /// Called before the sizes are read; measure here.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return 0.0f; }
  virtual float preferredWidth() const { return 0.0f; }
  virtual float flexibleWidth() const { return -1.0f; }
  virtual float minHeight() const { return 0.0f; }
  virtual float preferredHeight() const { return 0.0f; }
  virtual float flexibleHeight() const { return -1.0f; }
  /// Several elements on one object: the highest priority answers.
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

}  // namespace Platform
