#include "SceneFixture.h"

#include <atomic>
#include <cmath>
#include <string>

#include <unistd.h>

namespace KelTest {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Platform::EngineOptions SceneFixture::DefaultOptions() const {
  Platform::EngineOptions options;
  options.headless = true;
  options.virtualClock = true;
  options.frameTime = 1.0 / 60.0;
  options.seed = 1;
  options.dataDir = data_.path();
  options.resourceRoots = {KEL_TEST_RESOURCES, KEL_RESOURCES};
  options.echoLog = false;
  return options;
}

SceneFixture::SceneFixture() {
  engine_ = std::make_unique<Platform::Engine>(DefaultOptions());
}

SceneFixture::~SceneFixture() {
  engine_.reset();
}

void SceneFixture::Restart(Platform::EngineOptions options) {
  engine_.reset();
  engine_ = std::make_unique<Platform::Engine>(std::move(options));
}

void SceneFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i)
    engine_->RunFrame();
}

void SceneFixture::StepSeconds(double seconds) {
  const double frame = engine_->options().frameTime;
  Step(static_cast<int>(std::ceil(seconds / frame - 1e-9)));
}

}  // namespace KelTest
