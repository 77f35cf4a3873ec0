// Layout groups, layout elements and size fitters, laid out by the canvas: where children go
// and how big they get.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "SceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/window/Screen.h"

using Platform::ContentSizeFitter;
using Platform::GameObject;
using Platform::GridLayoutGroup;
using Platform::HorizontalLayoutGroup;
using Platform::LayoutElement;
using Platform::LayoutGroup;
using Platform::Rect;
using Platform::RectTransform;
using Platform::VerticalLayoutGroup;

namespace {

// Builds small UI trees under one canvas, runs its layout and checks the rectangles that come out.
// Element makes the boxes, Sizes gives them preferred sizes, and FromTopLeft turns the results
// into offsets from the parent's top-left corner, the terms in which padding and spacing are
// given. Changes to groups, elements and texts are checked after the next Layout, so the tests
// call it between changing something and reading rectangles. The screen is shared state, so the
// fixture sets 600 x 1000 for its canvas and puts the old values back at the end.
class LayoutGroupLayoutTest : public KelTest::SceneFixture {
 protected:
  LayoutGroupLayoutTest()
      : oldWidth_(Platform::Screen::width()),
        oldHeight_(Platform::Screen::height()),
        oldDpi_(Platform::Screen::dpi()) {
    Platform::Screen::Set(600, 1000, 160.0f);
    GameObject& object = GameObject::CreateUI("Canvas");
    canvas = &object.AddComponent<Platform::Canvas>();
  }
  ~LayoutGroupLayoutTest() override { Platform::Screen::Set(oldWidth_, oldHeight_, oldDpi_); }

  /// A centred element of this size under `parent` (the canvas when none).
  RectTransform& Element(const std::string& name, glm::vec2 size,
                         Platform::Transform* parent = nullptr) {
    GameObject& o = GameObject::CreateUI(name, parent ? parent : &canvas->transform());
    // The size delta equals the size only while the anchors coincide; with stretched anchors it
    // would be added to the parent's extent.
    o.rectTransform()->sizeDelta = size;
    return *o.rectTransform();
  }
  // Adds a layout element with these preferred sizes. The tests pass -1 for an axis they leave
  // unset, and the returned element lets a caller go on to set its flexibility.
  static LayoutElement& Sizes(RectTransform& rt, float preferredWidth, float preferredHeight) {
    auto& e = rt.gameObject().AddComponent<LayoutElement>();
    e.setPreferredWidth(preferredWidth);
    e.setPreferredHeight(preferredHeight);
    return e;
  }

  /// The child's rectangle in its parent's space (the parent's pivot at 0, 0).
  static Rect InParent(const RectTransform& child) {
    const Rect r = child.rect();
    // rect() is relative to the child's own pivot, and localPosition is where that pivot sits in
    // the parent. A child 50 wide with a centred pivot at -165 has r.x = -25, so its left edge is
    // at -190.
    return Rect{child.localPosition.x + r.x, child.localPosition.y + r.y, r.width, r.height};
  }
  /// Left and top edges measured from the parent's left and top edges (layout's view).
  static glm::vec2 FromTopLeft(const RectTransform& child) {
    // The cast is unchecked: the child must have a parent, and that parent must be a
    // RectTransform. Elements made here hang under the canvas or under another element, which
    // satisfies both.
    const RectTransform& parent = static_cast<const RectTransform&>(*child.parent());
    const Rect p = parent.rect();
    const Rect c = InParent(child);
    // y grows upwards while layout counts down from the top, hence the difference of top edges. In
    // a 400 x 100 row with a centred pivot, a left edge at -190 gives -190 + 200 = 10 and a top
    // edge at 45 gives 50 - 45 = 5.
    return {c.x - p.x, (p.y + p.height) - (c.y + c.height)};
  }

  void Layout() { canvas->UpdateLayout(); }

  Platform::Canvas* canvas = nullptr;

 private:
  int oldWidth_;
  int oldHeight_;
  float oldDpi_;
};

void ExpectVec(glm::vec2 actual, glm::vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST_F(LayoutGroupLayoutTest, ARowPlacesChildrenAfterPaddingWithSpacingAndAlignment) {
  RectTransform& row = Element("Row", {400, 100});
  auto& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  group.padding = {10, 20, 5, 5};
  group.spacing = 10;
  group.childControlWidth = group.childControlHeight = false;
  // With control and expansion both off, the children keep their sizes and the spare room isn't
  // shared out, which leaves it to the alignment.
  group.childForceExpandWidth = group.childForceExpandHeight = false;
  std::vector<RectTransform*> children;
  for (float w : {50.0f, 60.0f, 70.0f})
    children.push_back(&Element("C", {w, 30}, &row));

  Layout();
  ExpectVec(FromTopLeft(*children[0]), {10, 5}, "first");
  // 10 + 50 + 10 = 70 for the second, then 70 + 60 + 10 = 140 for the third.
  ExpectVec(FromTopLeft(*children[1]), {70, 5}, "second");
  ExpectVec(FromTopLeft(*children[2]), {140, 5}, "third");
  EXPECT_FLOAT_EQ(children[2]->rect().width, 70.0f) << "sizes left alone";

  // Centred: 230 of 400 used, so the row starts 85 further right; 30 of 90 high, centred.
  group.childAlignment = LayoutGroup::Alignment::MiddleCenter;
  Layout();
  ExpectVec(FromTopLeft(*children[0]), {95, 35}, "centred first");
  group.childAlignment = LayoutGroup::Alignment::LowerRight;
  group.reverseArrangement = true;
  Layout();
  // Reversed, the third child comes first. The block is 50 + 60 + 70 + 2 × 10 = 200 wide and ends
  // at 400 - 20 = 380, so it starts at 180 and the first child takes its last 50.
  ExpectVec(FromTopLeft(*children[0]), {400 - 20 - 50, 100 - 5 - 30}, "last place, bottom");
  ExpectVec(FromTopLeft(*children[2]), {180, 65}, "first place");
}

TEST_F(LayoutGroupLayoutTest, ControlledChildrenShareSpareRoomByFlexibilityAndShrinkToMinimum) {
  RectTransform& row = Element("Row", {400, 100});
  auto& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  RectTransform& a = Element("A", {10, 10}, &row);
  RectTransform& b = Element("B", {10, 10}, &row);
  RectTransform& c = Element("C", {10, 10}, &row);
  Sizes(a, 50, -1);
  Sizes(b, 100, -1);
  Sizes(c, 0, -1).setFlexibleWidth(2);
  // Force-expanded children count as flexibility 1 at least: 250 spare over 4 parts.
  Layout();
  // A part is 250 / 4 = 62.5, added to each preferred width: 50 + 62.5, 100 + 62.5 and 0 + 2 ×
  // 62.5. C then starts at 112.5 + 162.5 = 275.
  EXPECT_FLOAT_EQ(a.rect().width, 112.5f);
  EXPECT_FLOAT_EQ(b.rect().width, 162.5f);
  EXPECT_FLOAT_EQ(c.rect().width, 125.0f);
  EXPECT_FLOAT_EQ(a.rect().height, 100.0f) << "expanded across the row";
  ExpectVec(FromTopLeft(c), {275, 0}, "C after A and B");

  // Without expansion and short of room, sizes fall between minimum and preferred alike.
  group.childForceExpandWidth = false;
  // An inactive child drops out of the sums, so just A and B count below.
  c.gameObject().SetActive(false);
  a.gameObject().GetComponent<LayoutElement>()->setMinWidth(20);
  b.gameObject().GetComponent<LayoutElement>()->setMinWidth(40);
  row.sizeDelta.x = 105;  // min 60, preferred 150: halfway
  Layout();
  // (105 - 60) / (150 - 60) = 0.5, so A gets 20 + 0.5 × 30 and B gets 40 + 0.5 × 60, which
  // together fill the 105 exactly.
  EXPECT_FLOAT_EQ(a.rect().width, 35.0f);
  EXPECT_FLOAT_EQ(b.rect().width, 70.0f);
}

TEST_F(LayoutGroupLayoutTest, AColumnSkipsInactiveAndIgnoredChildren) {
  RectTransform& column = Element("Column", {200, 500});
  auto& group = column.gameObject().AddComponent<VerticalLayoutGroup>();
  group.padding.top = 10;
  group.spacing = 5;
  group.childControlHeight = false;
  group.childForceExpandHeight = false;
  RectTransform& a = Element("A", {50, 40}, &column);
  RectTransform& hidden = Element("Hidden", {50, 1000}, &column);
  hidden.gameObject().SetActive(false);
  RectTransform& free = Element("Free", {50, 1000}, &column);
  free.gameObject().AddComponent<LayoutElement>().ignoreLayout = true;
  free.setAnchoredPosition({0, 0});
  RectTransform& d = Element("D", {50, 60}, &column);

  Layout();
  ExpectVec(FromTopLeft(a), {0, 10}, "A");
  // A ends at 10 + 40 = 50 and one spacing of 5 follows. The skipped children take up no height
  // and add no spacing; counting either one would push D down by 1005.
  ExpectVec(FromTopLeft(d), {0, 55}, "D right after A");
  EXPECT_FLOAT_EQ(a.rect().width, 200.0f) << "widths controlled and expanded by default";
  EXPECT_FLOAT_EQ(free.rect().width, 50.0f) << "the ignored child keeps its own rectangle";
  // Half the difference in size on each axis: (200 - 50) / 2 = 75 and (500 - 1000) / 2 = -250, so
  // it sticks out above and below the column.
  ExpectVec(FromTopLeft(free), {75, -250}, "still centred");
}

TEST_F(LayoutGroupLayoutTest, GridsFillByCornerAxisAndConstraint) {
  using G = GridLayoutGroup;
  struct Case {
    const char* name;
    G::Constraint constraint;
    int count;
    G::StartAxis axis;
    G::Corner corner;
    int children;
    std::vector<glm::ivec2> cells;  // column, row of each child
  };
  // From the lower right, three children in two columns fill row 1 from the right and then start
  // row 0, leaving cell 0, 0 empty. In the flexible case 390 / 110 is about 3.5, rounded down to
  // whole columns.
  const std::vector<Case> cases = {
      {"three columns",
       G::Constraint::FixedColumnCount,
       3,
       G::StartAxis::Horizontal,
       G::Corner::UpperLeft,
       7,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}},
      {"two rows, columns first",
       G::Constraint::FixedRowCount,
       2,
       G::StartAxis::Vertical,
       G::Corner::UpperLeft,
       5,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
      {"from the lower right",
       G::Constraint::FixedColumnCount,
       2,
       G::StartAxis::Horizontal,
       G::Corner::LowerRight,
       3,
       {{1, 1}, {0, 1}, {1, 0}}},
      {"as many as fit: (400 - 20 + 10) / 110 = 3",
       G::Constraint::Flexible,
       0,
       G::StartAxis::Horizontal,
       G::Corner::UpperLeft,
       4,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& grid = Element("Grid", {400, 300});
    auto& group = grid.gameObject().AddComponent<GridLayoutGroup>();
    group.padding = {10, 10, 10, 10};
    group.cellSize = {100, 50};
    group.spacing = {10, 5};
    group.constraint = c.constraint;
    group.constraintCount = c.count;
    group.startAxis = c.axis;
    group.startCorner = c.corner;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < c.children; ++i)
      cells.push_back(&Element("Cell" + std::to_string(i), {7, 7}, &grid));
    Layout();
    // Cells count from the start corner; the block of cells sits top-left (the alignment).
    for (size_t i = 0; i < cells.size(); ++i) {
      // The step from cell to cell is size plus spacing, 110 across and 55 down, after 10 of
      // padding: column 2, row 1 lands at 230, 65.
      ExpectVec(FromTopLeft(*cells[i]), {10 + 110 * c.cells[i].x, 10 + 55 * c.cells[i].y},
                "cell " + std::to_string(i));
      // The grid's cell size replaces the 7 x 7 the children were created with.
      ExpectVec(cells[i]->rect().size(), {100, 50}, "cell size");
    }
    // Removes the grid at once, so the next case is laid out without the earlier grids still on
    // the canvas.
    Platform::DestroyImmediate(&grid.gameObject());
  }
}

TEST_F(LayoutGroupLayoutTest, ASizeFitterWrapsAColumnAndFollowsNewEntries) {
  RectTransform& content = Element("Content", {300, 10});
  // Anchor and pivot both sit at the top centre, so a change of height moves only the bottom edge.
  content.anchorMin = content.anchorMax = {0.5f, 1.0f};
  content.pivot = {0.5f, 1.0f};
  auto& group = content.gameObject().AddComponent<VerticalLayoutGroup>();
  group.padding = {0, 0, 20, 20};
  group.spacing = 10;
  group.childForceExpandHeight = false;
  // Added after the group, the fitter must still size the column before the group fills it.
  auto& fitter = content.gameObject().AddComponent<ContentSizeFitter>();
  fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 5; ++i) {
    rows.push_back(&Element("Row" + std::to_string(i), {10, 10}, &content));
    Sizes(*rows.back(), -1, 100);
  }
  Layout();
  // 5 × 100 for the rows, 4 × 10 of spacing and 20 + 20 of padding. The rows' preferred heights
  // count, not the 10 they were created with.
  EXPECT_FLOAT_EQ(content.rect().height, 580.0f);
  ExpectVec(FromTopLeft(*rows[4]), {0, 20 + 4 * 110}, "last row");
  // The canvas is 1000 high with its pivot in the middle, so its top edge is at 500.
  EXPECT_FLOAT_EQ(InParent(content).y + content.rect().height, 500.0f) << "top stays put";

  Sizes(Element("Row5", {10, 10}, &content), -1, 100);
  Layout();
  EXPECT_FLOAT_EQ(content.rect().height, 690.0f);

  // Rows that are groups report their children's sizes upwards.
  RectTransform& nested = Element("Nested", {10, 10}, &content);
  nested.gameObject().AddComponent<HorizontalLayoutGroup>().padding = {0, 0, 5, 5};
  Sizes(Element("Tall", {10, 10}, &nested), 30, 50);
  Sizes(Element("Short", {10, 10}, &nested), 30, 20);
  Layout();
  // A row is as high as its tallest child plus padding, 50 + 5 + 5. The column grows by that and
  // one more spacing, to 760.
  EXPECT_FLOAT_EQ(nested.rect().height, 60.0f);
  EXPECT_FLOAT_EQ(content.rect().height, 690.0f + 10 + 60);
}

TEST_F(LayoutGroupLayoutTest, ASizeFitterSizesALabelToItsText) {
  RectTransform& label = Element("Label", {10, 40});
  auto& text = label.gameObject().AddComponent<Platform::Text>();
  // Without wrapping the text stays on one line, so its preferred width follows its length and not
  // the label's current width.
  text.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
  text.fontSize = 20;
  text.text = "Go";
  label.gameObject().AddComponent<ContentSizeFitter>().horizontalFit =
      ContentSizeFitter::FitMode::PreferredSize;
  Layout();
  const float shortWidth = label.rect().width;
  EXPECT_GT(shortWidth, 10.0f);
  // Only the text is assigned; the next layout has to pick the change up without a call to the
  // fitter.
  text.text = "Go further";
  Layout();
  EXPECT_GT(label.rect().width, shortWidth * 2.0f);
  EXPECT_FLOAT_EQ(label.rect().height, 40.0f) << "the other axis is left alone";
}

}  // namespace
