// Cost of drawing a frame with the GL renderer on Mesa's software rasteriser, through SDL's
// offscreen driver (no display needed): a 540x960 portrait frame of 100 lit low-poly shapes
// with fog, against a frame that only clears. Each frame ends with glFinish so the figure is
// the whole frame, not just the time to queue it. Run with (--gles: on an ES 3.0 context):
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/kel-render-bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GlesFlag.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/window/Window.h"

namespace {

// --gles: an OpenGL ES 3.0 context instead of desktop GL 3.3.
bool g_gles = false;

struct Stage {
  std::unique_ptr<Platform::Engine> engine;
  std::unique_ptr<Platform::Window> window;
  std::unique_ptr<Platform::Renderer> renderer;
  std::string error;

  Stage() {
    Platform::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "kel-render-bench";
    options.echoLog = false;
    options.seed = 1;
    engine = std::make_unique<Platform::Engine>(options);
    Platform::WindowOptions w;
    w.width = 540;
    w.height = 960;
    w.hidden = true;
    w.vsync = false;
    w.videoDriver = "offscreen";
    w.gl = g_gles ? Platform::GlApi::Es : Platform::GlApi::Desktop;
    window = Platform::Window::Create(w, &error);
    if (window)
      renderer = Platform::CreateGlRenderer(*window, &error);

    auto& camera = Platform::GameObject::Create("Camera").AddComponent<Platform::Camera>();
    camera.transform().localPosition = {0, 7, -16};
    camera.transform().LookAt({0, 0, 8});
    camera.farClipPlane = 200;
    Platform::GameObject::Create("Sun")
        .AddComponent<Platform::Light>()
        .transform()
        .setLocalEulerAngles({50, -30, 0});
    auto& settings = Platform::RenderSettings::Get();
    settings.fog = true;
    settings.fogStartDistance = 10;
    settings.fogEndDistance = 60;
  }
  ~Stage() {
    // The renderer goes before its context, the engine after both.
    renderer.reset();
    window.reset();
  }

  void AddShapes(int count) {
    static const char* kShapes[] = {"box", "sphere:12", "cylinder:12", "capsule:12x4",
                                    "torus:16x8"};
    for (int i = 0; i < count; ++i) {
      auto& o = Platform::GameObject::Create("Shape");
      o.transform().localPosition = {static_cast<float>(i % 10) * 1.6f - 7.2f, 0.0f,
                                     static_cast<float>(i / 10) * 1.8f};
      o.transform().setLocalEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
      o.transform().localScale = glm::vec3(0.7f);
      const float hue = static_cast<float>(i) / static_cast<float>(count);
      o.AddComponent<Platform::MeshRenderer>(
          Platform::Mesh::Procedural(kShapes[i % 5]),
          Platform::Material::Lit({0.3f + 0.7f * hue, 0.8f - 0.5f * hue, 0.4f, 1.0f}));
    }
  }

  bool Frame() {
    renderer->Render(engine->world());
    renderer->Finish();
    window->SwapBuffers();
    return true;
  }
};

void Run(benchmark::State& state, int shapes) {
  Stage stage;
  if (!stage.renderer) {
    state.SkipWithError(("no GL renderer: " + stage.error).c_str());
    return;
  }
  stage.AddShapes(shapes);
  for (int i = 0; i < 10; ++i)
    stage.Frame();  // uploads and warm-up
  for (auto _ : state)
    benchmark::DoNotOptimize(stage.Frame());
  const Platform::RenderStats stats = stage.renderer->stats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ClearOnly540x960(benchmark::State& state) {
  Run(state, 0);
}

void BM_LitLowPoly540x960(benchmark::State& state) {
  Run(state, static_cast<int>(state.range(0)));
}

}  // namespace

// Wall-clock time: llvmpipe draws on its own threads. Ten repetitions; read the median.
BENCHMARK(BM_ClearOnly540x960)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitLowPoly540x960)
    ->Arg(100)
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
