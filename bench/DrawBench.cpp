// What a drawn frame of the game costs with the GL renderer on Mesa's software rasteriser at
// 540×960 (SDL's off-screen driver, glFinish after every frame), against a frame that only
// clears the screen, measured in the same run:
// - clear only: the renderer with nothing to draw;
// - the loading cover, the main menu, and the heaviest campaign level played by the scripted
//   player (redrawn every few frames of play, past its first two seconds, for a while).
// For each it prints the median frame, the ratio to the clear-only frame, draw calls and
// triangles, and the time of each pass (measured on separate frames that wait for the GPU after
// every pass, so those add up to more than the plain frame), and what the GPU copies of
// textures, font atlases and meshes hold next to the process's peak memory.
//
//   kel-draw-bench [LEVEL]   (level 30 by default)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "framework/screens/GameManager.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/screens/PlayingScreens.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/time/Time.h"
#include "services/ui/Popup_Loading.h"

namespace {

constexpr int kRedraws = 30;      // timed redraws of a still screen
constexpr double kSettle = 2.0;   // game seconds of the level left out at its start
constexpr int kPlayStride = 20;   // frames of play between two timed redraws
constexpr int kPlaySamples = 40;  // timed redraws of the level, spread over its first half
constexpr int64_t kFrameCap = 60 * 60 * 10;

struct Figures {
  std::string name;
  std::vector<double> frames;  // seconds
  Platform::RenderPassTimes passes;
  int passFrames = 0;
  int64_t drawCalls = 0, triangles = 0, most = 0;
  int samples = 0;
  Platform::RenderMemory memory;
  double peakMB = 0.0;

  double Median() const {
    if (frames.empty())
      return 0.0;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

/// Draws the world as it stands once more, timed, then once with every pass timed.
void Sample(Platform::Engine& engine, Figures& figures) {
  Platform::Renderer& renderer = engine.renderer();
  renderer.Finish();
  const auto started = std::chrono::steady_clock::now();
  renderer.Render(engine.world());
  renderer.Finish();
  figures.frames.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  figures.memory = renderer.memory();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  figures.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const Platform::RenderStats stats = renderer.stats();
  figures.drawCalls += stats.drawCalls;
  figures.triangles += stats.triangles;
  figures.most = std::max<int64_t>(figures.most, stats.drawCalls);
  ++figures.samples;

  renderer.SetPassTiming(true);
  renderer.Render(engine.world());
  renderer.SetPassTiming(false);
  const Platform::RenderPassTimes& p = renderer.stats().passes;
  Platform::RenderPassTimes& sum = figures.passes;
  sum.clear += p.clear;
  sum.uiBuild += p.uiBuild;
  sum.opaque += p.opaque;
  sum.transparent += p.transparent;
  sum.effects += p.effects;
  sum.cameraUi += p.cameraUi;
  sum.overlay += p.overlay;
  sum.present += p.present;
  ++figures.passFrames;
}

App::BootOptions Options(const std::filesystem::path& data) {
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = data.string();
  boot.echoLog = false;
  boot.drawHeadless = true;
  boot.watchStartUp = false;
  return boot;
}

/// A still screen: booted, `setUp` run, `warm` frames run, then redrawn `kRedraws` times.
Figures Still(const std::string& name, App::BootOptions boot, int warm,
              const std::function<void()>& setUp) {
  Figures figures{name};
  const std::unique_ptr<App::Session> session = App::Boot(boot).session;
  Platform::Engine& engine = session->engine();
  if (setUp)
    setUp();
  for (int i = 0; i < warm; ++i)
    engine.RunFrame();
  for (int i = 0; i < kRedraws; ++i)
    Sample(engine, figures);
  return figures;
}

/// The level played through by the scripted player, redrawn every few frames of its race.
Figures Play(App::BootOptions boot, int level) {
  Figures figures{"level " + std::to_string(level) + " play"};
  boot.run.level = level;
  boot.run.autoplay = 1;
  const std::unique_ptr<App::Session> session = App::Boot(boot).session;
  Platform::Engine& engine = session->engine();
  auto racing = [] {
    const Player* hero = Playground::player();
    return dynamic_cast<State_Playing*>(Corvix::GameManager::CurrentState()) != nullptr &&
           hero != nullptr && hero->State() != Player::StateMode::Finished;
  };
  double playStart = -1.0;
  for (int64_t frame = 0; !engine.quitRequested() && frame < kFrameCap; ++frame) {
    engine.RunFrame();
    if (!racing()) {
      if (playStart >= 0.0)
        break;
      continue;
    }
    if (playStart < 0.0)
      playStart = Platform::Time::time();
    if (Platform::Time::time() - playStart >= kSettle && frame % kPlayStride == 0)
      Sample(engine, figures);
    if (figures.samples >= kPlaySamples)
      break;
  }
  return figures;
}

void Print(const Figures& f, double clear) {
  const double median = f.Median();
  const double n = std::max(1, f.samples);
  std::printf("%-18s %7.2f ms  %5.2fx clear  %6.0f draw calls (at most %lld)  %7.0f triangles\n",
              f.name.c_str(), median * 1e3, clear > 0.0 ? median / clear : 0.0,
              static_cast<double>(f.drawCalls) / n, static_cast<long long>(f.most),
              static_cast<double>(f.triangles) / n);
  const Platform::RenderPassTimes& p = f.passes;
  const double k = 1e3 / std::max(1, f.passFrames);
  std::printf(
      "%-18s passes: clear %.2f, UI build %.2f, opaque %.2f, transparent %.2f, effects %.2f, "
      "camera UI %.2f, overlay %.2f, present %.2f ms\n",
      "", p.clear * k, p.uiBuild * k, p.opaque * k, p.transparent * k, p.effects * k,
      p.cameraUi * k, p.overlay * k, p.present * k);
  const Platform::RenderMemory& m = f.memory;
  constexpr double kMB = 1.0 / (1024.0 * 1024.0);
  std::printf(
      "%-18s GPU copies: textures %.1f MB (%d), font atlases %.1f MB (%d), meshes %.1f MB (%d); "
      "process peak so far %.1f MB\n",
      "", static_cast<double>(m.textures) * kMB, m.textureCount,
      static_cast<double>(m.fontAtlases) * kMB, m.fontAtlasCount,
      static_cast<double>(m.meshes) * kMB, m.meshCount, f.peakMB);
}

}  // namespace

int main(int argc, char** argv) {
  const int level = argc > 1 ? std::atoi(argv[1]) : 30;
  if (level < 1) {
    std::fprintf(stderr, "usage: kel-draw-bench [LEVEL]\n");
    return 2;
  }
  std::random_device entropy;
  const auto data =
      std::filesystem::temp_directory_path() / ("kel-draw-bench-" + std::to_string(entropy()));

  std::vector<Figures> all;
  App::BootOptions empty = Options(data / "clear");
  empty.firstScene.clear();  // no scene: the renderer only clears
  all.push_back(Still("clear only", empty, 10, nullptr));
  all.push_back(Still("loading cover", Options(data / "cover"), 60, [] { Loading::Show(); }));
  all.push_back(Still("main menu", Options(data / "menu"), 300, nullptr));
  all.push_back(Play(Options(data / "play"), level));

  int result = 0;
  const double clear = all.front().Median();
  std::printf("540x960 on the GL renderer, median of each screen's timed frames\n");
  for (const Figures& f : all) {
    if (f.frames.empty()) {
      std::fprintf(stderr, "kel-draw-bench: nothing measured for %s\n", f.name.c_str());
      result = 1;
      continue;
    }
    Print(f, clear);
  }
  if (!all.back().frames.empty() && clear > 0.0)
    std::printf("level %d frame / clear-only frame: %.2f (budget 6)\n", level,
                all.back().Median() / clear);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  return result;
}
