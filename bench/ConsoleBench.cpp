// The testers' console over the main menu, headless: the frame with no console, with the
// console open on 10,000 lines (resting at the bottom, and scrolled every frame so that lines
// come into view and leave it), and after it was closed again. Prints the median frame of each
// and what the console adds to it.
//
//   kel-console-bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "framework/console/Console.h"
#include "framework/screens/GameManager.h"
#include "game/screens/State_Main.h"
#include "platform/engine/Engine.h"

namespace {

constexpr int kLines = 10000;
constexpr int kFrames = 900;
constexpr int kFrameCap = 60 * 30;

using Clock = std::chrono::steady_clock;

struct Frames {
  double median = 0.0;
  double mean = 0.0;
};

/// The median and mean frame, in milliseconds, over kFrames frames; `before` runs ahead of each.
template <class F>
Frames FrameMs(Platform::Engine& engine, F before) {
  std::vector<double> ms;
  ms.reserve(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    before(i);
    const auto start = Clock::now();
    engine.RunFrame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  Frames result;
  for (const double m : ms)
    result.mean += m / kFrames;
  std::nth_element(ms.begin(), ms.begin() + kFrames / 2, ms.end());
  result.median = ms[kFrames / 2];
  return result;
}

}  // namespace

int main() {
  std::random_device entropy;
  const auto data =
      std::filesystem::temp_directory_path() / ("kel-console-bench-" + std::to_string(entropy()));
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = data.string();
  boot.echoLog = false;
  boot.watchStartUp = false;
  int result = 0;
  {
    const std::unique_ptr<App::Session> session = App::Boot(boot).session;
    Platform::Engine& engine = session->engine();
    int frames = 0;
    while (dynamic_cast<State_Main*>(Corvix::GameManager::CurrentState()) == nullptr &&
           frames++ < kFrameCap)
      engine.RunFrame();
    if (dynamic_cast<State_Main*>(Corvix::GameManager::CurrentState()) == nullptr) {
      std::fprintf(stderr, "kel-console-bench: the main menu did not come up\n");
      return 1;
    }
    for (int i = 0; i < 120; ++i)
      engine.RunFrame();
    const auto nothing = [](int) {};
    const Frames none = FrameMs(engine, nothing);

    Corvix::Console::SetEnabled(true);
    Corvix::Console* console = Corvix::Console::instance();
    if (console == nullptr) {
      std::fprintf(stderr, "kel-console-bench: no console\n");
      return 1;
    }
    engine.RunFrame();
    const auto fillStart = Clock::now();
    for (int i = 0; i < kLines; ++i)
      Corvix::Console::AddLog("[Bench] line " + std::to_string(i) + " of the tester's log, long " +
                                  "enough to look like one",
                              {1, 1, 1, 1});
    console->ShowPendingNow();
    const double fillMs =
        std::chrono::duration<double, std::milli>(Clock::now() - fillStart).count();
    engine.RunFrame();
    const Frames open = FrameMs(engine, nothing);
    const size_t shown = console->LinesWithElements();
    auto& content = *console->scrollbox->content;
    const float height = content.sizeDelta.y;
    // A finger dragging through the log: a third of a line further every frame.
    const Frames scrolling = FrameMs(engine, [&](int i) {
      content.setAnchoredPosition({0.0f, height * 0.5f - static_cast<float>(i) * 12.0f});
    });

    Corvix::Console::SetEnabled(false);
    engine.RunFrame();
    const Frames closed = FrameMs(engine, nothing);
    const Frames noneAgain = FrameMs(engine, nothing);
    const double base = std::min(none.median, noneAgain.median);
    const double baseMean = std::min(none.mean, noneAgain.mean);

    std::printf("main menu up after %d frames\n", frames);
    std::printf("console: %d lines (%.0f ms to show them all), %zu with an element on screen\n",
                static_cast<int>(Corvix::Console::Lines().size()), fillMs, shown);
    std::printf(
        "  frame, ms                          median  mean    the console's share (median / "
        "mean)\n");
    const auto row = [&](const char* what, const Frames& f) {
      std::printf("  %-34s %.3f   %.3f   %+.3f / %+.3f ms\n", what, f.median, f.mean,
                  f.median - base, f.mean - baseMean);
    };
    row("main menu, no console", none);
    row("console open, at the bottom", open);
    row("console open, scrolled each frame", scrolling);
    row("console closed", closed);
    row("main menu, no console, at the end", noneAgain);
    if (Corvix::GameManager::CurrentState() == nullptr)
      result = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  return result;
}
