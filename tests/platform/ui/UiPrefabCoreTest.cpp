// UI components built from prefab data: every registered name, its fields, and a screen made
// of them that draws.
#include "LogCapture.h"
#include "UiCoreFixture.h"
#include "platform/animation/Animations.h"
#include "platform/prefab/Prefab.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiCoreComponents.h"

using Platform::GameObject;
using Platform::Json;

namespace {

// Builds core UI components from JSON and follows the data from the parsed fields to the vertices
// and batches of the finished draw list. A second test reaches the same kind of fields by name
// through the animation setters. The constructor registers the components, because both prefab
// building and the JSON names rely on that having happened first.
class UiPrefabCoreTest : public KelTest::UiCoreFixture {
 protected:
  UiPrefabCoreTest() { Platform::RegisterUiCoreComponents(); }
};

}  // namespace

TEST_F(UiPrefabCoreTest, ScreensBuiltFromDataCarryTheirFields) {
  // Enums are written as numbers, and the checks below show which value each stands for, such as
  // type 1 for Sliced and fillMethod 4 for Radial360. A component is named by "component" or, as
  // with RectMask2D, by "type". The sizes are size deltas, so −100 on the stretched panel takes 50
  // units off each side.
  const Json node = Json::parse(R"({
    "name": "Screen", "rect": {},
    "components": [
      {"component": "Canvas", "sortingOrder": 4},
      {"component": "CanvasScaler", "uiScaleMode": 1,
       "referenceResolution": {"x": 1000, "y": 1600}, "matchWidthOrHeight": 1},
      {"component": "CanvasGroup", "alpha": 0.5, "interactable": false}
    ],
    "children": [
      {"name": "Panel",
       "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1},
                "size": {"x": -100, "y": -100}},
       "components": [{"component": "Image", "sprite": "Sprites/UI/panel_rounded", "type": 1,
                       "color": {"r": 0, "g": 0.5, "b": 1, "a": 1}, "raycastTarget": false}],
       "children": [
         {"name": "Timer", "rect": {"size": {"x": 80, "y": 80}},
          "components": [{"component": "Image", "fillMethod": 4, "fillOrigin": 2,
                          "fillAmount": 0.25, "fillClockwise": false}]},
         {"name": "Title", "rect": {"size": {"x": 600, "y": 120}},
          "components": [{"component": "Text", "text": "Level 3", "font": "Fonts/Regular",
                          "fontSize": 48, "alignment": 4, "horizontalOverflow": 1,
                          "resizeTextForBestFit": true, "resizeTextMaxSize": 60}]},
         {"name": "Photo", "rect": {"size": {"x": 50, "y": 50}},
          "components": [{"component": "RawImage", "uvRect": {"x": 0, "y": 0, "z": 0.5, "w": 1}},
                         {"type": "RectMask2D"}]}
       ]}
    ]})");
  // Capturing starts just before the prefab is built, so the problems checked below come from this
  // prefab.
  KelTest::LogCapture log;
  Platform::GameObject* screen = Platform::InstantiateNode(node, nullptr, "test");
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(log.Problems().empty()) << "every field read: " << log.Problems().front();
  auto* canvas = screen->GetComponent<Platform::Canvas>();
  auto* scaler = screen->GetComponent<Platform::CanvasScaler>();
  auto* group = screen->GetComponent<Platform::CanvasGroup>();
  // All three pointers are used without further checks from here on, so the test has to stop if
  // one is missing.
  ASSERT_TRUE(canvas && scaler && group);
  EXPECT_EQ(canvas->sortingOrder, 4);
  EXPECT_EQ(scaler->uiScaleMode, Platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_FALSE(group->interactable);

  auto* panel = screen->transform().Find("Panel")->gameObject().GetComponent<Platform::Image>();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->sprite, nullptr);
  // The border is not in the JSON; it comes with the sprite that the name resolved to.
  EXPECT_EQ(panel->sprite->border, glm::vec4(38.0f));
  EXPECT_EQ(panel->color, (Platform::Color{0, 0.5f, 1, 1}));
  EXPECT_FALSE(panel->raycastTarget);
  EXPECT_EQ(panel->type, Platform::Image::Type::Sliced);
  auto* timer =
      screen->transform().Find("Panel/Timer")->gameObject().GetComponent<Platform::Image>();
  EXPECT_EQ(timer->fillMethod, Platform::Image::FillMethod::Radial360);
  EXPECT_FLOAT_EQ(timer->fillAmount, 0.25f);
  EXPECT_FALSE(timer->fillClockwise);
  auto* title =
      screen->transform().Find("Panel/Title")->gameObject().GetComponent<Platform::Text>();
  EXPECT_EQ(title->text, "Level 3");
  ASSERT_NE(title->font, nullptr);
  // The prefab gives a resource name without an extension, and this shows which font file it
  // resolves to.
  EXPECT_EQ(title->font->files().front().filename(), "DejaVuSans.ttf");
  EXPECT_EQ(title->alignment, Platform::TextAnchor::MiddleCenter);
  EXPECT_TRUE(title->resizeTextForBestFit);
  auto* photo =
      screen->transform().Find("Panel/Photo")->gameObject().GetComponent<Platform::RawImage>();
  EXPECT_EQ(photo->uvRect, glm::vec4(0, 0, 0.5f, 1));

  // 1000 × 800 against 1000 × 1600 matched on height: half scale, the root is 2000 × 1600.
  const Platform::UiDrawList& list = canvas->BuildDrawList();
  // Matched on width the factor would be 1000 / 1000 = 1, so 800 / 1600 = 0.5 also proves that
  // matchWidthOrHeight was read.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(list.sortingOrder, 4);
  ASSERT_FALSE(list.vertices.empty());
  // The panel's nine slices come first, in its own texture, at half alpha from the group.
  EXPECT_EQ(list.batches.front().texture, panel->sprite->texture);
  // Channels are stored as bytes: 0.5 · 255 = 127.5 rounds up to 128. The panel's own alpha is 1,
  // so the 128 in the last place comes from the group's 0.5.
  EXPECT_EQ(list.vertices.front().color, (glm::u8vec4{0, 128, 255, 128}));
  EXPECT_NEAR(list.vertices.front().position.x, 25.0f, 1e-3f) << "50 units in at half scale";
  // Title and the masked raw image follow; the text was fitted at 60 or less.
  EXPECT_LE(title->cachedFontSize(), 60);
  EXPECT_TRUE(list.batches.back().clip.has_value()) << "the photo clips itself";
}

TEST_F(UiPrefabCoreTest, ColoursFillsAndGroupAlphaAreAnimatable) {
  GameObject& object = GameObject::CreateUI("Animated");
  auto& image = object.AddComponent<Platform::Image>();
  auto& text = object.AddComponent<Platform::Text>();
  auto& group = object.AddComponent<Platform::CanvasGroup>();
  // ASSERT_NE returns from the lambda only. A property that is not found skips its own write, and
  // the remaining ones are still tried.
  auto set = [](const char* type, const char* property, Platform::Component& c, float v) {
    const Platform::AnimationSetter* setter = Platform::Animations::FindProperty(type, property);
    ASSERT_NE(setter, nullptr) << type << " " << property;
    (*setter)(c, v);
  };
  set("Image", "color.g", image, 0.25f);
  set("Image", "m_Color.a", image, 0.5f);
  set("Image", "fillAmount", image, 1.5f);
  set("Text", "color.r", text, 0.75f);
  set("CanvasGroup", "alpha", group, 0.125f);
  // Each setter writes one channel and leaves the others, so red and blue stay at 1. Both
  // spellings, "color" and "m_Color", reach the same field.
  EXPECT_EQ(image.color, (Platform::Color{1, 0.25f, 1, 0.5f}));
  EXPECT_FLOAT_EQ(image.fillAmount, 1.0f) << "clamped";
  EXPECT_FLOAT_EQ(text.color.r, 0.75f);
  EXPECT_FLOAT_EQ(group.alpha, 0.125f);
}
