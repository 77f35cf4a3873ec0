// Wall time since the operating system started this process, for start-up figures: it counts
// the loading of the executable and its libraries, not only the time since main.
#pragma once

namespace Platform {

class ProcessClock {
 public:
  /// Seconds of real time since the process started; the start is known to the system's clock
  /// tick (10 ms on Linux), later moments to the steady clock's precision.
  static double SecondsSinceStart();
};

}  // namespace Platform
