/*
 * Exercises a draggable element, a scroll optimizer and a button wrapper on a real canvas, with
 * input injected as pointer events. The fixture builds one draggable item in the middle of the
 * canvas and records the states and positions it reports, which the drag tests then compare. Each
 * injected event is followed by a frame, so that it is handled before the next one arrives. The
 * other two tests build their own objects beside that item.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/widgets/UIDragable.h"
#include "framework/widgets/UIScrollOptimizer.h"
#include "framework/widgets/UiJuicyButton.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace {

using Corvix::UIDragable;
using Platform::GameObject;

// The fixture's 540×960 screen shows the 1080×1920 canvas: a pixel is two canvas units, and the
// canvas's origin is the middle of the screen.
constexpr glm::vec2 kMiddle{270.0f, 480.0f};
// Turns a canvas point into the pixel that the injected pointer events expect: {40, 0} becomes
// {270 + 20, 480} = {290, 480}.
glm::vec2 ScreenOf(glm::vec2 canvasPoint) {
  return kMiddle + canvasPoint * 0.5f;
}

class InteractiveControlsTest : public KelTest::UiFixture {
 protected:
  InteractiveControlsTest() {
    GameObject& o = GameObject::CreateUI("Item", &canvas().transform());
    o.rectTransform()->sizeDelta = {200.0f, 200.0f};
    o.AddComponent<Platform::Image>().raycastTarget = true;
    drag = &o.AddComponent<UIDragable>();
    // Each state change is recorded, but a position only while dragging, so positions can be
    // shorter than states.
    drag->OnStateChanged = [this](UIDragable::State s) {
      states.push_back(s);
      if (s == UIDragable::State::Dragging)
        positions.push_back(drag->Position);
    };
    Frame();
  }
  /// Presses the item's middle and moves far enough to start a drag at canvas point `begin`.
  void BeginDrag(glm::vec2 begin) {
    Platform::Input::InjectPointerDown(0, kMiddle);
    Frame();
    Platform::Input::InjectPointerMove(0, ScreenOf(begin));
    Frame();
  }
  void MoveTo(glm::vec2 canvasPoint) {
    Platform::Input::InjectPointerMove(0, ScreenOf(canvasPoint));
    Frame();
  }
  void Release(glm::vec2 canvasPoint) {
    Platform::Input::InjectPointerUp(0, ScreenOf(canvasPoint));
    Frame();
  }

  UIDragable* drag = nullptr;
  std::vector<UIDragable::State> states;
  std::vector<glm::vec2> positions;
};

TEST_F(InteractiveControlsTest, SnappingRoundsHalvesToEvenAndBoundsClamp) {
  struct Case {
    glm::vec2 in, snapped, bounded;
  };
  drag->snap = {true, {50.0f, 50.0f}};
  drag->bound = {true, {-100.0f, 0.0f}, {100.0f, 0.0f}};
  // Each axis is divided by the step of 50, rounded and multiplied back. 74 / 50 = 1.48 gives 50,
  // while 75 / 50 = 1.5 and 125 / 50 = 2.5 are ties that both go to the even 2, giving 100. The
  // tie -25 / 50 = -0.5 goes to zero. With the bounds on, x is held within -100 to 100 and y at 0,
  // so {-250, 100} ends as {-100, 0}.
  for (const Case& c : {Case{{74.0f, 24.0f}, {50.0f, 0.0f}, {50.0f, 0.0f}},
                        Case{{75.0f, 25.0f}, {100.0f, 0.0f}, {100.0f, 0.0f}},
                        Case{{125.0f, -25.0f}, {100.0f, 0.0f}, {100.0f, 0.0f}},
                        Case{{-75.0f, -125.0f}, {-100.0f, -100.0f}, {-100.0f, 0.0f}},
                        Case{{-260.0f, 80.0f}, {-250.0f, 100.0f}, {-100.0f, 0.0f}}}) {
    drag->bound.activated = false;
    EXPECT_EQ(drag->Constrain(c.in), c.snapped) << c.in.x << ", " << c.in.y;
    drag->bound.activated = true;
    EXPECT_EQ(drag->Constrain(c.in), c.bounded) << c.in.x << ", " << c.in.y;
  }
}

TEST_F(InteractiveControlsTest, ADragReportsSnappedBoundedPositionsFromTheGrabPoint) {
  drag->snap = {true, {50.0f, 50.0f}};
  BeginDrag({40.0f, 0.0f});
  // Grabbed 40 units right of its middle: the element stays that far left of the pointer.
  EXPECT_EQ(drag->offset, glm::vec2(-40.0f, 0.0f));
  // The offset of -40 is added to the pointer before snapping: {114, 24} becomes {74, 24} and
  // snaps to {50, 0}; {190, -80} becomes {150, -80} and snaps to {150, -100}.
  MoveTo({114.0f, 24.0f});
  MoveTo({190.0f, -80.0f});
  // Bounds switched on in the middle of a drag hold from the next move: {400, 300} becomes {360,
  // 300} with the offset and ends at the corner {100, 0}.
  drag->bound = {true, {-100.0f, 0.0f}, {100.0f, 0.0f}};
  MoveTo({400.0f, 300.0f});
  Release({400.0f, 300.0f});
  // Taking the last three positions below needs at least three, as stepping back past the start of
  // a vector is undefined. Only the last three are compared because the start of the drag may
  // report positions too.
  ASSERT_GE(positions.size(), 3u);
  const std::vector<glm::vec2> last(positions.end() - 3, positions.end());
  EXPECT_EQ(last, (std::vector<glm::vec2>{{50.0f, 0.0f}, {150.0f, -100.0f}, {100.0f, 0.0f}}));
  EXPECT_EQ(states.front(), UIDragable::State::StartDrag);
  EXPECT_EQ(states.back(), UIDragable::State::EndDrag);
  EXPECT_EQ(UIDragable::current(), nullptr);
}

TEST_F(InteractiveControlsTest, FreezingIgnoresMovesAndCancelEndsTheDragAtTheNextMove) {
  UIDragable::CancelDrag();
  EXPECT_FALSE(UIDragable::cancelPending()) << "nothing to cancel";
  BeginDrag({40.0f, 0.0f});
  EXPECT_TRUE(drag->IsDragging());
  const size_t moved = positions.size();
  drag->IsFreezed = true;
  MoveTo({200.0f, 0.0f});
  EXPECT_EQ(positions.size(), moved) << "frozen";
  drag->IsFreezed = false;

  // Cancelling a running drag only marks it as pending; the next move delivers EndDrag and clears
  // the mark. The pointer is still down after that, so the later move and release check that the
  // ended drag stays silent.
  UIDragable::CancelDrag();
  EXPECT_TRUE(UIDragable::cancelPending());
  MoveTo({220.0f, 0.0f});
  EXPECT_EQ(states.back(), UIDragable::State::EndDrag);
  EXPECT_FALSE(drag->IsDragging());
  EXPECT_FALSE(UIDragable::cancelPending());
  const size_t ended = states.size();
  MoveTo({260.0f, 0.0f});
  Release({260.0f, 0.0f});
  EXPECT_EQ(states.size(), ended) << "the event system sent no more drag events";
}

TEST_F(InteractiveControlsTest, TheScrollOptimizerSwitchesOffEntriesOutsideTheViewport) {
  GameObject& viewport = GameObject::CreateUI("Viewport", &canvas().transform());
  viewport.rectTransform()->sizeDelta = {600.0f, 400.0f};
  GameObject& content = GameObject::CreateUI("Content", &viewport.transform());
  std::vector<GameObject*> inner;
  for (int i = 0; i < 5; ++i) {
    GameObject& entry = GameObject::CreateUI("Entry", &content.transform());
    entry.rectTransform()->sizeDelta = {600.0f, 200.0f};
    // Entries are stacked downwards, 200 units apart, so entry i sits at -200 i and the 400 unit
    // viewport holds two of them when unscrolled.
    entry.rectTransform()->setAnchoredPosition({0.0f, -200.0f * static_cast<float>(i)});
    inner.push_back(&GameObject::CreateUI("Icon", &entry.transform()));
  }
  content.AddComponent<Corvix::UIScrollOptimizer>();
  // Reads the flag of each entry's child, because the optimizer switches what is inside an entry
  // and leaves the entry itself active.
  const auto shown = [&] {
    std::vector<bool> out;
    for (GameObject* o : inner)
      out.push_back(o->activeSelf());
    return out;
  };
  struct Case {
    float scroll;
    std::vector<bool> shown;
  };
  // Visible while b - s + c < 0 and b + c + V > 0 (V = 400, s = 200, b = -200 i).
  for (const Case& c : {Case{0.0f, {true, true, false, false, false}},
                        Case{500.0f, {false, false, true, true, true}},
                        Case{250.0f, {false, true, true, true, false}},
                        Case{0.0f, {true, true, false, false, false}}}) {
    // At scroll 500, entry 1 gives -200 - 200 + 500 = 100, which is not below 0, so it is hidden
    // above; entry 4 gives -800 + 500 + 400 = 100, above 0, so it shows. At scroll 0, entry 2
    // gives exactly 0 and stays hidden, as the comparison is strict. The last case scrolls back to
    // see that hidden entries return.
    content.rectTransform()->setAnchoredPosition({0.0f, c.scroll});
    // The optimizer works at intervals, so the test waits slightly longer than one period before
    // looking.
    StepSeconds(Corvix::UIScrollOptimizer::kPeriod + 0.02);
    EXPECT_EQ(shown(), c.shown) << "scrolled " << c.scroll;
  }
  for (GameObject* o : inner)
    EXPECT_TRUE(o->transform().parent()->gameObject().activeSelf()) << "entries keep their place";
}

TEST_F(InteractiveControlsTest, AJuicyButtonFadesThroughItsGroupAndPassesClicksOn) {
  GameObject& o = GameObject::CreateUI("Start", &canvas().transform());
  o.rectTransform()->sizeDelta = {300.0f, 120.0f};
  o.AddComponent<Platform::Image>().raycastTarget = true;
  auto& button = o.AddComponent<Platform::Button>();
  // Set before the juicy button is added, since that component takes over this alpha as its own
  // disabled value and resets the tint's to 1.
  button.colors.disabled.a = 0.4f;
  auto& group = o.AddComponent<Platform::CanvasGroup>();
  auto& juicy = o.AddComponent<Corvix::UiJuicyButton>();
  int clicks = 0;
  juicy.OnClick.Subscribe([&clicks] { ++clicks; });
  Frame();
  EXPECT_FLOAT_EQ(juicy.disabledColorAlpha, 0.4f);
  EXPECT_FLOAT_EQ(button.colors.disabled.a, 1.0f) << "the group fades instead of the tint";
  Tap(o);
  EXPECT_EQ(clicks, 1);
  juicy.SetInteractable(false);
  EXPECT_FLOAT_EQ(group.alpha, 0.4f);
  EXPECT_FALSE(group.blocksRaycasts);
  EXPECT_TRUE(button.interactable()) << "the button's own flag is left alone";
  juicy.SetInteractable(true);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_TRUE(group.blocksRaycasts);
}

}  // namespace
