// Cost of the engine's frame: an empty world, and a world of 1,000 objects with one updating
// component each. Run with: cmake --preset bench && cmake --build --preset bench &&
// build/bench/bench/kel-bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"

namespace {

class Spinner : public Platform::Component {
 protected:
  void Update() override { transform().localPosition.y += 0.001f; }
};

std::unique_ptr<Platform::Engine> MakeEngine() {
  Platform::EngineOptions options;
  options.dataDir = std::filesystem::temp_directory_path() / "kel-bench";
  options.echoLog = false;
  options.seed = 1;
  return std::make_unique<Platform::Engine>(options);
}

void BM_EmptyFrame(benchmark::State& state) {
  auto engine = MakeEngine();
  for (int i = 0; i < 120; ++i)
    engine->RunFrame();
  for (auto _ : state)
    engine->RunFrame();
}

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
  auto engine = MakeEngine();
  for (int64_t i = 0; i < state.range(0); ++i) {
    Platform::GameObject::Create("Spinner").AddComponent<Spinner>();
  }
  for (int i = 0; i < 120; ++i)
    engine->RunFrame();
  for (auto _ : state)
    engine->RunFrame();
  state.counters["objects"] = static_cast<double>(state.range(0));
}

}  // namespace

// Ten repetitions: the median is the figure to read.
BENCHMARK(BM_EmptyFrame)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithUpdatingObjects)
    ->Arg(1000)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
