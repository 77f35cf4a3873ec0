// What every fuzz target shares: quiet, fast process set-up (no console log, no stack traces,
// no flushes to disk), one scratch folder per process, one headless engine built on first use
// and kept for the whole run, and the check that turns a broken promise into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {
class Engine;
}

namespace KelFuzz {

/// A folder of this process only (in memory where the system allows), created on first use
/// and removed when the process ends.
const std::filesystem::path& ScratchFolder();

/// A headless engine on the virtual clock, its data folder inside ScratchFolder() and the
/// project's resources; built on the first call, kept until the process ends.
Platform::Engine& SharedEngine();

/// Reports `what` and aborts when `holds` is false, so the fuzzer keeps the input as a crash.
void Expect(bool holds, std::string_view what);

/// The input as text, byte for byte.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace KelFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
