// Captures through the engine: the world drawn again at twice the screen's size with the
// interface scaled along, written in the background to a file that is complete whenever it is
// there; a run that draws nothing says why at once.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/window/Screen.h"

namespace {

namespace fs = std::filesystem;
using Platform::CaptureStatus;
using Platform::GameObject;

constexpr int kWidth = 120;
constexpr int kHeight = 200;

std::shared_ptr<Platform::Texture2D> ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return Platform::Texture2D::FromPng(bytes, file.string());
}

void WaitFor(const CaptureStatus& status) {
  for (int i = 0; i < 2000 && !status.finished(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class ScreenCaptureTest : public KelTest::SceneFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Platform::EngineOptions options = DefaultOptions();
    options.render = true;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    Restart(options);
    ASSERT_EQ(engine().renderer().name(), "gl") << "no GL context on this machine";

    GameObject& camera = GameObject::Create("Camera");
    camera.transform().localPosition = {0, 0, -10};
    auto& c = camera.AddComponent<Platform::Camera>();
    c.clearFlags = Platform::CameraClearFlags::SolidColor;
    c.backgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};

    // A 40 x 40 square of a canvas that follows the screen's size, at its centre.
    GameObject& canvas = GameObject::CreateUI("Canvas");
    canvas.AddComponent<Platform::Canvas>();
    auto& scaler = canvas.AddComponent<Platform::CanvasScaler>();
    scaler.uiScaleMode = Platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {kWidth, kHeight};
    GameObject& square = GameObject::CreateUI("Square", &canvas.transform());
    square.rectTransform()->sizeDelta = {40, 40};
    square.AddComponent<Platform::Image>().color = {1, 0, 0, 1};
    Step(2);
  }
  void TearDown() override { Platform::Screen::Set(540, 960, 160.0f); }

  static bool Red(glm::u8vec4 p) { return p.r > 240 && p.g < 10 && p.b < 10; }
};

TEST_F(ScreenCaptureTest, TwiceTheSizeWithTheInterfaceScaledAlong) {
  const Platform::PixelBuffer before = engine().renderer().ReadPixels();
  const fs::path file = dataDir() / "kel.png";
  const auto status = engine().CaptureScreenshot(file, 2);
  ASSERT_NE(status, nullptr);
  WaitFor(*status);
  ASSERT_EQ(status->state(), CaptureStatus::State::Written) << status->error();

  const auto shot = ReadPng(file);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 2 * kWidth);
  EXPECT_EQ(shot->height(), 2 * kHeight);
  // The square is 80 pixels wide now: red 35 pixels from the centre, background at 45.
  const int cx = kWidth, cy = kHeight;
  EXPECT_TRUE(Red(shot->GetPixel(cx, cy)));
  EXPECT_TRUE(Red(shot->GetPixel(cx + 35, cy + 35)));
  EXPECT_TRUE(Red(shot->GetPixel(cx - 35, cy - 35)));
  EXPECT_EQ(shot->GetPixel(cx + 45, cy), (glm::u8vec4{51, 102, 153, 255}));
  EXPECT_EQ(shot->GetPixel(0, 0), (glm::u8vec4{51, 102, 153, 255}));

  // The screen, its layout and the frame on screen are as they were.
  EXPECT_EQ(Platform::Screen::width(), kWidth);
  EXPECT_EQ(Platform::Screen::height(), kHeight);
  EXPECT_EQ(engine().renderer().ReadPixels().rgba, before.rgba);
  Step();
  EXPECT_EQ(engine().renderer().ReadPixels().rgba, before.rgba);
}

// The picture is written under a temporary name and renamed: a file at the path is always
// whole, an older picture there is replaced, and nothing temporary stays behind.
TEST_F(ScreenCaptureTest, TheFileAtThePathIsAlwaysAWholePicture) {
  const fs::path file = dataDir() / "kel.png";
  std::ofstream(file) << "an older picture";
  const auto status = engine().CaptureScreenshot(file, 2);
  // A PNG ends with its IEND chunk; one that starts as a PNG and lacks it is half-written.
  bool sawPartial = false;
  while (!status->finished()) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.rfind("\x89PNG", 0) == 0 &&
        (bytes.size() < 12 || bytes.compare(bytes.size() - 8, 4, "IEND") != 0))
      sawPartial = true;
    std::this_thread::yield();
  }
  ASSERT_EQ(status->state(), CaptureStatus::State::Written) << status->error();
  EXPECT_FALSE(sawPartial) << "a half-written picture was visible at the path";
  ASSERT_NE(ReadPng(file), nullptr);
  for (const auto& entry : fs::directory_iterator(dataDir()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ScreenCaptureTest, AFileThatCannotBeWrittenFailsWithItsReason) {
  const auto status = engine().CaptureScreenshot(dataDir() / "missing" / "folder" / "x.png", 2);
  WaitFor(*status);
  EXPECT_EQ(status->state(), CaptureStatus::State::Failed);
  EXPECT_FALSE(status->error().empty());
}

class HeadlessCaptureTest : public KelTest::SceneFixture {};

TEST_F(HeadlessCaptureTest, ARunThatDrawsNothingFailsAtOnceWithTheReason) {
  const fs::path file = dataDir() / "kel.png";
  const auto status = engine().CaptureScreenshot(file, 2);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->state(), CaptureStatus::State::Failed);
  EXPECT_NE(status->error().find("nothing is drawn"), std::string::npos) << status->error();
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
