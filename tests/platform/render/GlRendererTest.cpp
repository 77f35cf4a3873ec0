// The GL renderer on a real context: Mesa's software rasteriser behind SDL's offscreen driver,
// so it runs with no display. A machine where no context can be made fails these tests with the
// reason; they are not skipped.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "SceneFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiModelStage.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"

namespace {

using Platform::Camera;
using Platform::Color;
using Platform::GameObject;
using Platform::Material;
using Platform::Mesh;
using Platform::MeshRenderer;

constexpr int kWidth = 160;
constexpr int kHeight = 240;
// Exactly representable in bytes: 51, 102, 153.
constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1.0f};
const glm::u8vec4 kBackgroundBytes{51, 102, 153, 255};

class GlRendererTest : public KelTest::SceneFixture {
 protected:
  void SetUp() override { OpenWindow(); }
  void TearDown() override {
    renderer_.reset();
    window_.reset();
    Platform::Screen::Set(540, 960, 160.0f);
  }

  void OpenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Platform::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    std::string error;
    window_ = Platform::Window::Create(options, &error);
    ASSERT_NE(window_, nullptr) << "no GL window on this machine: " << error;
    renderer_ = Platform::CreateGlRenderer(*window_, &error);
    ASSERT_NE(renderer_, nullptr) << "no GL renderer on this machine: " << error;
  }

  // Looks down +z from z = -10.
  Camera& MakeCamera(float depth = 0.0f) {
    GameObject& o = GameObject::Create("Camera");
    o.transform().localPosition = {0, 0, -10};
    Camera& camera = o.AddComponent<Camera>();
    camera.clearFlags = Platform::CameraClearFlags::SolidColor;
    camera.backgroundColor = kBackground;
    camera.depth = depth;
    return camera;
  }

  MeshRenderer& Place(std::shared_ptr<const Mesh> mesh, Material material, glm::vec3 position,
                      float scale = 1.0f) {
    GameObject& o = GameObject::Create("Shape");
    o.transform().localPosition = position;
    o.transform().localScale = glm::vec3(scale);
    return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  }

  Platform::PixelBuffer Frame() {
    renderer_->Render(world());
    window_->SwapBuffers();
    return renderer_->ReadPixels();
  }

  static glm::u8vec4 At(const Platform::PixelBuffer& frame, const Camera& camera, glm::vec3 world) {
    const glm::vec3 s = camera.WorldToScreenPoint(world);
    return frame.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  std::unique_ptr<Platform::Window> window_;
  std::unique_ptr<Platform::Renderer> renderer_;
};

// An 80 × 80 stage at the centre of the 160 × 240 screen (x 40..120, y 80..160) holding a lit
// red box; its front face is lit to 0.7 of full red, as in the first test.
class GlStageTest : public GlRendererTest {
 protected:
  static constexpr glm::u8vec4 kLitRed{178, 0, 0, 255};

  void SetUp() override {
    GlRendererTest::SetUp();
    auto& sun = GameObject::Create("Sun").AddComponent<Platform::Light>();
    sun.color = {1, 1, 1, 1};
    sun.transform().setLocalEulerAngles({0, 60, 0});
    Platform::RenderSettings::Get().ambientLight = {0.2f, 0.2f, 0.2f, 1};
  }

  Platform::Canvas& MakeCanvas(int sortingOrder = 0) {
    GameObject& o = GameObject::CreateUI("Canvas");
    Platform::Canvas& canvas = o.AddComponent<Platform::Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
  }

  /// A coloured image on `canvas` from `min` to `max` in pixels.
  static void Paint(Platform::Canvas& canvas, glm::vec2 min, glm::vec2 max, Color colour) {
    GameObject& o = GameObject::CreateUI("Image", &canvas.transform());
    auto* rt = o.rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = max - min;
    rt->setAnchoredPosition(min);
    o.AddComponent<Platform::Image>().color = colour;
  }

  /// The box's size sets how much of the stage it fills: 2 covers its middle, 8 all of it.
  MeshRenderer& StageWithBox(Platform::Canvas& canvas, float boxSize) {
    GameObject& o = GameObject::CreateUI("Stage", &canvas.transform());
    o.rectTransform()->sizeDelta = {80, 80};
    stage_ = &o.AddComponent<Platform::UiModelStage>();
    GameObject& box = GameObject::Create("Box", &o.transform());
    box.transform().localScale = glm::vec3(boxSize);
    return box.AddComponent<MeshRenderer>(Mesh::Procedural("box"), Material::Lit({1, 0, 0, 1}));
  }

  Platform::UiModelStage* stage_ = nullptr;
};

class GlStageModeTest : public GlStageTest,
                        public ::testing::WithParamInterface<Platform::RenderMode> {
 protected:
  /// A canvas in the mode under test; a camera canvas faces `camera` at `planeDistance`.
  Platform::Canvas& ModeCanvas(Camera& camera, float planeDistance, int sortingOrder = 0) {
    Platform::Canvas& canvas = MakeCanvas(sortingOrder);
    if (GetParam() == Platform::RenderMode::ScreenSpaceCamera) {
      canvas.renderMode = GetParam();
      canvas.worldCamera = &camera;
      canvas.planeDistance = planeDistance;
    }
    return canvas;
  }
};

void ExpectColor(glm::u8vec4 got, glm::u8vec4 want, int tolerance, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance)
        << what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
        << int(got.a) << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
        << int(want.a);
  }
}

TEST_F(GlRendererTest, DrawsALitBoxAndAnUnlitQuadOverTheClearColour) {
  Camera& camera = MakeCamera();
  auto& sun = GameObject::Create("Sun").AddComponent<Platform::Light>();
  sun.color = {1, 1, 1, 1};
  // Turned 60 degrees from the view: the box's front face gets half the light.
  sun.transform().setLocalEulerAngles({0, 60, 0});
  Platform::RenderSettings::Get().ambientLight = {0.2f, 0.2f, 0.2f, 1};
  Place(Mesh::Procedural("box"), Material::Lit({1, 0, 0, 1}), {-1.5f, 0, 0}, 1.5f);
  Place(Mesh::Procedural("quad"), Material::Unlit({0, 1, 0, 1}), {1.5f, 0, 0}, 1.5f);

  const Platform::PixelBuffer frame = Frame();
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  ASSERT_EQ(frame.rgba.size(), size_t(kWidth * kHeight * 4));
  // Ambient 0.2 plus cos 60 of the light: 0.7 of full red. Seeing the back face from inside
  // (wrong winding or culling) would leave only the ambient part.
  ExpectColor(At(frame, camera, {-1.5f, 0, -0.75f}), {178, 0, 0, 255}, 2, "lit box");
  ExpectColor(At(frame, camera, {1.5f, 0, 0}), {0, 255, 0, 255}, 0, "unlit quad");
  ExpectColor(frame.At(2, 2), kBackgroundBytes, 0, "bottom-left corner");
  ExpectColor(frame.At(kWidth - 3, kHeight - 3), kBackgroundBytes, 0, "top-right corner");
  ExpectColor(At(frame, camera, {0, 2.5f, 0}), kBackgroundBytes, 0, "above the shapes");
  EXPECT_EQ(renderer_->stats().drawCalls, 2);
}

TEST_F(GlRendererTest, DepthBlendingAndFogComposeAsTheyShould) {
  Camera& camera = MakeCamera();
  // Far first, near second, and the other way round: the nearer one wins either way.
  Place(Mesh::Procedural("quad"), Material::Unlit({1, 0, 0, 1}), {-1.5f, 1.5f, 5});
  Place(Mesh::Procedural("quad"), Material::Unlit({0, 0, 1, 1}), {-1.5f, 1.5f, 0});
  Place(Mesh::Procedural("quad"), Material::Unlit({0, 0, 1, 1}), {1.5f, 1.5f, 0});
  Place(Mesh::Procedural("quad"), Material::Unlit({1, 0, 0, 1}), {1.5f, 1.5f, 5});
  // Half-transparent white over the background.
  Material glass = Material::Unlit({1, 1, 1, 0.5f});
  glass.transparent = true;
  Place(Mesh::Procedural("quad"), glass, {-1.5f, -1.5f, 0});
  // A transparent quad behind an opaque one stays hidden.
  Place(Mesh::Procedural("quad"), Material::Unlit({0, 1, 0, 1}), {1.5f, -1.5f, 0});
  Place(Mesh::Procedural("quad"), glass, {1.5f, -1.5f, 3});

  Platform::PixelBuffer frame = Frame();
  ExpectColor(At(frame, camera, {-1.5f, 1.5f, 0}), {0, 0, 255, 255}, 0, "near over far");
  ExpectColor(At(frame, camera, {1.5f, 1.5f, 0}), {0, 0, 255, 255}, 0, "near then far");
  ExpectColor(At(frame, camera, {-1.5f, -1.5f, 0}), {153, 178, 204, 255}, 2, "blended");
  ExpectColor(At(frame, camera, {1.5f, -1.5f, 0}), {0, 255, 0, 255}, 0, "glass behind");

  // Fog: everything past its end distance is the fog colour; the clear colour is not fogged.
  auto& settings = Platform::RenderSettings::Get();
  settings.fog = true;
  settings.fogColor = {1, 1, 0, 1};
  settings.fogStartDistance = 1;
  settings.fogEndDistance = 5;
  frame = Frame();
  ExpectColor(At(frame, camera, {-1.5f, 1.5f, 0}), {255, 255, 0, 255}, 0, "fogged");
  ExpectColor(frame.At(2, 2), kBackgroundBytes, 0, "background");
  settings.fogStartDistance = 100;
  settings.fogEndDistance = 200;
  frame = Frame();
  ExpectColor(At(frame, camera, {-1.5f, 1.5f, 0}), {0, 0, 255, 255}, 0, "before the fog");
}

// Copies of one mesh go out as one instanced call, each with its own place, size and colour;
// another mesh is another call.
TEST_F(GlRendererTest, CopiesOfAMeshDrawInOneCallEachWithItsOwnPlaceSizeAndColour) {
  Camera& camera = MakeCamera();
  struct Copy {
    glm::vec3 at;
    float scale;
    glm::u8vec4 color;
  };
  const Copy copies[] = {
      {{-2, 2, 0}, 0.8f, {255, 0, 0, 255}},   {{0, 2, 3}, 1.2f, {0, 255, 0, 255}},
      {{2, 2, 0}, 0.6f, {0, 0, 255, 255}},    {{-2, -2, 5}, 1.0f, {255, 255, 0, 255}},
      {{2, -2, 0}, 0.9f, {255, 0, 255, 255}},
  };
  for (const Copy& c : copies) {
    const Color color{c.color.r / 255.0f, c.color.g / 255.0f, c.color.b / 255.0f, 1.0f};
    Place(Mesh::Procedural("quad"), Material::Unlit(color), c.at, c.scale);
  }
  Place(Mesh::Procedural("box"), Material::Unlit({0, 1, 1, 1}), {0, -2, 0}, 0.8f);

  const Platform::PixelBuffer frame = Frame();
  for (const Copy& c : copies) {
    ExpectColor(At(frame, camera, c.at), c.color, 0, "copy's centre");
    // Just past its own half size the background shows: each copy keeps its own scale.
    ExpectColor(At(frame, camera, c.at + glm::vec3(c.scale * 0.5f + 0.15f, 0, 0)), kBackgroundBytes,
                0, "past the copy's edge");
  }
  ExpectColor(At(frame, camera, {0, -2, -0.4f}), {0, 255, 255, 255}, 0, "box");
  EXPECT_EQ(renderer_->stats().drawCalls, 2);
  EXPECT_EQ(renderer_->stats().triangles, 5 * 2 + 12);
}

TEST_F(GlRendererTest, CamerasDrawByDepthIntoTheirRects) {
  // Made in the reverse of their depth order, which is the order they must draw in.
  Camera& overlay = MakeCamera(2);
  overlay.clearFlags = Platform::CameraClearFlags::Depth;
  overlay.cullingMask = 1 << 5;
  Camera& right = MakeCamera(1);
  right.rect = {0.5f, 0, 0.5f, 1};
  right.backgroundColor = {1, 1, 1, 1};
  Camera& full = MakeCamera(0);
  full.cullingMask = right.cullingMask = ~(1 << 5);
  GameObject& marker =
      Place(Mesh::Procedural("quad"), Material::Unlit({1, 0, 1, 1}), {0, 0, 0}).gameObject();
  marker.setLayer(5);
  const Platform::PixelBuffer frame = Frame();
  ExpectColor(frame.At(10, 10), kBackgroundBytes, 0, "left half");
  ExpectColor(frame.At(kWidth - 10, 10), {255, 255, 255, 255}, 0, "right half");
  // Only the last camera sees layer 5, and its depth-only clear keeps what is underneath.
  ExpectColor(frame.At(kWidth / 2, kHeight / 2), {255, 0, 255, 255}, 0, "layer 5 marker");
  EXPECT_EQ(renderer_->stats().cameras, 3);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

TEST_F(GlRendererTest, LinesAndParticlesFaceTheCamera) {
  Camera& camera = MakeCamera();
  auto& line = GameObject::Create("Line").AddComponent<Platform::LineRenderer>();
  line.SetPositions({{-5, 2, 0}, {5, 2, 0}});
  line.startWidth = line.endWidth = 0.5f;
  line.startColor = line.endColor = {1, 1, 0, 1};

  GameObject& fx = GameObject::Create("Sparks");
  fx.transform().localPosition = {0, -2, 0};
  auto& sparks = fx.AddComponent<Platform::ParticleSystem>();
  sparks.playOnAwake = false;
  sparks.startSpeed = {0, 0};
  sparks.startSize = {1.5f, 1.5f};
  sparks.shapeRadius = 0;
  sparks.startColor = sparks.startColor2 = {0, 1, 1, 1};
  sparks.texture = Platform::Texture2D::Solid({255, 255, 255, 255});
  sparks.Emit(1);

  const Platform::PixelBuffer frame = Frame();
  ExpectColor(At(frame, camera, {3, 2, 0}), {255, 255, 0, 255}, 0, "line");
  ExpectColor(At(frame, camera, {3, 2.6f, 0}), kBackgroundBytes, 0, "beside the line");
  ExpectColor(At(frame, camera, {0, -2, 0}), {0, 255, 255, 255}, 0, "particle");
  ExpectColor(At(frame, camera, {0, -3, 0}), kBackgroundBytes, 0, "beside the particle");
}

TEST_F(GlRendererTest, TexturesAndMeshesReuploadWhenTheyChange) {
  Camera& camera = MakeCamera();
  auto texture = std::make_shared<Platform::Texture2D>(2, 1);
  texture->filter = Platform::Texture2D::Filter::Point;
  texture->SetPixel(0, 0, {255, 0, 0, 255});
  texture->SetPixel(1, 0, {0, 0, 255, 255});
  Material textured = Material::Unlit({1, 1, 1, 1});
  textured.texture = texture;
  auto mesh = Mesh::Quad({3, 3});
  Place(mesh, textured, {0, 0, 0});

  Platform::PixelBuffer frame = Frame();
  ExpectColor(At(frame, camera, {-0.75f, 0, 0}), {255, 0, 0, 255}, 0, "left texel");
  ExpectColor(At(frame, camera, {0.75f, 0, 0}), {0, 0, 255, 255}, 0, "right texel");

  texture->SetPixel(0, 0, {0, 255, 0, 255});
  // Moved to the left by rewriting the vertices.
  std::vector<glm::vec3> moved = mesh->positions();
  for (auto& p : moved)
    p.x -= 3.0f;
  mesh->SetPositions(moved);
  frame = Frame();
  ExpectColor(At(frame, camera, {-3.75f, 0, 0}), {0, 255, 0, 255}, 0, "new texel, new place");
  ExpectColor(At(frame, camera, {0.75f, 0, 0}), kBackgroundBytes, 0, "old place");
}

TEST_F(GlRendererTest, GpuCopiesOutliveTheirContextAndARendererAfterItRemakesThem) {
  auto mesh = Mesh::Box();
  auto texture = Platform::Texture2D::Solid({200, 100, 50, 255});
  Material material = Material::Unlit({1, 1, 1, 1});
  material.texture = texture;
  Camera& camera = MakeCamera();
  Place(mesh, material, {0, 0, 0}, 2.0f);
  ExpectColor(At(Frame(), camera, {0, 0, 0}), {200, 100, 50, 255}, 0, "first context");
  ASSERT_NE(mesh->gpu, nullptr);
  ASSERT_NE(texture->gpu, nullptr);

  // The window (and its context) goes first here, against the advice: nothing may touch it.
  window_.reset();
  renderer_.reset();
  OpenWindow();
  // The slots still hold the old copies; the new renderer must not use them.
  ExpectColor(At(Frame(), camera, {0, 0, 0}), {200, 100, 50, 255}, 0, "second context");

  renderer_.reset();
  window_.reset();
  // Freed after their renderer and context are gone.
  mesh->gpu.reset();
  texture->gpu.reset();
}

TEST_F(GlRendererTest, OverlayCanvasesDrawOverTheScene) {
  MakeCamera();
  Place(Mesh::Procedural("quad"), Material::Unlit({1, 0, 0, 1}), {0, 0, 0}, 20.0f);
  GameObject& canvasObject = GameObject::CreateUI("Canvas");
  canvasObject.AddComponent<Platform::Canvas>();
  GameObject& imageObject = GameObject::CreateUI("Image", &canvasObject.transform());
  auto* rect = imageObject.rectTransform();
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0, 0};
  rect->sizeDelta = {40, 30};
  rect->setAnchoredPosition({20, 10});
  imageObject.AddComponent<Platform::Image>().color = {0, 0, 1, 1};

  const Platform::PixelBuffer frame = Frame();
  ExpectColor(frame.At(40, 25), {0, 0, 255, 255}, 0, "image");
  ExpectColor(frame.At(65, 25), {255, 0, 0, 255}, 0, "scene beside the image");
  ExpectColor(frame.At(40, 45), {255, 0, 0, 255}, 0, "scene above the image");
}

TEST_F(GlRendererTest, ScreenshotsAreTheFrameTopRowFirstAndTheSameEveryTime) {
  Camera& camera = MakeCamera();
  Place(Mesh::Procedural("sphere"), Material::Lit({1, 0.5f, 0, 1}), {0, 1, 0}, 2.0f);
  GameObject::Create("Sun").AddComponent<Platform::Light>().transform().setLocalEulerAngles(
      {30, 20, 0});
  const KelTest::TempDir dir;
  const auto first = dir.path() / "first.png";
  const auto second = dir.path() / "second.png";

  const Platform::PixelBuffer frame = Frame();
  ASSERT_TRUE(renderer_->SaveScreenshot(first));
  Frame();
  ASSERT_TRUE(renderer_->SaveScreenshot(second));
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(first), bytes(second));

  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(0);
  stbi_uc* png = stbi_load(first.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // The PNG's first row is the top of the frame.
  const glm::vec3 ball = camera.WorldToScreenPoint({0, 1, 0});
  const int bx = static_cast<int>(ball.x), by = static_cast<int>(ball.y);
  const stbi_uc* p = png + ((kHeight - 1 - by) * kWidth + bx) * 4;
  ExpectColor({p[0], p[1], p[2], p[3]}, frame.At(bx, by), 0, "ball in the PNG");
  EXPECT_NE(frame.At(bx, by), kBackgroundBytes);
  const stbi_uc* low = png + ((kHeight - 1 - 2) * kWidth + 2) * 4;
  ExpectColor({low[0], low[1], low[2], low[3]}, frame.At(2, 2), 0, "bottom corner in the PNG");
  stbi_image_free(png);

  EXPECT_FALSE(renderer_->SaveScreenshot(dir.path() / "missing" / "shot.png"));
  Platform::NullRenderer null;
  null.Render(world());
  EXPECT_TRUE(null.ReadPixels().empty());
  EXPECT_FALSE(null.SaveScreenshot(dir.path() / "null.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "null.png"));
}

TEST_P(GlStageModeTest, AStageDrawsItsModelLitInsideItsRectangleAndTheWorldLeavesItOut) {
  // The world camera looks past the stage: a box it drew would show left of the screen's centre.
  Camera& camera = MakeCamera();
  camera.transform().localPosition = {83, 120, -10};
  MeshRenderer& box = StageWithBox(ModeCanvas(camera, 5), 2);

  Platform::PixelBuffer frame = Frame();
  ExpectColor(frame.At(80, 120), kLitRed, 2, "box in the middle of the stage");
  ExpectColor(frame.At(44, 84), kBackgroundBytes, 0, "stage corner, beside the box");
  ExpectColor(frame.At(80, 200), kBackgroundBytes, 0, "above the stage");
  if (GetParam() == Platform::RenderMode::ScreenSpaceOverlay) {
    const glm::vec3 stray = camera.WorldToScreenPoint(box.transform().position());
    ASSERT_LT(stray.x, 38.0f) << "the world's view of the box lies outside the stage";
    ExpectColor(At(frame, camera, box.transform().position()), kBackgroundBytes, 0,
                "where the world camera would draw it");
  }

  // Too big for the stage: cut at its edges.
  box.transform().localScale = glm::vec3(8);
  frame = Frame();
  ExpectColor(frame.At(41, 81), kLitRed, 2, "just inside the bottom-left corner");
  ExpectColor(frame.At(118, 158), kLitRed, 2, "just inside the top-right corner");
  for (const glm::ivec2 p :
       {glm::ivec2(38, 120), glm::ivec2(122, 120), glm::ivec2(80, 78), glm::ivec2(80, 162)})
    ExpectColor(frame.At(p.x, p.y), kBackgroundBytes, 0, "just outside the stage");
}

TEST_P(GlStageModeTest, ModelsDrawOverTheirOwnCanvasAndTheWorldButUnderLaterCanvases) {
  // A world quad right in front of the camera over the right half of the screen: its depth
  // must not hide the model (the stage clears depth), yet the canvas image covers its colour.
  Camera& camera = MakeCamera();
  Place(Mesh::Procedural("quad"), Material::Unlit({1, 1, 0, 1}), {0.5f, 0, -9});
  // Made first, drawn last: the popup's left half covers the stage. On a camera it lies
  // behind the stage's canvas, so only the order of drawing puts it on top.
  Platform::Canvas& popup = ModeCanvas(camera, 5, 1);
  Paint(popup, {0, 0}, {80, 240}, {0, 1, 0, 1});
  Platform::Canvas& screen = ModeCanvas(camera, 0.5f);
  Paint(screen, {0, 0}, {160, 240}, {0, 0, 1, 1});
  StageWithBox(screen, 8);

  const Platform::PixelBuffer frame = Frame();
  ExpectColor(frame.At(100, 120), kLitRed, 2, "model over its canvas's image and the world");
  ExpectColor(frame.At(60, 120), {0, 255, 0, 255}, 0, "later canvas over the model");
  ExpectColor(frame.At(140, 20), {0, 0, 255, 255}, 0, "own canvas outside the stage");
}

INSTANTIATE_TEST_SUITE_P(Canvases, GlStageModeTest,
                         ::testing::Values(Platform::RenderMode::ScreenSpaceOverlay,
                                           Platform::RenderMode::ScreenSpaceCamera),
                         [](const ::testing::TestParamInfo<Platform::RenderMode>& info) {
                           return info.param == Platform::RenderMode::ScreenSpaceOverlay
                                      ? std::string("Overlay")
                                      : std::string("Camera");
                         });

TEST_F(GlStageTest, AnInactiveDisabledOrFlatStageDrawsNothing) {
  struct Case {
    const char* what;
    std::function<void(bool off)> turn;
  };
  MakeCamera().transform().localPosition = {83, 120, -10};
  Platform::Canvas& canvas = MakeCanvas();
  StageWithBox(canvas, 8);
  Platform::UiModelStage& stage = *stage_;
  const Case cases[] = {
      {"stage inactive", [&](bool off) { stage.gameObject().SetActive(!off); }},
      {"stage disabled", [&](bool off) { stage.setEnabled(!off); }},
      {"scaled to 0", [&](bool off) { stage.transform().localScale = glm::vec3(off ? 0 : 1); }},
      {"canvas inactive", [&](bool off) { canvas.gameObject().SetActive(!off); }},
      {"group at alpha 0",
       [&](bool off) {
         if (off)
           canvas.gameObject().AddComponent<Platform::CanvasGroup>().alpha = 0;
         else
           Platform::DestroyImmediate(canvas.gameObject().GetComponent<Platform::CanvasGroup>());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectColor(Frame().At(80, 120), kLitRed, 2, "before");
    c.turn(true);
    ExpectColor(Frame().At(80, 120), kBackgroundBytes, 0, "while off");
    c.turn(false);
  }
  ExpectColor(Frame().At(80, 120), kLitRed, 2, "back on");
}

}  // namespace
