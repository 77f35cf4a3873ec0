/*
 * Measures and places the children of row, column and grid groups. The horizontal measuring pass
 * collects the children into a list that the later passes reuse, so it has to run first. Each
 * measuring pass stores the group's totals for its axis, and rows and columns read them back when
 * placing. Placing starts by fitting the group's own rectangle, because child positions derive
 * from its size. Widths must be settled before heights are measured, since a grid with no fixed
 * count derives its rows from its width.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutElement.h"

namespace Platform {

// ---- LayoutGroup ---------------------------------------------------------------------------

RectTransform& LayoutGroup::rectTransform() const {
  // The cast is unchecked: the group has to sit on an object whose transform is a RectTransform.
  return static_cast<RectTransform&>(transform());
}

// Rebuilds the list from active children that do not opt out. A child added or removed afterwards
// is not taken into account until this runs again.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  for (Transform* child : transform().children()) {
    auto* rect = dynamic_cast<RectTransform*>(child);
    if (rect == nullptr || !rect->gameObject().activeInHierarchy() ||
        LayoutUtility::IgnoresLayout(*rect))
      continue;
    rectChildren_.push_back(rect);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        int axis) {
  totalMin_[Axis(axis)] = totalMin;
  totalPreferred_[Axis(axis)] = totalPreferred;
  totalFlexible_[Axis(axis)] = totalFlexible;
}

// Turns the 3 by 3 alignment into a fraction of the free space, 0, 0.5 or 1, measured from the
// left or the top. Value 5 gives 1 across and 0.5 down: right, middle.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// In a width of 200 with padding 10 on both sides, content of 100 leaves a surplus of 80, so
// centred content starts at 10 + 40 = 50. The surplus may be negative; centred content then
// overflows evenly on both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required =
      requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  const float available = rectTransform().rect().size()[Axis(axis)];
  const float surplus = available - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  const int a = Axis(axis);
  // The size goes in first because the overload called next reads it back to work out the
  // position.
  child.sizeDelta[a] = size;
  SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  const int a = Axis(axis);
  // Left edge for x, top edge for y: positions grow rightwards and downwards.
  child.anchorMin[a] = a == 0 ? 0.0f : 1.0f;
  // Both anchors meet on one edge, which makes sizeDelta the actual size on this axis.
  child.anchorMax[a] = child.anchorMin[a];
  const float size = child.sizeDelta[a];
  glm::vec2 p = child.anchoredPosition();
  // Converts an edge distance into a pivot position. With pos 30, size 40 and a centred pivot, x
  // becomes 50 and y becomes -50, as y points up.
  p[a] = a == 0 ? pos + size * child.pivot.x : -pos - size * (1.0f - child.pivot.y);
  child.setAnchoredPosition(p);
}

// Fits the group before its children are placed. Were its fitter to run only later, the positions
// would have been computed from the old size.
void LayoutGroup::FitSelf(int axis) {
  for (ContentSizeFitter* fitter : gameObject().EachComponent<ContentSizeFitter>()) {
    if (fitter->enabled())
      fitter->Fit(axis);
  }
}

// ---- HorizontalOrVerticalLayoutGroup -------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis,
                                                 bool controlSize, bool forceExpand, float& min,
                                                 float& preferred, float& flexible) const {
  // A child whose size is not controlled reports its current size as both minimum and preferred,
  // so it cannot shrink. Forced expansion can still widen the cell around it.
  if (!controlSize) {
    min = child.sizeDelta[Axis(axis)];
    preferred = min;
    flexible = 0.0f;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand)
    flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding;
  float totalPreferred = combinedPadding;
  float totalFlexible = 0.0f;
  // Across the group's direction the largest child decides; along it the sizes add up.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : rectChildren_) {
    float min = 0, preferred = 0, flexible = 0;
    ChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      // Padding is added per child inside the maximum because the running total already contains
      // it.
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added a gap after every child, one too many. Three children of 50 with spacing 10 and
  // padding 20 total 20 + 180 - 10 = 190.
  if (!alongOtherAxis && !rectChildren_.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = rectTransform().rect().size()[Axis(axis)];
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = AlignmentOnAxis(axis);
  // True when the axis runs across the group: a row on y gives false ^ true, a column on y gives
  // true ^ true, which is false.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const size_t n = rectChildren_.size();
  auto childAt = [&](size_t i) -> RectTransform& {
    return *rectChildren_[reverseArrangement ? n - 1 - i : i];
  };

  if (alongOtherAxis) {
    const float innerSize = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (size_t i = 0; i < n; ++i) {
      RectTransform& child = childAt(i);
      float min = 0, preferred = 0, flexible = 0;
      ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      // Across the group a child fills the inner size if flexible, otherwise stops at its
      // preferred size, and never goes below its minimum. With inner size 100, minimum 20 and
      // preferred 60 it gets 60, or 100 when flexible.
      const float required =
          std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = StartOffset(axis, required);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required);
      } else {
        // The child keeps its own size and is aligned within its cell: 60 in a cell of 100,
        // centred, moves by 20.
        const float offsetInCell = (required - child.sizeDelta[Axis(axis)]) * alignment;
        SetChildAlongAxis(child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float pos = axis == 0 ? padding.left : padding.top;
  float flexibleMultiplier = 0.0f;
  const float total = preferredSize(axis);
  const float totalMinSize = minSize(axis);
  const float surplus = size - total;
  if (surplus > 0.0f) {
    // Without flexible children the whole block is shifted by the alignment. Otherwise the surplus
    // is shared out by weight: 90 over a total of 3 gives 30 per unit, so a child of weight 2
    // grows by 60.
    if (flexibleSize(axis) == 0.0f)
      pos = StartOffset(axis, total - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (flexibleSize(axis) > 0.0f)
      flexibleMultiplier = surplus / flexibleSize(axis);
  }
  // Short of the preferred size, children shrink towards their minimum sizes together.
  float minMaxLerp = 0.0f;
  // Equal totals would divide by zero; 0 is then right, since each minimum equals its preferred
  // size. With a minimum of 100, a preferred total of 200 and 150 available, the factor is 0.5.
  // Below the minimum it stays 0 and the children overflow.
  if (totalMinSize != total)
    minMaxLerp = std::clamp((size - totalMinSize) / (total - totalMinSize), 0.0f, 1.0f);

  for (size_t i = 0; i < n; ++i) {
    RectTransform& child = childAt(i);
    float min = 0, preferred = 0, flexible = 0;
    ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - child.sizeDelta[Axis(axis)]) * alignment;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // Advances by the cell, not by the child's own size, so an uncontrolled child still occupies
    // its full share.
    pos += childSize + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // Fills the child list that CalcAlongAxis walks, so it must come first.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
  CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
  FitSelf(0);
  SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
  FitSelf(1);
  SetChildrenAlongAxis(1, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
  // Reuses the list gathered in the horizontal pass; here heights add up, while for the width the
  // widest child decided.
  CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
  FitSelf(0);
  SetChildrenAlongAxis(0, true);
}
void VerticalLayoutGroup::SetLayoutVertical() {
  FitSelf(1);
  SetChildrenAlongAxis(1, true);
}

// ---- GridLayoutGroup -----------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int children = static_cast<int>(rectChildren_.size());
  int minColumns = 0;
  int preferredColumns = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = count();
  } else if (constraint == Constraint::FixedRowCount) {
    // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns. The count is a
    // divisor and must not be 0.
    minColumns = preferredColumns = (children + count() - 1) / count();
  } else {
    minColumns = 1;
    // Aims for a roughly square grid: 7 children prefer 3 columns.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(children))));
  }
  const float step = cellSize.x + spacing.x;
  // The last column has no gap after it, hence the subtraction. Three cells of 100 with spacing 10
  // and padding 20 need 20 + 330 - 10 = 340. The flexible size of -1 means no opinion.
  SetLayoutInputForAxis(padding.horizontal() + step * minColumns - spacing.x,
                        padding.horizontal() + step * preferredColumns - spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int children = static_cast<int>(rectChildren_.size());
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = (children + count() - 1) / count();
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = count();
  } else {
    const float width = rectTransform().rect().width;
    const float step = cellSize.x + spacing.x;
    // The small 0.001 keeps rounding from losing a column on an exact fit: 340 wide, as above,
    // gives 330 / 110 = 3. A step of zero or less puts all children in one row, and with no
    // children that is 0, which the next statement guards against.
    const int perRow =
        step <= 0.0f
            ? children
            : std::max(1, static_cast<int>(std::floor(
                              (width - padding.horizontal() + spacing.x + 0.001f) / step)));
    minRows = perRow > 0 ? (children + perRow - 1) / perRow : 0;
  }
  const float space = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
  SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
  FitSelf(0);
  // Cells are placed in one go once the grid's own width is final (the vertical pass).
  for (RectTransform* child : rectChildren_) {
    child->anchorMin = glm::vec2(0.0f, 1.0f);
    child->anchorMax = glm::vec2(0.0f, 1.0f);
    child->sizeDelta = cellSize;
  }
}

void GridLayoutGroup::SetLayoutVertical() {
  FitSelf(1);
  const int children = static_cast<int>(rectChildren_.size());
  // The clamps below use the child count as upper bound and need it to be at least 1.
  if (children == 0)
    return;
  const glm::vec2 size = rectTransform().rect().size();
  int cellsX = 1;
  int cellsY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = count();
    cellsY = (children + cellsX - 1) / cellsX;
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = count();
    cellsX = (children + cellsY - 1) / cellsY;
  } else {
    auto fit = [&](float available, float padded, float cell, float gap) {
      if (cell + gap <= 0.0f)
        return children;
      // At least one cell, even when the space is too small, which also keeps the later divisions
      // by this number valid.
      return std::max(
          1, static_cast<int>(std::floor((available - padded + gap + 0.001f) / (cell + gap))));
    };
    cellsX = fit(size.x, padding.horizontal(), cellSize.x, spacing.x);
    cellsY = fit(size.y, padding.vertical(), cellSize.y, spacing.y);
  }

  // The corner value holds right in its low bit and bottom in the next one, so 3 mirrors both
  // directions.
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis = 0;
  int usedX = 0;
  int usedY = 0;
  if (startAxis == StartAxis::Horizontal) {
    perMainAxis = cellsX;
    // Only occupied cells count towards the aligned block: 2 children in a row with room for 5 are
    // aligned as a block 2 wide.
    usedX = std::clamp(cellsX, 1, children);
    usedY = std::clamp(cellsY, 1, (children + perMainAxis - 1) / perMainAxis);
  } else {
    perMainAxis = cellsY;
    usedY = std::clamp(cellsY, 1, children);
    usedX = std::clamp(cellsX, 1, (children + perMainAxis - 1) / perMainAxis);
  }
  const glm::vec2 required(usedX * cellSize.x + (usedX - 1) * spacing.x,
                           usedY * cellSize.y + (usedY - 1) * spacing.y);
  const glm::vec2 start(StartOffset(0, required.x), StartOffset(1, required.y));

  for (int i = 0; i < children; ++i) {
    // Filling rows of 3, child 4 lands at column 1, row 1; filling by columns swaps the two
    // formulas.
    int x = startAxis == StartAxis::Horizontal ? i % perMainAxis : i / perMainAxis;
    int y = startAxis == StartAxis::Horizontal ? i / perMainAxis : i % perMainAxis;
    // Mirrors within the used cells, so with 3 columns the first child goes to column 2.
    if (cornerX == 1)
      x = usedX - 1 - x;
    if (cornerY == 1)
      y = usedY - 1 - y;
    RectTransform& child = *rectChildren_[static_cast<size_t>(i)];
    // Both axes are written here, because the horizontal pass gave the cells only their anchors
    // and size.
    SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

}  // namespace Platform
