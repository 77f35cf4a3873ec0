// Runs the real kel executable as a child, as a player's machine would start it, and reads what
// it printed, its exit code, its wall time and its own peak memory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

struct KelRun {
  int exitCode = -1;
  double wallSeconds = 0.0;
  long peakKiB = 0;
  std::string output;
};

/// Runs kel with `args` and `environment` (NAME=value entries added to the bench's own),
/// its output captured in `log`.
KelRun RunKel(const std::vector<std::string>& args, const std::filesystem::path& log,
              const std::vector<std::string>& environment = {});

/// A fresh folder under the system's temporary folder.
std::filesystem::path ScratchFolder(const std::string& name);

}  // namespace Bench
