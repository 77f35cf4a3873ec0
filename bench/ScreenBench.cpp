// Frame time of the game's screens as players see them: the loading cover, drawn by the GL
// renderer on the off-screen driver at 540×960 (glFinish every frame). Run with:
// build/bench/bench/kel-screen-bench [--gles]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "GlesFlag.h"
#include "app/Boot.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "services/ui/Popup_Loading.h"

namespace {

// --gles: an OpenGL ES 3.0 context instead of desktop GL 3.3.
bool g_gles = false;

void BM_LoadingCover540x960(benchmark::State& state) {
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = (std::filesystem::temp_directory_path() / "kel-screen-bench").string();
  boot.echoLog = false;
  boot.drawHeadless = true;
  boot.run.gles = g_gles;
  boot.watchStartUp = false;
  const std::unique_ptr<App::Session> session = App::Boot(boot).session;
  Platform::Engine& engine = session->engine();
  if (engine.renderer().name() != "gl") {
    state.SkipWithError("no GL renderer (no context of the kind asked for): nothing is drawn");
    return;
  }
  // Keep the cover up for the whole measurement.
  Loading::Show();
  for (int i = 0; i < 60; ++i)
    engine.RunFrame();
  if (Popup_Loading::instance() == nullptr)
    state.SkipWithError("the loading cover is not open");
  for (auto _ : state) {
    engine.RunFrame();
    engine.renderer().Finish();
  }
}

}  // namespace

BENCHMARK(BM_LoadingCover540x960)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_gles = KelBench::TakeGlesFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
