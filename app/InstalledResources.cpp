/*
 * Picks a run's resource folders: those installed beside the executable if they exist, else the
 * build's own, which an empty path from ExecutablePath also leads to.
 */
#include "app/InstalledResources.h"

#include <system_error>

namespace App {

std::vector<std::filesystem::path> DefaultResourceRoots(const std::filesystem::path& executable,
                                                        const std::filesystem::path& buildGenerated,
                                                        const std::filesystem::path& buildSource) {
  if (!executable.empty()) {
    // KEL_INSTALLED_DATA is the data folder relative to the folder the executable is installed in.
    const std::filesystem::path data = executable.parent_path() / KEL_INSTALLED_DATA;
    // With an error code a missing or unreadable folder counts as false instead of throwing. Only
    // the source folder is tested, not the generated one.
    std::error_code error;
    if (std::filesystem::is_directory(data / "resources", error))
      return {(data / "generated-resources").lexically_normal(),
              (data / "resources").lexically_normal()};
  }
  return {buildGenerated, buildSource};
}

std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

}  // namespace App
