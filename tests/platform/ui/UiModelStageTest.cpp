// The model stage without a GPU: where its view puts the models' space on the screen, when it
// draws nothing, which objects under it it claims, and its prefab fields. The pixels it draws are
// checked in the GL renderer's tests.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "UiCoreFixture.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiCoreComponents.h"
#include "platform/ui/UiModelStage.h"

using KelTest::ExpectNear;
using Platform::Canvas;
using Platform::GameObject;
using Platform::MeshRenderer;
using Platform::RectTransform;
using Platform::UiModelStage;

namespace {

// The screen is 1000 × 800.
constexpr glm::ivec2 kScreen{1000, 800};

// Builds canvases with a model stage on them and compares the view the stage computes, the models
// it collects and its prefab fields with values worked out by hand. The view tests lay the canvas
// out first, then ask CurrentView for the 1000 × 800 screen, and OnScreen carries points of the
// stage's space through that view to pixels. The collecting test instead runs frames and compares
// the lists CollectModels fills with the renderers that were created.
class UiModelStageTest : public KelTest::UiCoreFixture {
 protected:
  /// A stage of `size` canvas units centred on the canvas, moved by `position`.
  UiModelStage& MakeStage(Canvas& canvas, glm::vec2 size, glm::vec2 position = {0, 0},
                          glm::vec2 pivot = {0.5f, 0.5f}) {
    // Both anchors sit at the canvas centre, so the size delta is the whole size and the position
    // counts from that centre.
    RectTransform& rt =
        Element(canvas.transform(), "Stage", {0.5f, 0.5f}, {0.5f, 0.5f}, pivot, size, position);
    return rt.gameObject().AddComponent<UiModelStage>();
  }

  // Returns the renderer rather than its object, because the collecting test compares renderer
  // addresses.
  static MeshRenderer& Model(Platform::Transform& parent, const std::string& name) {
    GameObject& o = GameObject::Create(name, &parent);
    return o.AddComponent<MeshRenderer>(Platform::Mesh::Procedural("box"),
                                        Platform::Material::Lit({1, 1, 1, 1}));
  }
};

/// A point of the stage's space to screen pixels through its view.
glm::vec2 OnScreen(const UiModelStage::View& view, glm::vec3 local) {
  // Clip space is divided by w, then −1..1 becomes 0..1 and is scaled to pixels. For example (0.2,
  // −0.125) becomes (0.6, 0.4375), which is pixel (600, 350).
  const glm::vec4 clip = view.viewProjection * glm::vec4(local, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return (ndc * 0.5f + 0.5f) * glm::vec2(kScreen);
}

}  // namespace

TEST_F(UiModelStageTest, TheViewCentresTheLookAtPointAndSpansTheFieldOfViewOverTheRectangle) {
  struct Case {
    const char* what;
    glm::vec2 size, position, pivot;
    // The first scales the stage's own transform, the second the panel between it and the canvas.
    float stageScale, panelScale;
    float fieldOfView, distance;
    glm::vec3 lookAt;
    glm::vec2 expectMin, expectMax;  // the rectangle on the screen
  };
  // The expected rectangles start from the screen centre (500, 400). The default stage has its
  // centre at (600, 350) and reaches 100 and 50 units each way, giving (500, 300) to (700, 400).
  // With the panel doubled, the offset of 50 also doubles, so the centre is (600, 400) and the
  // reach 200 by 100.
  const Case cases[] = {
      {"defaults",
       {200, 100},
       {100, -50},
       {0.5f, 0.5f},
       1,
       1,
       30,
       6,
       {0, 0, 0},
       {500, 300},
       {700, 400}},
      // The rectangle's centre, not its pivot, is where the view looks.
      {"corner pivot, raised look-at",
       {300, 300},
       {-200, -100},
       {0, 0},
       1,
       1,
       50,
       3,
       {0, 1, 0},
       {300, 300},
       {600, 600}},
      {"stage scaled down",
       {200, 100},
       {0, 0},
       {0.5f, 0.5f},
       0.5f,
       1,
       30,
       6,
       {0, 0, 0},
       {450, 375},
       {550, 425}},
      {"panel above scaled up",
       {200, 100},
       {50, 0},
       {0.5f, 0.5f},
       1,
       2,
       30,
       6,
       {0, 0, 0},
       {400, 300},
       {800, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas& canvas = MakeCanvas();
    // The panel stretches over the whole canvas with a centred pivot, so scaling it grows
    // everything below it about the screen centre.
    RectTransform& panel =
        Element(canvas.transform(), "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    panel.localScale = glm::vec3(c.panelScale);
    RectTransform& rt =
        Element(panel, "Stage", {0.5f, 0.5f}, {0.5f, 0.5f}, c.pivot, c.size, c.position);
    rt.localScale = glm::vec3(c.stageScale);
    auto& stage = rt.gameObject().AddComponent<UiModelStage>();
    stage.fieldOfView = c.fieldOfView;
    stage.distance = c.distance;
    stage.lookAt = c.lookAt;
    // The position has three different values and the scale is not 1, so a swapped axis or a lost
    // scale shows up in the matrix check at the end of the loop.
    GameObject& model = GameObject::Create("Ball", &rt);
    model.transform().localPosition = {1, 2, 3};
    model.transform().localScale = glm::vec3(2);
    canvas.UpdateLayout();

    const auto view = stage.CurrentView(kScreen);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->canvas, &canvas);
    ExpectNear(view->rect.min(), c.expectMin, "rectangle min");
    ExpectNear(view->rect.max(), c.expectMax, "rectangle max");
    const glm::vec2 centre = (c.expectMin + c.expectMax) * 0.5f;
    const float aspect = (c.expectMax.x - c.expectMin.x) / (c.expectMax.y - c.expectMin.y);
    // Half the height seen at the look-at point. For the defaults it is 6 · tan 15° ≈ 1.608 units,
    // and with an aspect of 200 / 100 = 2 the right edge is about 3.215 units from the centre.
    const float half = c.distance * std::tan(glm::radians(c.fieldOfView) * 0.5f);
    ExpectNear(OnScreen(*view, c.lookAt), centre, "look-at point", 0.05f);
    ExpectNear(OnScreen(*view, c.lookAt + glm::vec3(0, half, 0)), {centre.x, c.expectMax.y},
               "top of the field of view", 0.05f);
    ExpectNear(OnScreen(*view, c.lookAt + glm::vec3(half * aspect, 0, 0)),
               {c.expectMax.x, centre.y}, "right of the field of view", 0.05f);
    // Twice as far, twice as high for the same place: a perspective view.
    ExpectNear(OnScreen(*view, c.lookAt + glm::vec3(0, 2 * half, c.distance)),
               {centre.x, c.expectMax.y}, "farther point", 0.05f);
    // Models keep their own matrix in the stage's space, whatever scales sit above it.
    const glm::mat4 inStage = view->worldToStage * model.transform().localToWorldMatrix();
    // glm indexes a matrix by column first. Columns 0 to 2 must hold the scale of 2 on the
    // diagonal and zeros elsewhere, and column 3 the position (1, 2, 3) with a 1 below it.
    for (int col = 0; col < 4; ++col) {
      const glm::vec4 want = col == 3 ? glm::vec4(1, 2, 3, 1) : glm::vec4(0);
      for (int row = 0; row < 4; ++row) {
        const float expected = col == row && col < 3 ? 2.0f : want[row];
        EXPECT_NEAR(inStage[col][row], expected, 1e-4f) << "model matrix " << col << "," << row;
      }
    }
    // The scene lasts for the whole test, so each case removes its canvas and what hangs from it
    // before the next one builds its own.
    GameObject* root = &canvas.gameObject();
    Platform::DestroyImmediate(root);
  }
}

TEST_F(UiModelStageTest, ACameraCanvasOrANestedSortingCanvasIsTheOneTheModelsFollow) {
  GameObject& eye = GameObject::Create("Camera");
  eye.transform().localPosition = {0, 0, -10};
  auto& camera = eye.AddComponent<Platform::Camera>();
  Canvas& cameraCanvas = MakeCanvas("Camera canvas");
  cameraCanvas.renderMode = Platform::RenderMode::ScreenSpaceCamera;
  cameraCanvas.worldCamera = &camera;
  cameraCanvas.planeDistance = 5;
  // The centre lands at (600, 400), as on an overlay canvas, although this canvas is a plane 5
  // units in front of a camera.
  UiModelStage& onCamera = MakeStage(cameraCanvas, {200, 100}, {100, 0});

  Canvas& overlay = MakeCanvas("Overlay");
  RectTransform& popup =
      Element(overlay.transform(), "Popup", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  Canvas& nested = popup.gameObject().AddComponent<Canvas>();
  // The nested canvas sorts by itself, which is what makes it, and not the overlay above it, the
  // canvas the view has to name.
  nested.overrideSorting = true;
  RectTransform& rt = Element(popup, "Stage", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80});
  UiModelStage& onNested = rt.gameObject().AddComponent<UiModelStage>();
  // There are two separate root canvases here, so laying out just one would leave the other stage
  // without a current rectangle.
  Canvas::UpdateAllLayouts();

  const auto cameraView = onCamera.CurrentView(kScreen);
  ASSERT_TRUE(cameraView.has_value());
  EXPECT_EQ(cameraView->canvas, &cameraCanvas);
  ExpectNear(cameraView->rect.min(), {500, 350}, "camera canvas rectangle min", 0.05f);
  ExpectNear(cameraView->rect.max(), {700, 450}, "camera canvas rectangle max", 0.05f);
  ExpectNear(OnScreen(*cameraView, {0, 0, 0}), {600, 400}, "camera canvas centre", 0.05f);
  const auto nestedView = onNested.CurrentView(kScreen);
  ASSERT_TRUE(nestedView.has_value());
  EXPECT_EQ(nestedView->canvas, &nested);
}

TEST_F(UiModelStageTest, NothingIsDrawnWhenTheStageOrItsCanvasIsOffOrItHasNoPixels) {
  struct Case {
    const char* what;
    // Each change gets both objects and touches one thing, so a failing case points at a single
    // condition.
    std::function<void(Canvas&, UiModelStage&)> change;
  };
  const Case cases[] = {
      {"object inactive", [](Canvas&, UiModelStage& s) { s.gameObject().SetActive(false); }},
      {"stage disabled", [](Canvas&, UiModelStage& s) { s.setEnabled(false); }},
      {"canvas inactive", [](Canvas& c, UiModelStage&) { c.gameObject().SetActive(false); }},
      {"canvas disabled", [](Canvas& c, UiModelStage&) { c.setEnabled(false); }},
      {"world canvas",
       [](Canvas& c, UiModelStage&) { c.renderMode = Platform::RenderMode::WorldSpace; }},
      {"group at alpha 0",
       [](Canvas& c, UiModelStage&) {
         // The group is added to the canvas object, above the stage, so the alpha that counts here
         // is inherited.
         c.gameObject().AddComponent<Platform::CanvasGroup>().alpha = 0;
       }},
      {"scaled to 0", [](Canvas&, UiModelStage& s) { s.transform().localScale = glm::vec3(0); }},
      {"flattened",
       [](Canvas&, UiModelStage& s) {
         // With only z at 0 the rectangle keeps its full size on the screen, so a test of its area
         // would not catch this. The stage's matrix has no inverse, though, and so there is no way
         // from world space into the stage.
         s.transform().localScale = {1, 1, 0};
       }},
      {"off the screen",
       [](Canvas&, UiModelStage& s) {
         // The centre moves to x = 500 + 700 = 1200, so the left edge is at 1100, past the
         // screen's width of 1000.
         s.gameObject().rectTransform()->setAnchoredPosition({700, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas& canvas = MakeCanvas();
    UiModelStage& stage = MakeStage(canvas, {200, 100});
    canvas.UpdateLayout();
    // Without this check a stage that could not be drawn in the first place would pass every case
    // below.
    ASSERT_TRUE(stage.CurrentView(kScreen).has_value()) << "drawn before the change";
    c.change(canvas, stage);
    canvas.UpdateLayout();
    EXPECT_FALSE(stage.CurrentView(kScreen).has_value());
    GameObject* root = &canvas.gameObject();
    Platform::DestroyImmediate(root);
  }
}

TEST_F(UiModelStageTest,
       ItClaimsTheModelsOnActiveObjectsUnderItButNotANestedStagesOnesEvenADisabledOne) {
  Canvas& canvas = MakeCanvas();
  UiModelStage& stage = MakeStage(canvas, {200, 200});
  Platform::Transform& root = stage.transform();
  MeshRenderer& chest = Model(root, "Chest");
  MeshRenderer& lid = Model(chest.transform(), "Lid");
  MeshRenderer& off = Model(lid.transform(), "Off");
  // A disabled renderer is still claimed but is left out of the meshes to draw.
  off.setEnabled(false);
  MeshRenderer& hidden = Model(root, "Hidden");
  // An inactive object appears in neither list, unlike a disabled renderer on an active one.
  hidden.gameObject().SetActive(false);
  GameObject& fx = GameObject::Create("Sparkles", &lid.transform());
  // Lines and particles are claimed like meshes, but they do not go into the mesh list.
  auto& line = fx.AddComponent<Platform::LineRenderer>();
  auto& sparks = fx.AddComponent<Platform::ParticleSystem>();
  GameObject& inner = GameObject::CreateUI("Inner", &root);
  inner.AddComponent<UiModelStage>();
  Model(inner.transform(), "Inner ball");
  GameObject& idle = GameObject::CreateUI("Idle", &root);
  // A disabled nested stage still cuts off what is below it, so its ball does not fall to the
  // outer stage.
  idle.AddComponent<UiModelStage>().setEnabled(false);
  Model(idle.transform(), "Idle ball");
  Step(2);  // the headless engine runs frames with a stage present

  std::vector<MeshRenderer*> meshes;
  std::vector<const Platform::Component*> claimed;
  stage.CollectModels(meshes, claimed);
  // Comparing vectors also checks the order: a parent comes before its children, and nothing is
  // listed twice.
  EXPECT_EQ(meshes, (std::vector<MeshRenderer*>{&chest, &lid}));
  EXPECT_EQ(claimed, (std::vector<const Platform::Component*>{&chest, &lid, &off, &line, &sparks}));
}

TEST_F(UiModelStageTest, PrefabsSetItsFields) {
  // The names in the JSON can be turned into components only once they are registered.
  Platform::RegisterUiCoreComponents();
  const Platform::Json node = Platform::Json::parse(R"({
    "name": "Reward", "rect": {},
    "components": [{"component": "Canvas"}],
    "children": [{"name": "Stage", "rect": {"size": {"x": 300, "y": 300}},
                  "components": [{"component": "UiModelStage", "fieldOfView": 40,
                                  "distance": 4.5, "lookAt": {"x": 0, "y": 0.5, "z": 0}}]}]})");
  KelTest::LogCapture log;
  GameObject* screen = Platform::InstantiateNode(node, nullptr, "test");
  ASSERT_NE(screen, nullptr);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
  auto* stage = screen->transform().Find("Stage")->gameObject().GetComponent<UiModelStage>();
  ASSERT_NE(stage, nullptr);
  EXPECT_FLOAT_EQ(stage->fieldOfView, 40);
  EXPECT_FLOAT_EQ(stage->distance, 4.5f);
  EXPECT_EQ(stage->lookAt, glm::vec3(0, 0.5f, 0));
  // The defaults of 30 and 6 differ from the 40 and 4.5 in the JSON, so the checks above cannot
  // pass on fields that were ignored.
  const UiModelStage defaults;
  EXPECT_FLOAT_EQ(defaults.fieldOfView, 30);
  EXPECT_FLOAT_EQ(defaults.distance, 6);
}
