// The renderer on both kinds of context it supports, desktop GL 3.3 core and GL ES 3.0 (what a
// phone has), both made by Mesa behind SDL's offscreen driver. Each kind: the context is the one
// asked for and named in one log line, every shader compiles, and a frame with every kind of
// draw has the right pixels and raises no GL error. Then both kinds draw the same picture.
// A machine where a context cannot be made fails these tests with the reason.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"

namespace {

using Platform::Camera;
using Platform::Color;
using Platform::GameObject;
using Platform::GlApi;
using Platform::Material;
using Platform::Mesh;
using Platform::MeshRenderer;

constexpr int kWidth = 160;
constexpr int kHeight = 240;
const glm::u8vec4 kBackgroundBytes{51, 102, 153, 255};

std::string Describe(glm::u8vec4 c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

void ExpectColor(glm::u8vec4 got, glm::u8vec4 want, int tolerance, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance)
        << what << ": got " << Describe(got) << " want " << Describe(want);
  }
}

std::string ErrorName(GLenum error) {
  return error == GL_INVALID_ENUM        ? "GL_INVALID_ENUM"
         : error == GL_INVALID_VALUE     ? "GL_INVALID_VALUE"
         : error == GL_INVALID_OPERATION ? "GL_INVALID_OPERATION"
                                         : "GL error " + std::to_string(error);
}

/// Every GL error raised since the last call, oldest first (empty when none).
std::string GlErrors() {
  std::string errors;
  for (int i = 0; i < 16; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
      break;
    errors += (errors.empty() ? "" : ", ") + ErrorName(error);
  }
  return errors;
}

// Where the scene below puts each thing, as seen from its camera.
struct SceneSpots {
  glm::vec3 litBox{-1.5f, 0, -0.75f};
  glm::vec3 redTexel{1.5f - 0.5625f, 0, 0};
  glm::vec3 blueTexel{1.5f - 0.1875f, 0, 0};
  glm::vec3 repeatedRedTexel{1.5f + 0.1875f, 0, 0};
  glm::vec3 glass{-1.5f, -2.5f, 0};
  glm::vec3 line{3, 2.5f, 0};
  glm::vec3 particle{1.5f, -2.5f, 0};
  glm::vec3 fogged{0, -4.5f, 8};
  glm::ivec2 image{20, 225};
};

class GlContextTest : public KelTest::SceneFixture {
 protected:
  void TearDown() override {
    Close();
    Platform::Screen::Set(540, 960, 160.0f);
  }

  /// A window with a context of `api` and a renderer on it; false (with a failure) when either
  /// cannot be made.
  bool Open(GlApi api) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Platform::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    options.gl = api;
    std::string error;
    window_ = Platform::Window::Create(options, &error);
    EXPECT_NE(window_, nullptr) << "no " << ToString(api) << " GL window: " << error;
    if (!window_)
      return false;
    renderer_ = Platform::CreateGlRenderer(*window_, &error);
    EXPECT_NE(renderer_, nullptr) << "no renderer on the " << ToString(api)
                                  << " context: " << error;
    return renderer_ != nullptr;
  }

  void Close() {
    renderer_.reset();
    window_.reset();
  }

  Platform::PixelBuffer Frame() {
    renderer_->Render(world());
    window_->SwapBuffers();
    return renderer_->ReadPixels();
  }

  // Looks down +z from z = -10 at a lit box, a textured quad tiled twice, a half-transparent
  // pane, a line, a particle and a quad half in fog, with an overlay image in the top-left
  // corner: every program and every kind of draw the renderer has.
  Camera& BuildScene() {
    GameObject& eye = GameObject::Create("Camera");
    eye.transform().localPosition = {0, 0, -10};
    Camera& camera = eye.AddComponent<Camera>();
    camera.clearFlags = Platform::CameraClearFlags::SolidColor;
    camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};

    auto& sun = GameObject::Create("Sun").AddComponent<Platform::Light>();
    sun.color = {1, 1, 1, 1};
    sun.transform().setLocalEulerAngles({0, 60, 0});
    auto& settings = Platform::RenderSettings::Get();
    settings.ambientLight = {0.2f, 0.2f, 0.2f, 1};
    settings.fog = true;
    settings.fogColor = {1, 1, 0, 1};
    settings.fogStartDistance = 12;
    settings.fogEndDistance = 22;

    Place(Mesh::Procedural("box"), Material::Lit({1, 0, 0, 1}), {-1.5f, 0, 0});
    auto texture = std::make_shared<Platform::Texture2D>(2, 1);
    texture->filter = Platform::Texture2D::Filter::Point;
    texture->wrap = Platform::Texture2D::Wrap::Repeat;
    texture->SetPixel(0, 0, {255, 0, 0, 255});
    texture->SetPixel(1, 0, {0, 0, 255, 255});
    Material tiled = Material::Unlit({1, 1, 1, 1});
    tiled.texture = texture;
    tiled.textureScale = {2, 1};
    Place(Mesh::Quad({1.5f, 1.5f}), tiled, {1.5f, 0, 0});
    Material glass = Material::Unlit({1, 1, 1, 0.5f});
    glass.transparent = true;
    Place(Mesh::Procedural("quad"), glass, {-1.5f, -2.5f, 0});
    Place(Mesh::Procedural("quad"), Material::Unlit({0, 0, 1, 1}), {0, -4.5f, 8}, 1.5f);

    auto& line = GameObject::Create("Line").AddComponent<Platform::LineRenderer>();
    line.SetPositions({{-5, 2.5f, 0}, {5, 2.5f, 0}});
    line.startWidth = line.endWidth = 0.5f;
    line.startColor = line.endColor = {1, 1, 0, 1};

    GameObject& fx = GameObject::Create("Sparks");
    fx.transform().localPosition = {1.5f, -2.5f, 0};
    auto& sparks = fx.AddComponent<Platform::ParticleSystem>();
    sparks.playOnAwake = false;
    sparks.startSpeed = {0, 0};
    sparks.startSize = {1.5f, 1.5f};
    sparks.shapeRadius = 0;
    sparks.startColor = sparks.startColor2 = {0, 1, 1, 1};
    sparks.texture = Platform::Texture2D::Solid({255, 255, 255, 255});
    sparks.Emit(1);

    GameObject& canvas = GameObject::CreateUI("Canvas");
    canvas.AddComponent<Platform::Canvas>();
    GameObject& image = GameObject::CreateUI("Image", &canvas.transform());
    auto* rt = image.rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = {40, 30};
    rt->setAnchoredPosition({0, 210});
    image.AddComponent<Platform::Image>().color = {0, 1, 0, 1};
    return camera;
  }

  static glm::u8vec4 At(const Platform::PixelBuffer& frame, const Camera& camera, glm::vec3 p) {
    const glm::vec3 s = camera.WorldToScreenPoint(p);
    return frame.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  std::unique_ptr<Platform::Window> window_;
  std::unique_ptr<Platform::Renderer> renderer_;

 private:
  static void Place(std::shared_ptr<const Mesh> mesh, Material material, glm::vec3 position,
                    float scale = 1.0f) {
    GameObject& o = GameObject::Create("Shape");
    o.transform().localPosition = position;
    o.transform().localScale = glm::vec3(scale);
    o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  }
};

class GlContextKindTest : public GlContextTest, public ::testing::WithParamInterface<GlApi> {};

TEST_P(GlContextKindTest, TheContextIsTheKindAskedForNamedInOneLineAndEveryShaderCompiles) {
  KelTest::LogCapture log;
  // The renderer compiles and links every program it has before it is handed out.
  ASSERT_TRUE(Open(GetParam()));
  EXPECT_EQ(window_->glApi(), GetParam());
  const bool es = GetParam() == GlApi::Es;
  // Held to 3.0 though Mesa has more, so what a 3.0 phone lacks fails here too.
  EXPECT_EQ(window_->glVersion().starts_with("OpenGL ES 3.0"), es) << window_->glVersion();
  EXPECT_EQ(window_->glslVersion().find("ES") != std::string::npos, es) << window_->glslVersion();

  const auto lines = log.Lines();
  const auto named = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("GL_VERSION \"" + window_->glVersion() + "\"") != std::string::npos &&
           line.find("GL_RENDERER \"" + window_->glRenderer() + "\"") != std::string::npos &&
           line.find("GLSL \"" + window_->glslVersion() + "\"") != std::string::npos;
  });
  EXPECT_EQ(named, 1) << "one start-up line names the context";
  EXPECT_EQ(GlErrors(), "") << "while setting up";
}

TEST_P(GlContextKindTest, AFrameOfEveryKindOfDrawIsRightAndRaisesNoGlError) {
  ASSERT_TRUE(Open(GetParam()));
  const Camera& camera = BuildScene();
  const SceneSpots at;
  const Platform::PixelBuffer frame = Frame();
  EXPECT_EQ(GlErrors(), "") << "while drawing a frame";
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);

  // Ambient 0.2 plus cos 60 of the light: 0.7 of full red.
  ExpectColor(At(frame, camera, at.litBox), {178, 0, 0, 255}, 2, "lit box");
  ExpectColor(At(frame, camera, at.redTexel), {255, 0, 0, 255}, 0, "first texel");
  ExpectColor(At(frame, camera, at.blueTexel), {0, 0, 255, 255}, 0, "second texel");
  ExpectColor(At(frame, camera, at.repeatedRedTexel), {255, 0, 0, 255}, 0, "tiled again");
  ExpectColor(At(frame, camera, at.glass), {153, 178, 204, 255}, 2, "half-transparent pane");
  ExpectColor(At(frame, camera, at.line), {255, 255, 0, 255}, 0, "line");
  ExpectColor(At(frame, camera, at.particle), {0, 255, 255, 255}, 0, "particle");
  ExpectColor(frame.At(at.image.x, at.image.y), {0, 255, 0, 255}, 0, "overlay image");
  ExpectColor(frame.At(kWidth - 3, kHeight - 3), kBackgroundBytes, 0, "clear colour");
  // 18.55 from the eye, fog from 12 to 22: a third of the blue is left under the yellow.
  ExpectColor(At(frame, camera, at.fogged), {167, 167, 88, 255}, 6, "quad in the fog");

  // A capture draws the same frame into a larger target of its own.
  std::string error;
  const Platform::PixelBuffer big = renderer_->Capture(world(), 2, &error);
  EXPECT_EQ(GlErrors(), "") << "while capturing";
  ASSERT_EQ(big.width, 2 * kWidth) << error;
  ASSERT_EQ(big.height, 2 * kHeight);
  const glm::vec3 box = camera.WorldToScreenPoint(at.litBox);
  ExpectColor(big.At(static_cast<int>(2 * box.x), static_cast<int>(2 * box.y)), {178, 0, 0, 255}, 2,
              "lit box, captured twice as large");
  const glm::vec3 texel = camera.WorldToScreenPoint(at.blueTexel);
  ExpectColor(big.At(static_cast<int>(2 * texel.x), static_cast<int>(2 * texel.y)),
              {0, 0, 255, 255}, 0, "second texel, captured");
}

INSTANTIATE_TEST_SUITE_P(Contexts, GlContextKindTest, ::testing::Values(GlApi::Desktop, GlApi::Es),
                         [](const ::testing::TestParamInfo<GlApi>& info) {
                           return info.param == GlApi::Es ? std::string("Es")
                                                          : std::string("Desktop");
                         });

TEST_F(GlContextTest, DesktopAndEsDrawTheSamePicture) {
  BuildScene();
  ASSERT_TRUE(Open(GlApi::Desktop));
  const Platform::PixelBuffer desktop = Frame();
  Close();
  ASSERT_TRUE(Open(GlApi::Es));
  const Platform::PixelBuffer es = Frame();
  ASSERT_EQ(es.rgba.size(), desktop.rgba.size());
  ASSERT_FALSE(es.empty());

  // Shaders at full precision on both: at most a rounding step apart anywhere.
  int largest = 0;
  size_t apart = 0;
  for (size_t i = 0; i < es.rgba.size(); i += 4) {
    int pixel = 0;
    for (size_t c = 0; c < 4; ++c)
      pixel = std::max(pixel, std::abs(int(es.rgba[i + c]) - int(desktop.rgba[i + c])));
    largest = std::max(largest, pixel);
    apart += pixel > 1 ? 1 : 0;
  }
  EXPECT_LE(largest, 1) << apart << " pixels differ by more than 1";
  EXPECT_EQ(apart, 0u);
}

}  // namespace
