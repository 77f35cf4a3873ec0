// Layout groups: components that place their active child rectangles in a row, a column or a
// grid and report the size that needs, so groups nest and size fitters can wrap them. Children
// are anchored to the group's top-left corner; rows run left to right, columns top to bottom.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/ILayout.h"
#include "platform/ui/Layout.h"

namespace Platform {

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  RectOffset padding;
  /// Where children sit when they take less room than the group has.
  Alignment childAlignment = Alignment::UpperLeft;

  /// Collects the children to lay out; derived groups then total their sizes.
  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return totalMin_.x; }
  float preferredWidth() const override { return totalPreferred_.x; }
  float flexibleWidth() const override { return totalFlexible_.x; }
  float minHeight() const override { return totalMin_.y; }
  float preferredHeight() const override { return totalPreferred_.y; }
  float flexibleHeight() const override { return totalFlexible_.y; }
  float minSize(int axis) const { return totalMin_[Axis(axis)]; }
  float preferredSize(int axis) const { return totalPreferred_[Axis(axis)]; }
  float flexibleSize(int axis) const { return totalFlexible_[Axis(axis)]; }

  RectTransform& rectTransform() const;
  /// The children laid out in the last rebuild (active, not ignoring layout), in order.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

 protected:
  static int Axis(int axis) { return axis == 0 ? 0 : 1; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  /// 0 for the left / top edge, 0.5 centred, 1 the right / bottom edge.
  float AlignmentOnAxis(int axis) const;
  /// Where content of this size (padding not included) starts from the left / top edge.
  float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
  /// Anchors the child to the top-left edge on `axis` and puts it at `pos` from that edge.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
  /// A size fitter on the group's own object sizes it before the children are placed, in
  /// whatever order the two components were added.
  void FitSelf(int axis);

  std::vector<RectTransform*> rectChildren_;

 private:
  glm::vec2 totalMin_{0.0f};
  glm::vec2 totalPreferred_{0.0f};
  glm::vec2 totalFlexible_{0.0f};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  /// Extra room is shared out as if every child were flexible.
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  /// The group sets the children's sizes from their layout sizes; otherwise it only moves them.
  bool childControlWidth = true;
  bool childControlHeight = true;
  /// Last child first.
  bool reverseArrangement = false;

  KEL_FIELDS(padding, childAlignment, spacing, childForceExpandWidth, childForceExpandHeight,
             childControlWidth, childControlHeight, reverseArrangement)

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void ChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand,
                  float& min, float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class StartAxis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{0.0f};
  /// The corner the first child goes in.
  Corner startCorner = Corner::UpperLeft;
  /// Fill rows first (Horizontal) or columns first.
  StartAxis startAxis = StartAxis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  /// Columns or rows for a fixed constraint; at least 1.
  int constraintCount = 2;

  KEL_FIELDS(padding, childAlignment, cellSize, spacing, startCorner, startAxis, constraint,
             constraintCount)

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 private:
  int count() const { return constraintCount < 1 ? 1 : constraintCount; }
};

}  // namespace Platform
