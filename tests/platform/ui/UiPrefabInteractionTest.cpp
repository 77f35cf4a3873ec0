// The interaction components built from prefab data: names, fields and references to objects
// of the same prefab, and a screen made of them that answers taps.
#include <string>

#include "InteractionFixture.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/prefab/Prefab.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiCoreComponents.h"
#include "platform/ui/UiInteractionComponents.h"

using Platform::GameObject;
using Platform::Json;

namespace {

// Builds one screen from JSON that holds a button, a toggle, an input field and a scrolling list,
// then uses it with taps and a drag. The first half looks components up by path with On and checks
// their fields and the references between them. After that a frame is run, and input is sent to
// the places the JSON positions work out to. The steps share one screen, so later checks depend on
// the frames and input before them.
class UiPrefabInteractionTest : public KelTest::InteractionFixture {
 protected:
  // The screen mixes both sets: Canvas, Image and Text come from the core, the button, the toggle
  // and the layouts from the interaction components.
  UiPrefabInteractionTest() {
    Platform::RegisterUiCoreComponents();
    Platform::RegisterUiInteractionComponents();
  }
  // The path starts at the root's children, so the root's own name is not part of it. A failed
  // lookup reports the path.
  template <class T>
  static T& On(GameObject& root, const std::string& path) {
    Platform::Transform* t = root.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
};

TEST_F(UiPrefabInteractionTest, EveryNameIsRegistered) {
  // Asks the registry directly, so names the screen below does not use, such as EventSystem, are
  // covered too.
  for (const char* name :
       {"EventSystem", "GraphicRaycaster", "Button", "Toggle", "ToggleGroup", "InputField",
        "ScrollRect", "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup",
        "LayoutElement", "ContentSizeFitter"}) {
    EXPECT_TRUE(Platform::ComponentRegistry::Has(name)) << name;
  }
}

TEST_F(UiPrefabInteractionTest, AScreenFromDataKeepsItsFieldsAndAnswersTaps) {
  // A "ref" holds a path from the prefab's root, not from the object that carries it: Play points
  // to its own child as "Play/Icon". References may also name objects that appear further down in
  // the data, since Icon comes after the Button that uses it.
  const Json node = Json::parse(R"({
    "name": "Screen", "rect": {},
    "components": [{"type": "Canvas", "sortingOrder": 2}, {"type": "GraphicRaycaster"},
                   {"type": "ToggleGroup", "allowSwitchOff": true}],
    "children": [
      {"name": "Play", "rect": {"size": {"x": 200, "y": 100}, "position": {"x": 0, "y": -300}},
       "components": [{"type": "Button", "interactable": true, "targetGraphic": {"ref": "Play/Icon"},
                       "colors": {"pressed": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1},
                                  "fadeDuration": 0}}],
       "children": [{"name": "Icon", "rect": {"size": {"x": 200, "y": 100}},
                     "components": [{"type": "Image"}]}]},
      {"name": "Sound", "rect": {"size": {"x": 80, "y": 80}, "position": {"x": 200, "y": -300}},
       "components": [{"type": "Image"},
                      {"type": "Toggle", "isOn": false, "graphic": {"ref": "Sound/Check"},
                       "group": {"ref": ""}}],
       "children": [{"name": "Check", "rect": {}, "components": [{"type": "Image"}]}]},
      {"name": "Code", "rect": {"size": {"x": 300, "y": 60}, "position": {"x": 0, "y": 300}},
       "components": [{"type": "Image"},
                      {"type": "InputField", "textComponent": {"ref": "Code/Text"},
                       "placeholder": {"ref": "Code/Hint"}, "characterLimit": 6,
                       "contentType": 1, "text": "12ab34"}],
       "children": [{"name": "Text", "rect": {}, "components": [{"type": "Text"}]},
                    {"name": "Hint", "rect": {}, "components": [{"type": "Text", "text": "Code"}]}]},
      {"name": "List", "rect": {"size": {"x": 300, "y": 300}},
       "components": [{"type": "Image"}, {"type": "RectMask2D"},
                      {"type": "ScrollRect", "content": {"ref": "List/Content"},
                       "horizontal": false, "movementType": 2, "inertia": false}],
       "children": [{"name": "Content",
                     "rect": {"anchorMin": {"x": 0, "y": 1}, "anchorMax": {"x": 1, "y": 1},
                              "pivot": {"x": 0.5, "y": 1}, "size": {"x": 0, "y": 0}},
                     "components": [
                       {"type": "VerticalLayoutGroup", "spacing": 4,
                        "padding": {"left": 0, "right": 0, "top": 8, "bottom": 8},
                        "childForceExpandHeight": false},
                       {"type": "ContentSizeFitter", "verticalFit": 2}],
                     "children": [
                       {"name": "A", "rect": {}, "components": [
                         {"type": "LayoutElement", "preferredHeight": 200, "minWidth": 3}]},
                       {"name": "B", "rect": {}, "components": [
                         {"type": "LayoutElement", "preferredHeight": 200}]},
                       {"name": "Ignored", "rect": {}, "components": [
                         {"type": "LayoutElement", "ignoreLayout": true}]},
                       {"name": "Grid", "rect": {}, "components": [
                         {"type": "GridLayoutGroup", "cellSize": {"x": 40, "y": 30},
                          "constraint": 1, "constraintCount": 4}],
                        "children": [{"name": "Cell", "rect": {}}]}]}]}
    ]})");
  GameObject* screen = Platform::InstantiateNode(node, nullptr, "test");
  ASSERT_NE(screen, nullptr);

  auto& play = On<Platform::Button>(*screen, "Play");
  // The lookup asks for the base class Graphic and finds the Image, the same object the reference
  // has to hold.
  EXPECT_TRUE(
      play.targetGraphic ==
      screen->transform().Find("Play/Icon")->gameObject().GetComponent<Platform::Graphic>());
  EXPECT_FLOAT_EQ(play.colors.pressed.r, 0.5f);
  EXPECT_FLOAT_EQ(play.colors.highlighted.r, 0.96f) << "unset colours keep their defaults";

  auto& sound = On<Platform::Toggle>(*screen, "Sound");
  EXPECT_FALSE(sound.isOn());
  // The group sits on the screen's root, so a reference can lead up as well as down.
  EXPECT_TRUE(sound.group == screen->GetComponent<Platform::ToggleGroup>());
  EXPECT_TRUE(sound.graphic != nullptr);

  auto& code = On<Platform::InputField>(*screen, "Code");
  auto& codeText = On<Platform::Text>(*screen, "Code/Text");
  EXPECT_EQ(code.characterLimit, 6);
  // Content type 1 means whole numbers, which is why the letters disappear from the text once a
  // frame has run.
  EXPECT_EQ(code.contentType, Platform::InputField::ContentType::IntegerNumber);

  auto& list = On<Platform::ScrollRect>(*screen, "List");
  EXPECT_EQ(list.content.get(), screen->transform().Find("List/Content"));
  EXPECT_EQ(list.movementType, Platform::ScrollRect::MovementType::Clamped);
  auto& column = On<Platform::VerticalLayoutGroup>(*screen, "List/Content");
  EXPECT_FLOAT_EQ(column.padding.top, 8.0f);
  auto& a = On<Platform::LayoutElement>(*screen, "List/Content/A");
  EXPECT_FLOAT_EQ(a.preferredHeight(), 200.0f);
  EXPECT_FLOAT_EQ(a.minWidth(), 3.0f);
  // A width that the JSON does not mention reads as −1, which keeps it apart from a real 0.
  EXPECT_FLOAT_EQ(a.flexibleWidth(), -1.0f);
  EXPECT_TRUE(On<Platform::LayoutElement>(*screen, "List/Content/Ignored").ignoreLayout);
  auto& grid = On<Platform::GridLayoutGroup>(*screen, "List/Content/Grid");
  EXPECT_EQ(grid.constraint, Platform::GridLayoutGroup::Constraint::FixedColumnCount);
  EXPECT_FLOAT_EQ(grid.cellSize.x, 40.0f);

  int clicks = 0;
  play.onClick.Subscribe([&] { ++clicks; });
  // The text and the layout are checked or used only after this frame.
  Frame();
  // "12ab34" has exactly the 6 characters the limit allows, so the limit cuts nothing and the
  // missing letters are the content type's doing.
  EXPECT_EQ(code.text(), "1234") << "prefab text goes through the field's rules";
  EXPECT_EQ(codeText.text, "1234");

  // The canvas has no scaler, so one unit is one pixel and the JSON positions serve as offsets
  // from the screen centre. Play has no graphic of its own: the tap hits its child Icon and the
  // click still reaches the button.
  Tap(KelTest::kScreenCentre + glm::vec2(0, -300));
  EXPECT_EQ(clicks, 1);
  // Sound covers x from 160 to 240 and Play ends at 100, so this tap cannot hit the button.
  Tap(KelTest::kScreenCentre + glm::vec2(200, -300));
  EXPECT_TRUE(sound.isOn());

  // Content: 8 + 200 + 4 + 200 + 4 + one grid row of 30 + 8.
  Frame();
  const auto* content = screen->transform().Find("List/Content")->gameObject().rectTransform();
  // The child that ignores layout adds neither height nor spacing. The grid has a single cell and
  // four columns, so it makes one row.
  EXPECT_FLOAT_EQ(content->rect().height, 454.0f);
  // The content is 454 high in a view of 300, which leaves 454 − 300 = 154 to scroll. A drag of
  // 400 goes well past that, and with clamped movement and no inertia the content stops exactly at
  // the limit.
  Drag(KelTest::kScreenCentre, KelTest::kScreenCentre + glm::vec2(0, 400));
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 154.0f) << "clamped at the end of the list";
}

}  // namespace
