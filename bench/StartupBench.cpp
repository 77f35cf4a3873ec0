// Start-up of the real executable, drawing off-screen (SDL's offscreen video driver, Mesa's GL):
// the wall time from the process starting to its first frame drawn, and to the main menu taking
// taps, the latter also without the loading cover's minimum time on screen. Five starts on one
// data folder (the first makes a new player); the medians are printed.
//
//   kel-startup-bench [RUNS]     (default 5)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KelProcess.h"

namespace {

/// The number after `marker` in the run's log, or a negative one.
double After(const std::string& output, const std::string& marker) {
  const size_t at = output.find(marker);
  if (at == std::string::npos)
    return -1.0;
  return std::atof(output.c_str() + at + marker.size());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs <= 0) {
    std::fprintf(stderr, "usage: kel-startup-bench [RUNS]\n");
    return 2;
  }
  const auto folder = Bench::ScratchFolder("kel-startup-bench");
  std::vector<double> firstFrame, interactive, withoutCover, peak;
  for (int run = 0; run < runs; ++run) {
    // A headless run with a screenshot draws every frame off-screen and ends once the menu is up.
    const Bench::KelRun r =
        Bench::RunKel({"--headless", "--seed", "1", "--data-dir", (folder / "data").string(),
                       "--screenshot", (folder / "menu.png").string()},
                      folder / "output.txt", {"SDL_VIDEODRIVER=offscreen"});
    const double drawn = After(r.output, "First frame drawn ");
    const double up = After(r.output, "interactive ");
    const double bare = After(r.output, " s after the process started, ");
    if (r.exitCode != 0 || drawn < 0.0 || up < 0.0 || bare < 0.0) {
      std::fprintf(stderr, "kel-startup-bench: start %d failed (exit %d)\n%s", run + 1, r.exitCode,
                   r.output.c_str());
      std::filesystem::remove_all(folder);
      return 1;
    }
    firstFrame.push_back(drawn);
    interactive.push_back(up);
    withoutCover.push_back(bare);
    peak.push_back(static_cast<double>(r.peakKiB) / 1024.0);
  }
  std::filesystem::remove_all(folder);
  std::printf(
      "start-up (median of %d, offscreen GL): first frame drawn %.3f s, main menu interactive "
      "%.3f s, %.3f s without the loading cover's minimum time; peak memory %.1f MB\n",
      runs, Median(firstFrame), Median(interactive), Median(withoutCover), Median(peak));
  return 0;
}
