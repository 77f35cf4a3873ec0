// Buttons and toggles under real taps: when they react, the tint of each state, and toggle
// groups.
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

using KelTest::kScreenCentre;
using Platform::Button;
using Platform::Color;
using Platform::Image;
using Platform::Selectable;
using Platform::Toggle;
using Platform::ToggleGroup;

namespace {

using State = Selectable::SelectionState;

// Compares channel by channel with a small tolerance, because tinted colours come out of float
// multiplication and blending. The label tells which step failed, as one test checks several
// colours.
void ExpectColor(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

// Holds one canvas for all widgets of a test and a click count shared by every button from
// MakeButton. Tests act through the inherited pointer helpers or call the widget directly, then
// read its state, its colour or the recorded events.
class SelectableInteractionTest : public KelTest::InteractionFixture {
 protected:
  SelectableInteractionTest() : canvas(MakeCanvas()) {}

  // The image and the button sit on the same object, so the given colour is the one that the state
  // tints multiply.
  Button& MakeButton(glm::vec2 centre, Color colour = Color{1, 1, 1, 1}) {
    Image& image = MakeImage(canvas.transform(), "Button", centre, {200, 80});
    image.color = colour;
    Button& button = image.gameObject().AddComponent<Button>();
    button.onClick.Subscribe([this] { ++clicks; });
    return button;
  }

  Platform::Canvas& canvas;
  int clicks = 0;
};

// The count is never reset, so an unchanged number after a tap means that the tap was refused.
TEST_F(SelectableInteractionTest, ButtonsClickOnlyWhenInteractable) {
  Button& button = MakeButton(kScreenCentre);
  Tap(kScreenCentre);
  EXPECT_EQ(clicks, 1);

  button.setInteractable(false);
  Tap(kScreenCentre);
  EXPECT_EQ(clicks, 1) << "own flag off";
  // This is the button's own method, not the fixture's Press: no pointer is involved, so the check
  // for interactable has to be in the button itself.
  button.Press();
  EXPECT_EQ(clicks, 1) << "presses from code obey it too";

  button.setInteractable(true);
  // The button's own flag is on again by now, so only the group on its parent canvas can block the
  // tap.
  auto& group = canvas.gameObject().AddComponent<Platform::CanvasGroup>();
  group.interactable = false;
  Tap(kScreenCentre);
  EXPECT_EQ(clicks, 1) << "a canvas group above says no";
  EXPECT_EQ(button.currentSelectionState(), State::Disabled);

  group.interactable = true;
  // The button reaches 40 above its centre, so 200 misses it.
  Tap(kScreenCentre + glm::vec2(0, 200));
  EXPECT_EQ(clicks, 1) << "a tap beside it";
  Tap(kScreenCentre);
  EXPECT_EQ(clicks, 2);
}

// A tint multiplies the graphic's own colour per channel. Pressed gives (1, 0.5, 0.5) * 0.5 =
// (0.5, 0.25, 0.25); disabled touches alpha alone, 1 * 0.5 = 0.5.
TEST_F(SelectableInteractionTest, TheTargetGraphicShowsTheTintOfEachState) {
  const Color base{1.0f, 0.5f, 0.5f, 1.0f};
  Button& button = MakeButton(kScreenCentre, base);
  button.colors.pressed = Color{0.5f, 0.5f, 0.5f, 1.0f};
  button.colors.disabled = Color{1.0f, 1.0f, 1.0f, 0.5f};
  button.colors.fadeDuration = 0.1f;
  Image& image = *button.gameObject().GetComponent<Image>();
  Frame();
  ExpectColor(image.color, base, "normal");

  Press(kScreenCentre);
  EXPECT_EQ(button.currentSelectionState(), State::Pressed);
  // No full fade has passed yet, so red is still above its final 0.5.
  EXPECT_GT(image.color.r, 0.5f) << "the tint blends over the fade time";
  // Eight frames at sixty a second last about 0.13 s, longer than the 0.1 s fade, so the colour
  // has settled.
  Frame(8);
  ExpectColor(image.color, Color{0.5f, 0.25f, 0.25f, 1.0f}, "pressed, held");
  Release(kScreenCentre);
  Frame(8);
  ExpectColor(image.color, base, "after the release");

  button.setInteractable(false);
  Frame(8);
  ExpectColor(image.color, Color{1.0f, 0.5f, 0.5f, 0.5f}, "disabled");

  // Code that sets the colour later gets its colour, still tinted for the state.
  image.color = Color{0.0f, 1.0f, 0.0f, 1.0f};
  // One frame is enough here: the state has not changed, so the new colour gets the full disabled
  // tint without a fade.
  Frame();
  ExpectColor(image.color, Color{0.0f, 1.0f, 0.0f, 0.5f}, "new colour, disabled");
  button.setInteractable(true);
  Frame(8);
  // Green rather than the original base proves that the component took over the new colour as the
  // one to tint.
  ExpectColor(image.color, Color{0.0f, 1.0f, 0.0f, 1.0f}, "new colour, normal");

  // A disabled component leaves the graphic its own colour.
  button.setInteractable(false);
  Frame(8);
  button.setEnabled(false);
  // Checked without a frame in between: switching the component off must restore the colour at
  // once.
  ExpectColor(image.color, Color{0.0f, 1.0f, 0.0f, 1.0f}, "component off");
}

TEST_F(SelectableInteractionTest, ADragOffTheButtonLeavesThePressedState) {
  Button& button = MakeButton(kScreenCentre);
  Press(kScreenCentre);
  EXPECT_EQ(button.currentSelectionState(), State::Pressed);
  MoveTo(kScreenCentre + glm::vec2(0, 300));
  Release(kScreenCentre + glm::vec2(0, 300));
  EXPECT_EQ(button.currentSelectionState(), State::Normal);
  EXPECT_EQ(clicks, 0);
}

// A new toggle starts on, so the first tap turns it off. The check image follows the value by
// being enabled or disabled.
TEST_F(SelectableInteractionTest, TogglesFlipAndShowTheirCheckOnlyWhenOn) {
  Image& background = MakeImage(canvas.transform(), "Sound", kScreenCentre, {80, 80});
  Image& check = MakeImage(background.transform(), "Check", kScreenCentre, {60, 60});
  Toggle& toggle = background.gameObject().AddComponent<Toggle>();
  toggle.graphic = Platform::Ref<Platform::Graphic>(&check);
  std::vector<bool> changes;
  toggle.onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  Frame();
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(check.enabled());

  Tap(kScreenCentre);  // on the check mark: the click bubbles to the toggle
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(check.enabled());
  Tap(kScreenCentre);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(check.enabled());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));

  // The silent setter changes the value without an event, and setIsOn(false) then finds nothing to
  // change, so the count stays at the two taps.
  toggle.SetIsOnWithoutNotify(false);
  toggle.setIsOn(false);
  EXPECT_EQ(changes.size(), 2u) << "no event without a change";
  toggle.setInteractable(false);
  Tap(kScreenCentre);
  EXPECT_FALSE(toggle.isOn());
}

// Tabs stand 150 apart and tab 1 starts on. Each event is logged as index plus sign, so the log
// shows both who changed and in which order.
TEST_F(SelectableInteractionTest, AToggleGroupKeepsOneOn) {
  ToggleGroup& group = canvas.gameObject().AddComponent<ToggleGroup>();
  std::vector<Toggle*> tabs;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    Image& image = MakeImage(canvas.transform(), "Tab" + std::to_string(i),
                             kScreenCentre + glm::vec2(-150 + 150 * i, 0));
    Toggle& t = image.gameObject().AddComponent<Toggle>();
    // Toggles start on, so the others are switched off before they join; otherwise the group would
    // be given three that are on. Doing it silently, before the subscription, keeps the log empty.
    t.SetIsOnWithoutNotify(i == 1);
    t.onValueChanged.Subscribe(
        [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    t.SetGroup(&group);
    tabs.push_back(&t);
  }
  Frame();
  auto states = [&] {
    return std::vector<bool>{tabs[0]->isOn(), tabs[1]->isOn(), tabs[2]->isOn()};
  };
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));

  Tap(kScreenCentre + glm::vec2(150, 0));
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
  // The old tab reports off before the new one reports on.
  EXPECT_EQ(changes, (std::vector<std::string>{"1-", "2+"}));

  Tap(kScreenCentre + glm::vec2(150, 0));
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true})) << "the last one on stays on";
  EXPECT_EQ(changes.size(), 2u);

  // With this flag set, the same tap that was ignored a moment ago may leave the group with none
  // on.
  group.allowSwitchOff = true;
  Tap(kScreenCentre + glm::vec2(150, 0));
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(group.AnyTogglesOn());
}

// Both toggles are switched off before joining, and no tap follows, so the first frame alone has
// to make the group pick one. That they overlap on screen does not matter.
TEST_F(SelectableInteractionTest, AGroupThatMustHaveOneOnTurnsTheFirstOnAtStart) {
  ToggleGroup& group = canvas.gameObject().AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 2; ++i) {
    // Appended, not "T" + …: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
    std::string name = "T";
    name += std::to_string(i);
    Toggle& t =
        MakeImage(canvas.transform(), name, kScreenCentre).gameObject().AddComponent<Toggle>();
    t.SetIsOnWithoutNotify(false);
    t.SetGroup(&group);
    toggles.push_back(&t);
  }
  Frame();
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_FALSE(toggles[1]->isOn());
  ASSERT_EQ(group.ActiveToggles().size(), 1u);
}

}  // namespace
