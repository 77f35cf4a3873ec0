// Scroll views under a dragging finger and the wheel: the content follows, stops at its ends
// or springs back, coasts after a fling, and buttons in the list do not click while it scrolls.
#include <vector>

#include "InteractionFixture.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

using KelTest::kScreenCentre;
using Platform::ScrollRect;

namespace {

// Each test drives one small scene with simulated input: a masked view, a taller column inside it
// and one button in that column. The inherited helpers press, move and step frames, and the tests
// then read offset(), clicks and positions. An offset of 0 means the column's top is at the view's
// top and 600 (1000 - 400) means its bottom is at the view's bottom; the normalized position runs
// the other way, from 1 down to 0.
class ScrollRectInteractionTest : public KelTest::InteractionFixture {
 protected:
  // A 300 x 400 view (screen y 300..700) over a 300 x 1000 column whose top starts at the
  // view's top: it can scroll up by 600.
  ScrollRectInteractionTest() {
    Platform::Canvas& canvas = MakeCanvas();
    Platform::Image& view = MakeImage(canvas.transform(), "Scroll", kScreenCentre, {300, 400});
    view.gameObject().AddComponent<Platform::RectMask2D>();
    Platform::GameObject& column = Platform::GameObject::CreateUI("Content", &view.transform());
    content = column.rectTransform();
    // With anchor and pivot both on the top edge, the anchored y is 0 at the start and equals the
    // distance scrolled, which offset() relies on.
    content->anchorMin = content->anchorMax = {0.5f, 1.0f};
    content->pivot = {0.5f, 1.0f};
    content->sizeDelta = {300, 1000};
    // The column's centre is 500 below its top (screen y 200): the item starts at y 460..540.
    Platform::Image& itemImage = MakeImage(column.transform(), "Item", kScreenCentre, {200, 80});
    // This puts the button under kScreenCentre, so a press there starts on the button and tests
    // that it gives way to the scrolling.
    itemImage.gameObject().rectTransform()->setAnchoredPosition({0.0f, 300.0f});
    item = &itemImage.gameObject().AddComponent<Platform::Button>();
    item->onClick.Subscribe([this] { ++clicks; });
    scroll = &view.gameObject().AddComponent<ScrollRect>();
    scroll->content = Platform::Ref<Platform::RectTransform>(content);
    scroll->horizontal = false;
    scroll->onValueChanged.Subscribe([this](glm::vec2 p) { positions.push_back(p); });
    Frame();
  }

  float offset() const { return content->anchoredPosition().y; }

  ScrollRect* scroll = nullptr;
  Platform::RectTransform* content = nullptr;
  Platform::Button* item = nullptr;
  int clicks = 0;
  std::vector<glm::vec2> positions;
};

// The finger ends 112 up and 40 to the right, yet the offset is 100: the first 12 only start the
// drag and are not added to the content's movement. The sideways 40 is dropped because horizontal
// is off.
TEST_F(ScrollRectInteractionTest, TheContentFollowsTheFingerAlongItsAxisOnly) {
  scroll->inertia = false;
  Press(kScreenCentre);
  MoveTo(kScreenCentre + glm::vec2(0, 12));  // the drag starts here
  MoveTo(kScreenCentre + glm::vec2(40, 112));
  EXPECT_FLOAT_EQ(offset(), 100.0f);
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0.0f);
  Release(kScreenCentre + glm::vec2(40, 112));
  Frame(30);
  EXPECT_FLOAT_EQ(offset(), 100.0f) << "without inertia it stays where it was let go";
  EXPECT_EQ(clicks, 0) << "the button under the finger did not click";
  ASSERT_FALSE(positions.empty());
  // An offset of 100 out of 600 leaves 1 - 0.1667 = 0.8333.
  EXPECT_NEAR(positions.back().y, 1.0f - 100.0f / 600.0f, 1e-4f);

  Tap(kScreenCentre + glm::vec2(0, 100));  // the item moved up with the content
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectInteractionTest, ClampedContentStopsAtBothEnds) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // The content is already at its top, so a clamped view has to swallow this whole downward pull.
  Drag(kScreenCentre, kScreenCentre - glm::vec2(0, 150));
  Frame(30);
  EXPECT_FLOAT_EQ(offset(), 0.0f) << "cannot be pulled past its top";
  // Each drag runs from y 310 to 690, just inside the view. One covers 380 at most, less than the
  // 600 to scroll, so it takes two to push against the bottom end.
  Drag(kScreenCentre - glm::vec2(0, 190), kScreenCentre + glm::vec2(0, 190));
  Drag(kScreenCentre - glm::vec2(0, 190), kScreenCentre + glm::vec2(0, 190));
  Frame(120);
  EXPECT_FLOAT_EQ(offset(), 600.0f) << "nor past its bottom";
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

// The movement type is left at its default, which this test expects to be elastic. The finger goes
// 100 beyond the point where the drag began, so an offset between -100 and 0 shows resistance.
TEST_F(ScrollRectInteractionTest, ElasticContentStretchesLessThanTheFingerAndSpringsBack) {
  Press(kScreenCentre);
  MoveTo(kScreenCentre - glm::vec2(0, 12));
  MoveTo(kScreenCentre - glm::vec2(0, 112));
  EXPECT_LT(offset(), 0.0f);
  EXPECT_GT(offset(), -100.0f) << "pulled past the edge it lags behind the finger";
  Release(kScreenCentre - glm::vec2(0, 112));
  Frame(60);
  EXPECT_NEAR(offset(), 0.0f, 0.1f) << "back at the edge within a second";
}

TEST_F(ScrollRectInteractionTest, AFlingCoastsAndSlowsDownAndAFingerStopsIt) {
  Press(kScreenCentre - glm::vec2(0, 150));
  // Four steps of 30 take the finger from y 350 to 470, where it lets go without a pause, so the
  // content still has speed.
  for (int i = 1; i <= 4; ++i)
    MoveTo(kScreenCentre - glm::vec2(0, 150) + glm::vec2(0, 30.0f * i));
  Release(kScreenCentre - glm::vec2(0, 30));
  const float atRelease = offset();
  const float speed = scroll->velocity().y;
  EXPECT_GT(speed, 0.0f);
  Frame(10);
  const float coasted = offset() - atRelease;
  EXPECT_GT(coasted, 0.0f);
  EXPECT_LT(scroll->velocity().y, speed);
  Frame(10);
  // The bracketed order matters: the left side is the distance of frames 11 to 20 alone, compared
  // with that of frames 1 to 10.
  EXPECT_LT(offset() - atRelease - coasted, coasted) << "slower in the second ten frames";

  // A press without any movement must be enough to zero the velocity, and the content must then
  // hold still for as long as the finger is down.
  Press(kScreenCentre);
  EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));
  const float held = offset();
  Frame(10);
  EXPECT_FLOAT_EQ(offset(), held);
  Release(kScreenCentre);
}

TEST_F(ScrollRectInteractionTest, TheWheelScrollsAndNormalizedPositionsMapToTheEnds) {
  scroll->scrollSensitivity = 50.0f;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  Platform::Input::InjectPointerMove(0, kScreenCentre);  // the mouse over the list
  // One notch of -1 times the sensitivity of 50 moves the content by +50. The later +3 asks for 50
  // - 150 = -100, which the clamp turns into 0.
  Platform::Input::OnScroll({0.0f, -1.0f});              // towards the user: further down
  Frame();
  EXPECT_FLOAT_EQ(offset(), 50.0f);
  Platform::Input::OnScroll({0.0f, 3.0f});
  Frame();
  EXPECT_FLOAT_EQ(offset(), 0.0f) << "clamped at the top";

  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  scroll->setVerticalNormalizedPosition(0.0f);
  EXPECT_FLOAT_EQ(offset(), 600.0f);
  // The offset is (1 - 0.25) * 600 = 450.
  scroll->setVerticalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(offset(), 450.0f);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.25f);
  // Clearing after both setters leaves just what the next frame reports: a single event with the
  // final position.
  positions.clear();
  Frame();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_FLOAT_EQ(positions[0].y, 0.25f);
}

}  // namespace
