/*
 * Checks the helpers for buttons, UI rectangles and pointer events against a real canvas.
 * Rectangles are read after a layout pass, and pointer input is injected first and then processed
 * by running a frame, so the order of these calls matters in the tests.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/core/ButtonEx.h"
#include "framework/core/EventSystemEx.h"
#include "framework/core/TransformEx.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::ButtonEx;
using Corvix::TransformEx;
using Platform::GameObject;

class UiHelpersTest : public KelTest::UiFixture {
 protected:
  // Builds a button with an image and a child label. The label comes above the button, which the
  // pointer test relies on.
  Platform::Button& MakeButton() {
    GameObject& o = GameObject::CreateUI("Button", &canvas().transform());
    o.AddComponent<Platform::Image>();
    auto& button = o.AddComponent<Platform::Button>();
    GameObject& label = GameObject::CreateUI("Label", &o.transform());
    label.AddComponent<Platform::Text>().text = "old";
    return button;
  }
};

TEST_F(UiHelpersTest, SetInteractableAddsACanvasGroupAndFadesToTheStateColoursAlpha) {
  Platform::Button& button = MakeButton();
  // A distinct alpha shows that the fade takes its target from the button's own colours.
  button.colors.disabled.a = 0.4f;
  ASSERT_EQ(button.gameObject().GetComponent<Platform::CanvasGroup>(), nullptr);
  EXPECT_EQ(ButtonEx::SetInteractable(&button, false), &button);
  auto* group = button.gameObject().GetComponent<Platform::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  // No frame has run since the call, so the alpha must have been set at once.
  EXPECT_FLOAT_EQ(group->alpha, 0.4f);
  EXPECT_FALSE(button.interactable());
  ButtonEx::SetInteractable(&button, true);
  EXPECT_FLOAT_EQ(group->alpha, button.colors.normal.a);
  // The second call has to reuse the group added by the first.
  EXPECT_EQ(button.gameObject().GetComponents<Platform::CanvasGroup>().size(), 1u);
  // The button passed in is also the return value, so null simply comes back as null.
  EXPECT_EQ(ButtonEx::SetInteractable(nullptr, true), nullptr);
}

TEST_F(UiHelpersTest, SetTextWritesTheFirstActiveLabel) {
  Platform::Button& button = MakeButton();
  ButtonEx::SetText(&button, "Play");
  EXPECT_EQ(button.gameObject().GetComponentInChildren<Platform::Text>()->text, "Play");
}

TEST_F(UiHelpersTest, AnchoredSizeAndPositionFollowTheCurrentAnchors) {
  GameObject& panel = GameObject::CreateUI("Panel", &canvas().transform());
  auto* rect = panel.rectTransform();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 0.0f};  // stretched across, fixed height
  // The anchors have just changed, so the panel is laid out under them before a size is asked for.
  canvas().UpdateLayout();
  TransformEx::SetAnchordSize(panel.transform(), {500.0f, 120.0f});
  canvas().UpdateLayout();
  // The size given is that of the finished rectangle, even though the stretched anchors tie the
  // width to the canvas.
  EXPECT_FLOAT_EQ(rect->rect().width, 500.0f);
  EXPECT_FLOAT_EQ(rect->rect().height, 120.0f);
  TransformEx::SetAnchordPositionY(panel.transform(), 40.0f);
  EXPECT_FLOAT_EQ(TransformEx::GetAnchordPosition(panel.transform()).y, 40.0f);

  GameObject& copy = GameObject::CreateUI("Copy", &canvas().transform());
  TransformEx::CopyValuesFrom(copy.transform(), panel.transform());
  EXPECT_EQ(copy.rectTransform()->anchorMax, rect->anchorMax);
  EXPECT_EQ(copy.rectTransform()->sizeDelta, rect->sizeDelta);
  EXPECT_EQ(copy.rectTransform()->anchoredPosition(), rect->anchoredPosition());
  // An object not created as UI has a plain transform, so there is no rectangle to return.
  EXPECT_EQ(TransformEx::AsRectTransform(GameObject::Create("3D").transform()), nullptr);
}

TEST_F(UiHelpersTest, EventDataFindsWhatIsUnderTheFingerAndItsMovement) {
  Platform::Button& button = MakeButton();
  button.gameObject().rectTransform()->sizeDelta = {400.0f, 400.0f};
  // The new size has to be laid out before the screen rectangle below is read, or the press could
  // be aimed with old values.
  canvas().UpdateLayout();
  const glm::vec2 middle =
      Platform::RectTransformUtility::ScreenRect(*button.gameObject().rectTransform()).center();
  Platform::Input::InjectPointerDown(0, middle);
  // Injected input is only picked up when a frame runs.
  Frame();
  // With null as the cached data, a new object is made.
  auto data = Corvix::EventSystemEx::GetEventData(Platform::EventSystem::current(), nullptr);
  Platform::GameObject* hit = data->pointerCurrentRaycast.gameObject.get();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "Label") << "the top-most target: the label over the button";
  Platform::Input::InjectPointerMove(0, middle + glm::vec2(5.0f, 0.0f));
  Frame();
  // Passing the earlier data back refreshes that same object, so data and again now both show the
  // new movement. The delta is the step from the middle to 5 pixels right of it.
  auto again = Corvix::EventSystemEx::GetEventData(Platform::EventSystem::current(), data);
  EXPECT_EQ(again, data) << "the cached data is reused";
  EXPECT_EQ(again->delta, glm::vec2(5.0f, 0.0f));
}

}  // namespace
