/*
 * Carries out one screenshot share as a coroutine begun in Start: it waits for the frame's end,
 * asks the engine for a capture, polls that capture's status, then passes the file to ShareFile or
 * logs why there is none. Success and failure both end by destroying the object, so each share
 * needs a new one.
 */
#include "services/sharing/ShareScreenshoter.h"

#include <filesystem>
#include <memory>

#include "framework/core/Core.h"
#include "platform/device/Application.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/ScreenCapture.h"
#include "platform/scene/GameObject.h"

namespace Infrastructure {
namespace {

// Real seconds between two looks at the capture's status.
constexpr float kPollSeconds = 0.1f;

}  // namespace

std::string Utils::ShareScreenshoter::ScreenshotPath() {
  const std::string fileName = Corvix::Core::GameName() + ".png";
  return (std::filesystem::path(Platform::Application::persistentDataPath()) / fileName).string();
}

void Utils::ShareScreenshoter::Start() {
  StartCoroutine(CaptureAndShare());
}

Platform::Task<> Utils::ShareScreenshoter::CaptureAndShare() {
  const std::string path = ScreenshotPath();
  Platform::Log::Info("[Utils] Capturing screenshot into " + path);
  co_await Platform::WaitForEndOfFrame();

  Platform::Engine* engine = Platform::Engine::Current();
  std::shared_ptr<const Platform::CaptureStatus> capture =
      engine != nullptr ? engine->CaptureScreenshot(path, kScreenshotSuperSize) : nullptr;
  // Only this capture's status tells its picture from one an earlier capture left at the same
  // path; the file appears under its name only once complete.
  while (capture && !capture->finished())
    co_await Platform::WaitForSecondsRealtime(kPollSeconds);

  // The order of the tests matters: the null test protects the calls on `capture`, and the file is
  // looked for only after a capture that did not fail. With `ec`, an error during the lookup
  // counts as a missing file and does not throw.
  std::error_code ec;
  if (!capture) {
    Platform::Log::Warning("[Utils] No screenshot to share: no engine runs");
  } else if (capture->state() == Platform::CaptureStatus::State::Failed) {
    Platform::Log::Warning("[Utils] No screenshot to share: " + capture->error());
  } else if (!std::filesystem::is_regular_file(path, ec)) {
    Platform::Log::Warning("[Utils] No screenshot to share: " + path + " is gone");
  } else {
    ShareFile(path, description);
  }
  Platform::Destroy(&gameObject());
}

}  // namespace Infrastructure
