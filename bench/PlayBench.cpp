// The heaviest campaign level (30) played headless by the scripted player through the real
// screens, as `kel --headless --autoplay 1` would. Over the frames of play (the playing screen
// up, past its first two seconds, until the frame before the player's racer finishes) it prints
// the wall time per frame split into logic, physics, UI and the null renderer, the heap
// allocations per frame, and the process's peak memory.
//
//   kel-play-bench [LEVEL] [--trace-allocations | --trace-steady-allocations] [--language N]
//                  [--gl]
// (level 30 and English by default)
// With --gl the frames are drawn by the GL renderer off screen (SDL's off-screen driver), and
// the allocations are split by who asked: our code, the GL driver, other libraries.
// With --trace-allocations it also prints the call stacks that allocated in measured frames;
// with --trace-steady-allocations, in the measured frames that left the scene's objects alone.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "app/AutoPlayer.h"
#include "app/Boot.h"
#include "framework/screens/GameManager.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/screens/PlayingScreens.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameProfile.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"

namespace {

constexpr double kSettle = 2.0;              // game seconds of the level left out at its start
constexpr int64_t kFrameCap = 60 * 60 * 20;  // a level that never ends stops the bench

double Median(std::vector<double> values) {
  if (values.empty())
    return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Micro(double seconds, int64_t frames) {
  return frames > 0 ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  int level = 30;
  std::string traceMode;
  std::optional<int> language;
  bool gl = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--language" && i + 1 < argc)
      language = std::atoi(argv[++i]);
    else if (arg == "--gl")
      gl = true;
    else if (arg.starts_with("--"))
      traceMode = arg;
    else
      level = std::atoi(arg.c_str());
  }
  const bool steadyOnly = traceMode == "--trace-steady-allocations";
  const bool trace = steadyOnly || traceMode == "--trace-allocations";
  if (level < 1) {
    std::fprintf(stderr, "usage: kel-play-bench [LEVEL] [--language N]\n");
    return 2;
  }
  std::random_device entropy;
  const auto data =
      std::filesystem::temp_directory_path() / ("kel-play-bench-" + std::to_string(entropy()));
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = data.string();
  boot.run.level = level;
  boot.run.autoplay = 1;
  boot.run.language = language;
  boot.echoLog = false;
  boot.watchStartUp = false;
  boot.drawHeadless = gl;
  int result = 0;
  {
    const std::unique_ptr<App::Session> session = App::Boot(boot).session;
    Platform::Engine& engine = session->engine();

    Platform::FrameProfile& profile = Platform::FrameProfile::Get();
    std::vector<double> frameTimes;
    std::vector<int64_t> frameAllocations;
    std::vector<bool> frameChangedScene;  // objects made, destroyed, moved or switched
    // Allocations of the steady frames by origin (with --gl).
    std::array<int64_t, 3> steadyByOrigin{};
    std::array<int64_t, 3> originsBefore{};
    // Whether the scene changed in each of the two frames before this one.
    std::array<bool, 2> changedBefore{};
    frameTimes.reserve(kFrameCap);
    frameAllocations.reserve(kFrameCap);
    frameChangedScene.reserve(kFrameCap);
    double playStart = -1.0;
    int64_t frames = 0;
    // Measured: the playing screen, its level under way, the player's racer still racing,
    // before the frame and after it (the frame that ends the level opens the next screen).
    auto racing = [] {
      const Player* hero = Playground::player();
      return dynamic_cast<State_Playing*>(Corvix::GameManager::CurrentState()) != nullptr &&
             hero != nullptr && hero->State() != Player::StateMode::Finished;
    };
    while (!engine.quitRequested() && frames < kFrameCap) {
      const bool playing = racing();
      if (playing && playStart < 0.0)
        playStart = Platform::Time::time();
      profile.enabled = playing && Platform::Time::time() - playStart >= kSettle;
      if (trace)
        Bench::TraceAllocations(profile.enabled);
      if (gl)
        Bench::CountOrigins(profile.enabled);
      for (size_t o = 0; o < originsBefore.size(); ++o)
        originsBefore[o] = Bench::Allocations(static_cast<Bench::Origin>(o));
      const int64_t allocationsBefore = Bench::Allocations();
      const Platform::FrameProfile phasesBefore = profile;
      const uint64_t structureBefore = Platform::World::Current()->structureVersion();
      const auto started = std::chrono::steady_clock::now();
      engine.RunFrame();
      if (profile.enabled && !racing()) {
        profile = phasesBefore;  // the level's last frame: left out
      } else if (profile.enabled) {
        frameTimes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        frameAllocations.push_back(Bench::Allocations() - allocationsBefore);
        // A change shows in the physics world at its next step: at 50 steps a second against 60
        // frames, that is in one of the next two frames.
        const bool changed = Platform::World::Current()->structureVersion() != structureBefore;
        frameChangedScene.push_back(changed || changedBefore[0] || changedBefore[1]);
        if (!frameChangedScene.back()) {
          for (size_t o = 0; o < originsBefore.size(); ++o)
            steadyByOrigin[o] +=
                Bench::Allocations(static_cast<Bench::Origin>(o)) - originsBefore[o];
        }
        changedBefore = {changed, changedBefore[0]};
      }
      if (trace)
        Bench::EndTracedFrame(profile.enabled && racing() &&
                              (!steadyOnly || !frameChangedScene.back()));
      ++frames;
    }
    profile.enabled = false;
    Bench::TraceAllocations(false);
    Bench::CountOrigins(false);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const int64_t measured = static_cast<int64_t>(frameTimes.size());
    const App::AutoPlayer* player = session->autoPlayer();
    if (player == nullptr || player->levels().empty() || measured == 0) {
      std::fprintf(stderr, "kel-play-bench: level %d was not played through\n", level);
      result = 1;
    } else {
      int64_t allocations = 0;
      int64_t quiet = 0;
      int64_t most = 0;
      // Steady frames leave the scene's objects as they were, and found them so: nothing made,
      // destroyed, moved in the hierarchy or switched on or off in them or the two frames before.
      int64_t steady = 0;
      int64_t steadyAllocating = 0;
      int64_t steadyAllocations = 0;
      for (size_t i = 0; i < frameAllocations.size(); ++i) {
        const int64_t n = frameAllocations[i];
        allocations += n;
        quiet += n == 0 ? 1 : 0;
        most = std::max(most, n);
        if (!frameChangedScene[i]) {
          ++steady;
          steadyAllocating += n > 0 ? 1 : 0;
          steadyAllocations += n;
        }
      }
      double total = 0.0;
      for (const double t : frameTimes)
        total += t;
      std::printf("level %d in language %d\n", level, language.value_or(0));
      std::printf(
          "play frames: %lld measured, %.1f us/frame median, %.1f mean "
          "(logic %.1f, physics %.1f, UI %.1f, null renderer %.1f, input %.1f, other %.1f)\n",
          static_cast<long long>(measured), Median(frameTimes) * 1e6, Micro(total, measured),
          Micro(profile.logic, profile.frames), Micro(profile.physics, profile.frames),
          Micro(profile.ui, profile.frames), Micro(profile.render, profile.frames),
          Micro(profile.input, profile.frames), Micro(profile.other, profile.frames));
      std::printf(
          "play allocations: %.2f per frame, %lld of %lld frames without any, at most %lld in "
          "one frame; peak memory %.1f MB\n",
          static_cast<double>(allocations) / static_cast<double>(measured),
          static_cast<long long>(quiet), static_cast<long long>(measured),
          static_cast<long long>(most), static_cast<double>(usage.ru_maxrss) / 1024.0);
      std::printf(
          "play steady frames (no object made, destroyed, moved or switched in it or the two "
          "frames before): %lld, of which "
          "%lld allocate, %lld allocations in all\n",
          static_cast<long long>(steady), static_cast<long long>(steadyAllocating),
          static_cast<long long>(steadyAllocations));
      if (gl && steady > 0) {
        const auto per = [&](Bench::Origin o) {
          return static_cast<double>(steadyByOrigin[static_cast<size_t>(o)]) /
                 static_cast<double>(steady);
        };
        std::printf(
            "drawn (GL) steady frames, allocations per frame by origin: ours %.2f, GL driver "
            "%.2f, other libraries %.2f\n",
            per(Bench::Origin::Ours), per(Bench::Origin::Driver), per(Bench::Origin::Other));
      }
      if (trace)
        Bench::PrintAllocationSites(1000);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  return result;
}
