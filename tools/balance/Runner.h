// Runs the game for the balance lab: one `kel --headless` child per run, as many at once as
// asked, each in its own data folder with its own report file; waits for any child to end
// before starting the next, so every core stays busy until the last runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/balance/Lab.h"

namespace Balance {

struct RunnerOptions {
  std::filesystem::path kel;
  /// Passed on as --resources when set.
  std::string resources;
  int jobs = 1;
  /// The scripted players watch the ads they are offered.
  bool watchAds = false;
  /// Keep every run's folder (its output and data) instead of only failed ones'.
  bool keepRuns = false;
  std::filesystem::path scratch;
};

/// The command line of one run's child, the program first.
std::vector<std::string> ChildArguments(const RunnerOptions& options, const Run& run,
                                        const std::filesystem::path& folder);

/// Runs every run; `done` is called on the main thread as each row comes in. A child that
/// cannot be started or ends without a report gives a "failed" row; its folder is kept and
/// named in `failures`. False when the game refused its command line (exit 2): the sweep stops.
bool RunAll(const RunnerOptions& options, const std::vector<Run>& runs,
            const std::function<void(const Row&)>& done, std::vector<std::string>& failures);

}  // namespace Balance
