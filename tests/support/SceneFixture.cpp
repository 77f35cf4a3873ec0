/*
 * Owns the engine behind scene tests and advances it by whole frames, so time moves only when a
 * test steps it.
 */
#include "SceneFixture.h"

#include <atomic>
#include <cmath>
#include <string>

#include <unistd.h>

namespace KelTest {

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
  // The old engine is destroyed before the new one is built, so the two never exist together.
  engine_.reset();
  engine_ = std::make_unique<Platform::Engine>(std::move(options));
}

void SceneFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i)
    engine_->RunFrame();
}

void SceneFixture::StepSeconds(double seconds) {
  const double frame = engine_->options().frameTime;
  // Rounds up to whole frames: 0.51 s is 30.6 frames and runs 31. Subtracting 1e-9 keeps a
  // quotient a hair above 18 from costing a 19th frame.
  Step(static_cast<int>(std::ceil(seconds / frame - 1e-9)));
}

}  // namespace KelTest
