// Where a run without `--resources` finds the game's content: the copy installed with the
// executable (<prefix>/bin/kel reads <prefix>/share/kel/…) when there is one, else the build
// tree it was built from. The install rules and this lookup share the folder names.
#pragma once

#include <filesystem>
#include <vector>

namespace App {

/// The resource roots, generated catalogue first: those installed relative to `executable`
/// when their source resources exist, otherwise `buildGenerated` and `buildSource`.
std::vector<std::filesystem::path> DefaultResourceRoots(const std::filesystem::path& executable,
                                                        const std::filesystem::path& buildGenerated,
                                                        const std::filesystem::path& buildSource);

/// The running program's own file (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutablePath();

}  // namespace App
