// The scripted player's campaign run as a player's machine would do it: the real executable,
// headless, on a fresh data folder. Prints the wall time against the game time the run covered
// (how much faster than real time a balance run goes) and the run's peak memory.
//
//   kel-campaign-bench [LEVELS] [SEED]     (defaults: 30 levels, seed 1)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "KelProcess.h"

namespace {

/// The summary line's figures: "Autoplay: N levels, W won, L lost, S game seconds, ...".
bool ParseSummary(const std::string& output, int& levels, int& won, double& gameSeconds) {
  const size_t at = output.rfind("Autoplay: ");
  if (at == std::string::npos)
    return false;
  int lost = 0;
  return std::sscanf(output.c_str() + at, "Autoplay: %d levels, %d won, %d lost, %lf game seconds",
                     &levels, &won, &lost, &gameSeconds) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string seed = argc > 2 ? argv[2] : "1";
  if (levels <= 0) {
    std::fprintf(stderr, "usage: kel-campaign-bench [LEVELS] [SEED]\n");
    return 2;
  }
  const auto folder = Bench::ScratchFolder("kel-campaign-bench");
  const Bench::KelRun run =
      Bench::RunKel({"--headless", "--autoplay", std::to_string(levels), "--seed", seed,
                     "--data-dir", (folder / "data").string()},
                    folder / "output.txt");
  int played = 0;
  int won = 0;
  double gameSeconds = 0.0;
  const bool parsed = ParseSummary(run.output, played, won, gameSeconds);
  std::filesystem::remove_all(folder);
  if (run.exitCode != 0 || !parsed) {
    std::fprintf(stderr, "kel-campaign-bench: the run failed (exit %d)\n%s", run.exitCode,
                 run.output.c_str());
    return 1;
  }
  std::printf(
      "campaign run: %d levels (%d won), %.1f game s in %.2f wall s = %.1fx real time, "
      "peak memory %.1f MB, %u cores\n",
      played, won, gameSeconds, run.wallSeconds,
      run.wallSeconds > 0.0 ? gameSeconds / run.wallSeconds : 0.0,
      static_cast<double>(run.peakKiB) / 1024.0,
      static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
  return 0;
}
