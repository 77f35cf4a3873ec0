#include "platform/device/ProcessClock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace Platform {
namespace {

/// How long the process had run when this library was initialised, from the start time the
/// kernel keeps in /proc/self/stat (clock ticks since boot) against the boot-time clock; 0
/// when that cannot be read.
double AgeAtInitialisation() {
  std::ifstream file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name in brackets may hold spaces; the fields are counted after its end.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return 0.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // After the name: state is field 3, the start time field 22.
  for (int n = 3; n < 22 && (fields >> field); ++n) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks))
    return 0.0;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
    return 0.0;
  const double uptime = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  const double age = uptime - static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
  return age > 0.0 ? age : 0.0;
}

struct Origin {
  double ageAtInit = AgeAtInitialisation();
  std::chrono::steady_clock::time_point init = std::chrono::steady_clock::now();
};

const Origin& origin() {
  static const Origin o;
  return o;
}

// Read before main, so the steady clock's origin is as early as the library's initialisation.
[[maybe_unused]] const Origin& g_early = origin();

}  // namespace

double ProcessClock::SecondsSinceStart() {
  const Origin& o = origin();
  return o.ageAtInit +
         std::chrono::duration<double>(std::chrono::steady_clock::now() - o.init).count();
}

}  // namespace Platform
