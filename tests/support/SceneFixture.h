// A headless engine on a virtual clock (1/60 s frames, seed 1), a fresh data folder and the
// test resources, so a scene test is a few lines: build objects, Step(), assert.
#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "platform/engine/Engine.h"
#include "platform/scene/World.h"

namespace KelTest {

using TempDir = ScratchFolder;

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture();
  ~SceneFixture() override;

  Platform::Engine& engine() { return *engine_; }
  Platform::World& world() { return engine_->world(); }
  void Step(int frames = 1);
  /// Runs frames until `seconds` of virtual time have passed.
  void StepSeconds(double seconds);
  const std::filesystem::path& dataDir() const { return data_.path(); }

  /// Rebuilds the engine with other options (data folder and resources stay).
  void Restart(Platform::EngineOptions options);
  Platform::EngineOptions DefaultOptions() const;

 private:
  ScratchFolder data_;
  std::unique_ptr<Platform::Engine> engine_;
};

}  // namespace KelTest
