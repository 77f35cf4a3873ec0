#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace KelFuzz {
namespace {

// Logging happens for nearly every odd input: echoing it or capturing a stack trace would
// cost more than the parsing under test.
void Quieten() {
  using Platform::Log;
  using Platform::LogType;
  Log::SetConsoleEcho(false);
  Log::OpenFile("");
  for (LogType type : {LogType::Log, LogType::Warning, LogType::Error, LogType::Exception})
    Log::SetStackTraceEnabled(type, false);
}

class Scratch {
 public:
  Scratch() {
    // Memory-backed when the system has it: the targets that write files run several times
    // faster there.
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec))
      base = std::filesystem::temp_directory_path(ec);
    path_ =
        (ec ? std::filesystem::path("/tmp") : base) / ("kel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static Scratch scratch;
  return scratch.path();
}

Platform::Engine& SharedEngine() {
  // Built after the scratch folder, so it goes first at exit while its data folder is there.
  static std::unique_ptr<Platform::Engine> engine = [] {
    Platform::EngineOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.frameTime = 1.0 / 60.0;
    options.seed = 1;
    options.dataDir = ScratchFolder() / "data";
    options.resourceRoots = {KEL_RESOURCES};
    options.echoLog = false;
    auto built = std::make_unique<Platform::Engine>(options);
    Quieten();
    return built;
  }();
  return *engine;
}

void Expect(bool holds, std::string_view what) {
  if (holds)
    return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace KelFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Platform::Files::SetFlushToDisk(false);
  KelFuzz::Quieten();
  return 0;
}
