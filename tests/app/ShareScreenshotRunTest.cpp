// The game in a window (SDL's offscreen driver, not a headless run) shares a screenshot: the
// picture is twice the window's size and reaches the services' share. Set KEL_KEEP_CAPTURE to
// a file path to keep the picture for a look.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Environment.h"
#include "ScratchFolder.h"
#include "app/Boot.h"
#include "platform/device/Application.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "services/sharing/Utils.h"
#include "services/ui/Popup_Loading.h"

namespace {

namespace fs = std::filesystem;

/// The services stand-in's record of the shared files, as written into shared/.
std::vector<std::string> SharedRecords(const fs::path& data) {
  std::vector<std::string> records;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data / "shared", ec)) {
    if (entry.path().filename().string().ends_with("-file.txt")) {
      std::ifstream in(entry.path());
      records.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return records;
}

TEST(ShareScreenshotRun, AWindowedRunSharesAPictureTwiceTheWindowsSize) {
  KelTest::ScratchFolder data;
  KelTest::Environment env;
  env.Set("SDL_VIDEODRIVER", "offscreen");
  env.Set("DISPLAY", std::nullopt);  // nothing may reach a real desktop from a test
  env.Set("WAYLAND_DISPLAY", std::nullopt);
  App::BootOptions boot;
  boot.run.headless = false;
  boot.run.seed = 1;
  boot.run.dataDir = data.path().string();
  boot.run.width = 540;
  boot.run.height = 960;
  boot.echoLog = false;
  boot.watchStartUp = false;
  const App::BootResult booted = App::Boot(boot);
  ASSERT_NE(booted.session, nullptr) << booted.error;
  Platform::Engine& engine = booted.session->engine();
  ASSERT_EQ(engine.renderer().name(), "gl") << "no GL context on this machine";
  // Over the main menu, once the loading cover has gone.
  const auto menuBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  engine.RunFrame();
  while (Popup_Loading::instance() != nullptr && std::chrono::steady_clock::now() < menuBy)
    engine.RunFrame();
  for (int i = 0; i < 30; ++i)
    engine.RunFrame();

  Infrastructure::Utils::ShareScreenshot("hi");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (SharedRecords(data.path()).empty() && std::chrono::steady_clock::now() < until)
    engine.RunFrame();

  const fs::path picture = data.path() / "kel.png";
  const std::vector<std::string> records = SharedRecords(data.path());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "file: " + picture.string() + "\n\nhi");

  std::ifstream in(picture, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto shot = Platform::Texture2D::FromPng(bytes, picture.string());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 1080);
  EXPECT_EQ(shot->height(), 1920);
  if (const char* keep = std::getenv("KEL_KEEP_CAPTURE"))
    fs::copy_file(picture, keep, fs::copy_options::overwrite_existing);
}

}  // namespace
