// The scripted player's campaign run as a player's machine would do it: the real executable,
// headless, on a fresh data folder. Prints the wall time against the game time the run covered
// (how much faster than real time a balance run goes) and the run's peak memory.
//
//   kel-campaign-bench [LEVELS] [SEED]     (defaults: 30 levels, seed 1)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Run {
  int exitCode = -1;
  double wallSeconds = 0.0;
  long peakKiB = 0;
  std::string output;
};

/// Runs kel with `args`, its output captured into `log`; the child's own peak resident size
/// comes from wait4, so the bench's memory does not count.
Run RunKel(const std::vector<std::string>& args, const std::filesystem::path& log) {
  Run run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return run;
  }
  if (child == 0) {
    std::FILE* out = std::fopen(log.c_str(), "w");
    if (out == nullptr)
      _exit(127);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(out), STDERR_FILENO);
    std::vector<char*> argv;
    std::string binary = KEL_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return run;
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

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
  std::random_device entropy;
  const auto folder =
      std::filesystem::temp_directory_path() / ("kel-campaign-bench-" + std::to_string(entropy()));
  std::filesystem::create_directories(folder);

  const Run run = RunKel({"--headless", "--autoplay", std::to_string(levels), "--seed", seed,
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
