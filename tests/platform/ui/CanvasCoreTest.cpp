// Canvas layout (anchors, pivots, stretch, nesting, the scaler), screen-point helpers, draw
// order and batching, canvas groups and rectangular masks.
#include <cmath>

#include "UiCoreFixture.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"

using KelTest::ExpectNear;
using Platform::Canvas;
using Platform::CanvasGroup;
using Platform::CanvasScaler;
using Platform::GameObject;
using Platform::Image;
using Platform::RectTransform;

namespace {

// Checks how canvases turn trees of RectTransforms into screen rectangles and then into draw
// lists. Tests build elements under a canvas, run a layout or a draw-list build, and compare
// corners, vertex colours, batches or mapped points with values worked out by hand. Layout goes
// from parent to child, so a change to an anchor, size or scale shows only once a layout or a
// build has run again. Draw lists come from the same tree: groups scale alpha, masks clip or drop
// quads, and sorting decides which canvas draws what.
class CanvasCoreTest : public KelTest::UiCoreFixture {};

/// The first vertex colour of each quad in the list, in draw order.
std::vector<glm::u8vec4> QuadColours(const Platform::UiDrawList& list) {
  // The list holds four vertices per quad, so stepping by four lands on the first vertex of each
  // one. The result has one entry per quad, and an empty list gives an empty result.
  std::vector<glm::u8vec4> colours;
  for (size_t i = 0; i < list.vertices.size(); i += 4)
    colours.push_back(list.vertices[i].color);
  return colours;
}

// Adds the image to the element's own GameObject, so the element must not need another graphic.
// The colour is given as floats from 0 to 1; the draw list holds it as bytes, so {1, 0, 0, 1}
// compares equal to kRed.
Image& Paint(RectTransform& rt, Platform::Color colour) {
  Image& image = rt.gameObject().AddComponent<Image>();
  image.color = colour;
  return image;
}

// Opaque byte colours as they stand in the vertices. Tests paint each element its own colour, so a
// colour sequence names the elements and their order.
const glm::u8vec4 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

}  // namespace

TEST_F(CanvasCoreTest, AnchorsPivotsAndStretchPlaceRectanglesInScreenPixels) {
  // Anchors are fractions of the parent, and size is added to the span between them. Position
  // moves the pivot from its reference point in that span. For "centred" the anchors meet at (500,
  // 400), the position puts the pivot at (510, 420), and half of 100 × 50 taken off gives (460,
  // 395). For "stretched with an inset" the span is 1000 × 800, so a size of -40 leaves 960 × 760,
  // which is 20 pixels in from each edge.
  struct Case {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, size, position;
    glm::vec2 expectMin, expectMax;
  };
  // The screen is 1000 × 800 and the canvas has no scaler, so canvas units are pixels.
  const Case cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 50},
       {10, 20},
       {460, 395},
       {560, 445}},
      {"stretched with an inset",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-40, -40},
       {0, 0},
       {20, 20},
       {980, 780}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {5, 5}, {5, 5}, {205, 105}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}, {890, 690}, {990, 790}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, {0, 0}, {0, 680}, {1000, 800}},
      {"pivot at its top-left",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 1},
       {100, 100},
       {0, 0},
       {500, 300},
       {600, 400}},
      {"stretched off-centre pivot",
       {0, 0},
       {1, 1},
       {0, 0},
       {-100, 0},
       {30, 0},
       {30, 0},
       {930, 800}},
  };
  // All cases share one canvas as siblings. None is the parent of another, so each is measured
  // against the full screen.
  Canvas& canvas = MakeCanvas();
  std::vector<RectTransform*> elements;
  for (const Case& c : cases) {
    elements.push_back(&Element(canvas.transform(), c.what, c.anchorMin, c.anchorMax, c.pivot,
                                c.size, c.position));
  }
  // One layout pass covers every element, so the corners are read after it and not after each
  // insertion.
  canvas.UpdateLayout();
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto [lo, hi] = Corners(*elements[i]);
    ExpectNear(lo, cases[i].expectMin, std::string(cases[i].what) + " min");
    ExpectNear(hi, cases[i].expectMax, std::string(cases[i].what) + " max");
  }
}

TEST_F(CanvasCoreTest, NestedRectanglesFollowTheirParentsWhenTheyChange) {
  Canvas& canvas = MakeCanvas();
  // The panel spans the screen less 200 units each way: 800 × 600, from (100, 100) to (900, 700).
  RectTransform& panel =
      Element(canvas.transform(), "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-200, -200});
  // Anchored to the upper right quarter of the panel with no extra size, so it runs from the
  // panel's centre (500, 400) to its corner (900, 700).
  RectTransform& corner = Element(panel, "Corner", {0.5f, 0.5f}, {1, 1}, {0, 0}, {0, 0});
  // A 50 × 50 square centred on the bottom-left of Corner, so it reaches 25 units outside its
  // parent: 500 - 25 = 475 and 400 - 25 = 375. Nothing clips or clamps it.
  RectTransform& dot = Element(corner, "Dot", {0, 0}, {0, 0}, {0.5f, 0.5f}, {50, 50});
  canvas.UpdateLayout();
  ExpectNear(Corners(panel).first, {100, 100}, "panel min");
  ExpectNear(Corners(corner).first, {500, 400}, "corner min");
  ExpectNear(Corners(corner).second, {900, 700}, "corner max");
  ExpectNear(Corners(dot).first, {475, 375}, "dot min");

  // Growing the panel moves everything below it on the next layout.
  panel.sizeDelta = {0, 0};
  // The scale leaves the panel's own rectangle at 1000 × 800 units and shrinks everything drawn
  // inside it. The dot is still 50 units wide but covers 25 pixels, which is why its upper corner
  // lands at 500 + 12.5.
  panel.localScale = glm::vec3(0.5f);
  // The static call reaches this canvas without being handed it, so it must give the same result
  // as the canvas's own UpdateLayout.
  Canvas::UpdateAllLayouts();
  // Panel: 1000 × 800 at half scale around the screen centre → 250..750 × 200..600.
  ExpectNear(Corners(panel).first, {250, 200}, "scaled panel min");
  ExpectNear(Corners(corner).first, {500, 400}, "scaled corner min");
  ExpectNear(Corners(corner).second, {750, 600}, "scaled corner max");
  ExpectNear(Corners(dot).second, {512.5f, 412.5f}, "scaled dot max");
}

TEST_F(CanvasCoreTest, ScalerKeepsThePortraitReferenceLayoutOnEveryScreen) {
  Canvas& canvas = MakeCanvas();
  auto& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080, 1920};
  // Zero matches the width alone: 540 / 1080 = 0.5 and 1440 / 1080 = 4/3.
  scaler.matchWidthOrHeight = 0.0f;
  RectTransform& badge = Element(canvas.transform(), "Badge", {1, 1}, {1, 1}, {1, 1}, {100, 100});
  RectTransform& bar = Element(canvas.transform(), "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 200});

  // Both screens have the 9:16 shape of the reference, so matching the width gives the reference
  // height too: 960 / 0.5 = 1920. On another shape the root height would differ.
  struct ScreenCase {
    int w, h;
    float scale;
  };
  for (const ScreenCase s : {ScreenCase{540, 960, 0.5f}, ScreenCase{1440, 2560, 4.0f / 3.0f}}) {
    // The screen size has to be set before the layout, which derives the scale factor and the root
    // rectangle from it.
    Platform::Screen::Set(s.w, s.h, 320);
    canvas.UpdateLayout();
    const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
    EXPECT_NEAR(canvas.scaleFactor(), s.scale, 1e-5f) << at;
    const Platform::Rect root = canvas.gameObject().rectTransform()->rect();
    EXPECT_NEAR(root.width, 1080.0f, 1e-2f) << at;
    EXPECT_NEAR(root.height, 1920.0f, 1e-2f) << at;
    const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
    // Sizes are in reference units and corners in pixels, so each offset is multiplied by the
    // scale. At 540 × 960 the 100-unit badge covers 50 pixels, from (490, 910) to (540, 960).
    ExpectNear(Corners(badge).first, {w - 100 * s.scale, h - 100 * s.scale}, at + " badge", 1e-2f);
    ExpectNear(Corners(badge).second, {w, h}, at + " badge", 1e-2f);
    ExpectNear(Corners(bar).second, {w, 200 * s.scale}, at + " bar", 1e-2f);
  }

  // Other ways to match a 1080 × 2400 phone to the reference.
  struct Match {
    CanvasScaler::ScreenMatchMode mode;
    float match;
    glm::vec2 screen;
    float expected;
  };
  using Mode = CanvasScaler::ScreenMatchMode;
  // On 1080 × 2400 the width ratio is 1 and the height ratio 2400 / 1920 = 1.25. Expand takes the
  // smaller, so the reference still fits whole; Shrink takes the larger. The blended case has
  // ratios 2 and 1, and halfway between their logarithms is the square root of 2, not 1.5.
  const Match matches[] = {
      {Mode::MatchWidthOrHeight, 1.0f, {1080, 2400}, 1.25f},
      {Mode::MatchWidthOrHeight, 0.5f, {2160, 1920}, std::sqrt(2.0f)},  // blended in log space
      {Mode::Expand, 0.0f, {1080, 2400}, 1.0f},
      {Mode::Shrink, 0.0f, {1080, 2400}, 1.25f},
  };
  for (const Match& m : matches) {
    scaler.screenMatchMode = m.mode;
    scaler.matchWidthOrHeight = m.match;
    // The screen and the density are arguments here, so no layout or Screen::Set is needed between
    // the cases.
    EXPECT_NEAR(scaler.ComputeScaleFactor(m.screen, 160), m.expected, 1e-5f)
        << static_cast<int>(m.mode) << " " << m.match;
  }
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
  scaler.physicalUnit = CanvasScaler::Unit::Points;
  // A point is 1/72 inch, so 288 dots per inch give 288 / 72 = 4 pixels per unit.
  EXPECT_NEAR(scaler.ComputeScaleFactor({1080, 1920}, 288), 4.0f, 1e-5f);
  // With a density of zero the scaler computes with 96 dots per inch, which keeps the factor from
  // becoming zero.
  EXPECT_NEAR(scaler.ComputeScaleFactor({1080, 1920}, 0), 96.0f / 72.0f, 1e-5f)
      << "an unknown density falls back";
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2.0f;
  Platform::Screen::Set(1000, 800, 160);
  canvas.UpdateLayout();
  // In constant pixel size the root shrinks as the factor grows: 1000 pixels / 2 = 500 units.
  EXPECT_FLOAT_EQ(canvas.gameObject().rectTransform()->rect().width, 500.0f);
}

TEST_F(CanvasCoreTest, ScreenPointsMapToCanvasAndRectangleSpace) {
  Canvas& canvas = MakeCanvas();
  auto& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2.0f;
  RectTransform& button =
      Element(canvas.transform(), "Button", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20});
  canvas.UpdateLayout();
  // Canvas space is 500 × 400 units with the origin at the centre.
  ExpectNear(canvas.ScreenToCanvasPoint({500, 400}).value(), {0, 0}, "centre");
  // The origin is taken off first and the result divided by the scale: (0 - 500) / 2 = -250 and (0
  // - 400) / 2 = -200.
  ExpectNear(canvas.ScreenToCanvasPoint({0, 0}).value(), {-250, -200}, "corner");
  // The inverse mapping multiplies before adding the centre: 500 + 100 × 2 = 700 and 400 - 50 × 2
  // = 300.
  ExpectNear(canvas.CanvasToScreenPoint({100, -50}), {700, 300}, "back to the screen");

  // The button covers pixels 20..220 × 40..140.
  using namespace Platform::RectTransformUtility;
  ExpectNear(ScreenPointToLocalPointInRectangle(button, {20, 40}).value(), {0, 0}, "its corner");
  // Local points are in units from the rectangle's pivot, here its bottom-left corner: (120 - 20)
  // / 2 = 50 and (90 - 40) / 2 = 25.
  ExpectNear(ScreenPointToLocalPointInRectangle(button, {120, 90}).value(), {50, 25}, "middle");
  // The points lie one pixel inside the top-right corner, then one pixel outside the right and the
  // bottom edge. The edges themselves are not tested.
  EXPECT_TRUE(RectangleContainsScreenPoint(button, {219, 139}));
  EXPECT_FALSE(RectangleContainsScreenPoint(button, {221, 100}));
  EXPECT_FALSE(RectangleContainsScreenPoint(button, {100, 39}));
  const Platform::Rect screenRect = ScreenRect(button);
  ExpectNear(screenRect.min(), {20, 40}, "screen rect min");
  ExpectNear(screenRect.max(), {220, 140}, "screen rect max");
  // position() is where the pivot sits, so with a pivot of (0, 0) it maps to the corner and not to
  // the middle of the button.
  ExpectNear(WorldToScreenPoint(button, button.position()).value(), {20, 40}, "world to screen");
  EXPECT_EQ(FindCanvas(button.gameObject()), &canvas);
}

TEST_F(CanvasCoreTest, ChildrenDrawAfterParentsAndLaterSiblingsOnTop) {
  Canvas& canvas = MakeCanvas();
  RectTransform& a = Element(canvas.transform(), "A", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  RectTransform& a1 = Element(a, "A1", {0, 0}, {0, 0}, {0, 0}, {10, 10});
  RectTransform& b = Element(canvas.transform(), "B", {0, 0}, {0, 0}, {0, 0}, {10, 10});
  RectTransform& hidden = Element(canvas.transform(), "Hidden", {0, 0}, {0, 0}, {0, 0}, {10, 10});
  Paint(a, {1, 0, 0, 1});
  Paint(a1, {0, 1, 0, 1});
  Paint(b, {0, 0, 1, 1});
  Paint(hidden, {1, 1, 1, 1});
  // An inactive object and, below, a disabled image must both leave no quad and no gap: the
  // colours that follow are exactly those of A, A1 and B.
  hidden.gameObject().SetActive(false);
  Image& disabled = Paint(Element(b, "Off", {0, 0}, {0, 0}, {0, 0}, {10, 10}), {1, 1, 0, 1});
  disabled.setEnabled(false);

  const Platform::UiDrawList& list = canvas.BuildDrawList();
  EXPECT_EQ(QuadColours(list), (std::vector<glm::u8vec4>{kRed, kGreen, kBlue}));
  ASSERT_EQ(list.batches.size(), 1u) << "plain images share one batch";
  // Each quad takes six indices for its two triangles, so three quads give 18.
  EXPECT_EQ(list.batches[0].indexCount, 18u);
  EXPECT_EQ(list.batches[0].texture, Platform::UiWhiteTexture());
  EXPECT_FALSE(list.batches[0].clip.has_value());
  // Positions are screen pixels for an overlay; A1 sits in the bottom-left corner.
  ExpectNear(glm::vec2(list.vertices[4].position), {0, 0}, "A1 first corner");
  // Vertices 4 to 7 are A1's, the second quad. The corners go round the quad, so the one two
  // places after the first is the opposite one.
  ExpectNear(glm::vec2(list.vertices[6].position), {10, 10}, "A1 opposite corner");

  // Moving B to the front of the siblings makes it draw first. A1 stays right behind A, because a
  // subtree is drawn whole before the next sibling.
  b.SetSiblingIndex(0);
  EXPECT_EQ(QuadColours(canvas.BuildDrawList()), (std::vector<glm::u8vec4>{kBlue, kRed, kGreen}));
  std::vector<Platform::Graphic*> order = canvas.GraphicsInDrawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->gameObject().name(), "B");

  // A textured image between plain ones splits the batches in draw order.
  auto sprite = Platform::Sprite::FromTexture(Platform::Texture2D::Solid({9, 9, 9, 255}));
  a.gameObject().GetComponent<Image>()->sprite = sprite;
  const Platform::UiDrawList& split = canvas.BuildDrawList();
  // A1 uses the same white texture as B but cannot join its batch, because A's quad has to be
  // drawn between them. Merging the two would change what covers what.
  ASSERT_EQ(split.batches.size(), 3u) << "B, then A textured, then A1";
  EXPECT_EQ(split.batches[1].texture, sprite->texture);
  // Index ranges follow draw order without gaps: B takes 0 to 5, A 6 to 11 and A1 12 to 17.
  EXPECT_EQ(split.batches[1].firstIndex, 6u);
  EXPECT_EQ(split.batches[1].indexCount, 6u);
  EXPECT_EQ(split.batches[2].firstIndex, 12u);
  EXPECT_EQ(split.batches[2].texture, Platform::UiWhiteTexture());
}

TEST_F(CanvasCoreTest, NestedCanvasesDrawInlineUnlessTheyOverrideSorting) {
  Canvas& back = MakeCanvas("Back");
  back.sortingOrder = 5;
  Canvas& front = MakeCanvas("Front");
  front.sortingOrder = -1;
  RectTransform& inline_ = Element(back.transform(), "Inline", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  // Without overrideSorting this canvas is only part of its root: its images go into the root's
  // list and its sorting order is the root's.
  Canvas& inlineCanvas = inline_.gameObject().AddComponent<Canvas>();
  Paint(Element(inline_, "InInline", {0, 0}, {0, 0}, {0, 0}, {10, 10}), {1, 0, 0, 1});
  RectTransform& popup = Element(back.transform(), "Popup", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  Canvas& popupCanvas = popup.gameObject().AddComponent<Canvas>();
  // The override takes the popup's subtree out of the root's list and gives it a list and an order
  // of its own.
  popupCanvas.overrideSorting = true;
  popupCanvas.sortingOrder = 10;
  Paint(Element(popup, "InPopup", {0, 0}, {0, 0}, {0, 0}, {10, 10}), {0, 1, 0, 1});
  Paint(Element(front.transform(), "InFront", {0, 0}, {0, 0}, {0, 0}, {10, 10}), {0, 0, 1, 1});

  // Only red is left in the root's list: the inline image is in, the popup's green one is not,
  // although both lie below Back.
  EXPECT_EQ(QuadColours(back.BuildDrawList()), (std::vector<glm::u8vec4>{kRed}));
  EXPECT_TRUE(inlineCanvas.BuildDrawList().empty()) << "drawn by its root";
  EXPECT_EQ(inlineCanvas.effectiveSortingOrder(), 5);
  EXPECT_EQ(&inlineCanvas.rootCanvas(), &back);
  EXPECT_EQ(QuadColours(popupCanvas.BuildDrawList()), (std::vector<glm::u8vec4>{kGreen}));
  EXPECT_EQ(popupCanvas.drawList().sortingOrder, 10);
  // Overriding the sorting does not detach the popup from its root's scale, so its elements keep
  // the same size on screen.
  EXPECT_EQ(popupCanvas.scaleFactor(), back.scaleFactor());

  const std::vector<Canvas*> drawn = Canvas::DrawnCanvases();
  // Front (-1), Back (5) and the popup (10) come in ascending order, so the last one is drawn on
  // top. The inline canvas is missing because its root draws it.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], &front);
  EXPECT_EQ(drawn[1], &back);
  EXPECT_EQ(drawn[2], &popupCanvas);

  popup.gameObject().SetActive(false);
  EXPECT_EQ(Canvas::DrawnCanvases().size(), 2u);
}

TEST_F(CanvasCoreTest, CanvasGroupsMultiplyAlphaAndCombineFlagsDownTheTree) {
  Canvas& canvas = MakeCanvas();
  RectTransform& outer = Element(canvas.transform(), "Outer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  RectTransform& inner = Element(outer, "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  RectTransform& leaf = Element(inner, "Leaf", {0, 0}, {0, 0}, {0, 0}, {10, 10});
  Image& image = Paint(leaf, {1, 1, 1, 0.5f});
  auto& outerGroup = outer.gameObject().AddComponent<CanvasGroup>();
  auto& innerGroup = inner.gameObject().AddComponent<CanvasGroup>();
  outerGroup.alpha = 0.5f;
  innerGroup.alpha = 0.5f;

  // Only the groups count here, 0.5 × 0.5. The image's own alpha of 0.5 comes in when the vertices
  // are written.
  EXPECT_FLOAT_EQ(CanvasGroup::GetEffectiveAlpha(leaf.gameObject()), 0.25f);
  const Platform::UiDrawList& list = canvas.BuildDrawList();
  ASSERT_EQ(list.vertices.size(), 4u);
  for (const Platform::UiVertex& v : list.vertices) {
    // 0.125 × 255 = 31.875, which is rounded to 32 and not cut to 31.
    EXPECT_EQ(v.color.a, 32) << "0.5 × 0.5 × 0.5 of 255";
    EXPECT_EQ(v.color.r, 255) << "colour is not premultiplied";
  }

  // The walk up the tree ends at the inner group, so the outer alpha is left out and 0.5 is the
  // inner group's alone.
  innerGroup.ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::GetEffectiveAlpha(leaf.gameObject()), 0.5f);
  // A disabled group is skipped together with its ignoreParentGroups flag, so the outer group
  // counts again. The value is 0.5 as before, but now it comes from the outer group.
  innerGroup.setEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::GetEffectiveAlpha(leaf.gameObject()), 0.5f) << "outer only";
  innerGroup.setEnabled(true);
  innerGroup.ignoreParentGroups = false;

  outerGroup.interactable = false;
  EXPECT_FALSE(CanvasGroup::IsInteractable(leaf.gameObject()));
  // The two flags are independent: a subtree that is not interactable can still stop a tap from
  // reaching what lies behind it.
  EXPECT_TRUE(CanvasGroup::BlocksRaycasts(leaf.gameObject()));
  // Ignoring the parents applies to the flags as well as to alpha, so the outer group's false no
  // longer reaches the leaf.
  innerGroup.ignoreParentGroups = true;
  EXPECT_TRUE(CanvasGroup::IsInteractable(leaf.gameObject()));
  innerGroup.blocksRaycasts = false;
  EXPECT_FALSE(CanvasGroup::BlocksRaycasts(leaf.gameObject()));
  EXPECT_TRUE(CanvasGroup::BlocksRaycasts(outer.gameObject())) << "groups act downwards only";

  // A fully transparent subtree is not drawn at all.
  innerGroup.alpha = 0.0f;
  EXPECT_TRUE(canvas.BuildDrawList().empty());
  (void)image;
}

TEST_F(CanvasCoreTest, MasksClipTheirSubtreeAndCullWhatLiesOutside) {
  Canvas& canvas = MakeCanvas();
  // The mask covers pixels 100..300 × 100..200. Children are placed from its bottom-left corner,
  // so "Visible" starts at (110, 110) and "Outside" at (600, 100), well past the right edge.
  RectTransform& viewport =
      Element(canvas.transform(), "Viewport", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {100, 100});
  viewport.gameObject().AddComponent<Platform::RectMask2D>();
  Paint(Element(viewport, "Visible", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {10, 10}), {1, 0, 0, 1});
  Paint(Element(viewport, "Outside", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {500, 0}), {0, 1, 0, 1});
  Paint(Element(canvas.transform(), "Sibling", {0, 0}, {0, 0}, {0, 0}, {10, 10}), {0, 0, 1, 1});

  const Platform::UiDrawList& list = canvas.BuildDrawList();
  EXPECT_EQ(QuadColours(list), (std::vector<glm::u8vec4>{kRed, kBlue}));
  // Both quads use the white texture, and only the clip rectangle keeps them in separate batches.
  // A batch has one clip, so a masked and an unmasked quad cannot share one.
  ASSERT_EQ(list.batches.size(), 2u);
  ASSERT_TRUE(list.batches[0].clip.has_value());
  EXPECT_EQ(*list.batches[0].clip, (Platform::Rect{100, 100, 200, 100}));
  EXPECT_FALSE(list.batches[1].clip.has_value());
}

TEST_F(CanvasCoreTest, OverlayListsCarryTheirProjectionAndMode) {
  Canvas& canvas = MakeCanvas();
  canvas.renderMode = Platform::RenderMode::ScreenSpaceCamera;  // no camera: drawn as overlay
  canvas.sortingOrder = 3;
  const Platform::UiDrawList& list = canvas.BuildDrawList();
  // The list reports the mode the canvas is really drawn in, not the one it was asked for. Code
  // that draws the list can rely on a camera mode coming with a camera.
  EXPECT_EQ(list.renderMode, Platform::RenderMode::ScreenSpaceOverlay);
  EXPECT_EQ(list.sortingOrder, 3);
  EXPECT_EQ(list.camera, nullptr);
  // The projection takes screen pixels straight to clip space: (0, 0) becomes (-1, -1) and (1000,
  // 800) becomes (1, 1) after the division by w.
  const glm::vec4 lo = list.overlayProjection * glm::vec4(0, 0, 0, 1);
  const glm::vec4 hi = list.overlayProjection * glm::vec4(1000, 800, 0, 1);
  ExpectNear(glm::vec2(lo) / lo.w, {-1, -1}, "bottom-left");
  ExpectNear(glm::vec2(hi) / hi.w, {1, 1}, "top-right");
}

TEST_F(CanvasCoreTest, CameraCanvasesFillTheViewAtTheirPlaneDistance) {
  GameObject& eye = GameObject::Create("Eye");
  // An eye that is moved and turned makes the test fail if the canvas is placed along a world axis
  // or from the world's origin.
  eye.transform().localPosition = {5, 2, -3};
  eye.transform().setEulerAngles({10, 30, 0});
  auto& camera = eye.AddComponent<Platform::Camera>();
  Canvas& canvas = MakeCanvas();
  canvas.renderMode = Platform::RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = &camera;
  canvas.planeDistance = 20.0f;
  auto& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
  // At scale 2 the canvas is 500 × 400 units, so the 50 × 25 badge covers 100 × 50 pixels at the
  // top right: 900..1000 × 750..800.
  scaler.scaleFactor = 2.0f;
  RectTransform& badge = Element(canvas.transform(), "Badge", {1, 1}, {1, 1}, {1, 1}, {50, 25});
  const Platform::UiDrawList& list = canvas.BuildDrawList();
  EXPECT_EQ(list.renderMode, Platform::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(list.camera.get(), &camera);

  // The canvas sits 20 units along the view and its corners land on the screen's corners.
  const glm::vec3 toCanvas = canvas.transform().position() - eye.transform().position();
  EXPECT_NEAR(glm::length(toCanvas), 20.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(glm::normalize(toCanvas), eye.transform().forward()), 1.0f, 1e-5f);
  glm::vec3 world[4];
  // World corners start at the bottom left and go round, so index 0 is the bottom left and index 2
  // the top right.
  badge.GetWorldCorners(world);
  const glm::vec3 topRight = camera.WorldToScreenPoint(world[2]);
  const glm::vec3 bottomLeft = camera.WorldToScreenPoint(world[0]);
  ExpectNear(glm::vec2(topRight), {1000, 800}, "top-right", 0.05f);
  ExpectNear(glm::vec2(bottomLeft), {900, 750}, "50 × 25 units at scale 2", 0.05f);

  using namespace Platform::RectTransformUtility;
  EXPECT_TRUE(RectangleContainsScreenPoint(badge, {950, 775}));
  EXPECT_FALSE(RectangleContainsScreenPoint(badge, {890, 775}));
  // The pivot is the top-right corner, so points inside the badge are negative: (950 - 1000) / 2 =
  // -25 and (775 - 800) / 2 = -12.5.
  ExpectNear(ScreenPointToLocalPointInRectangle(badge, {950, 775}).value(), {-25, -12.5f},
             "local point", 1e-2f);
  ExpectNear(canvas.ScreenToCanvasPoint({500, 400}).value(), {0, 0}, "centre", 1e-2f);
  ExpectNear(canvas.CanvasToScreenPoint({-250, -200}), {0, 0}, "corner", 0.05f);
  const Platform::Rect onScreen = ScreenRect(badge);
  ExpectNear(onScreen.min(), {900, 750}, "screen rect", 0.05f);

  // Without its camera it falls back to an overlay.
  eye.SetActive(false);
  // The build notices that the camera is gone and lays the canvas out in screen pixels again. The
  // corner below is read after it for that reason.
  EXPECT_EQ(canvas.BuildDrawList().renderMode, Platform::RenderMode::ScreenSpaceOverlay);
  ExpectNear(Corners(badge).second, {1000, 800}, "overlay corner");
}

TEST_F(CanvasCoreTest, WorldCanvasesKeepTheirPoseAndMapThroughTheMainCamera) {
  GameObject& eye = GameObject::Create("Eye");
  // The canvas is given no camera, so its event camera has to be found through this tag.
  eye.setTag("MainCamera");
  auto& camera = eye.AddComponent<Platform::Camera>();
  Canvas& canvas = MakeCanvas();
  canvas.renderMode = Platform::RenderMode::WorldSpace;
  RectTransform& root = *canvas.gameObject().rectTransform();
  // In world space the size belongs to the user: 200 × 100 units at a scale of 0.01 make 2 × 1
  // world units, and the layout must not replace them with the screen's size.
  root.sizeDelta = {200, 100};
  root.setAnchoredPosition3D({0, 0, 50});
  root.localScale = glm::vec3(0.01f);
  // Half covers the right half of the canvas, 100 units wide with its pivot in the middle. The
  // canvas centre is therefore its left edge, at local (-50, 0).
  RectTransform& half = Element(root, "Half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {});
  canvas.UpdateLayout();
  EXPECT_EQ(root.rect().width, 200.0f) << "the size it was given";
  ExpectNear(glm::vec2(canvas.transform().position()), {0, 0}, "its own place");
  EXPECT_EQ(canvas.eventCamera().get(), &camera);
  // The screen centre looks at the canvas centre, the left edge of Half.
  ExpectNear(
      Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(half, {500, 400}).value(),
      {-50, 0}, "centre of the screen", 1e-2f);
  // Ten pixels either side of the screen's centre fall on either side of that left edge, so the
  // hit test has to go through the camera to tell them apart.
  EXPECT_TRUE(Platform::RectTransformUtility::RectangleContainsScreenPoint(half, {510, 400}));
  EXPECT_FALSE(Platform::RectTransformUtility::RectangleContainsScreenPoint(half, {490, 400}));
}
