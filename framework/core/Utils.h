// Stopwatches on the three clocks and the clock-style time text of the HUD and result screens.
#pragma once

#include <string>

#include "platform/serialize/Fields.h"

namespace Corvix {

class Utils {
 public:
  /// The moments (game, unscaled and real time) a watch counts from; the timers are the time
  /// since then, negative while a start delay runs.
  struct StopWatch {
    float counter = 0.0f;
    float unscaledCounter = 0.0f;
    float realtimeCounter = 0.0f;
    KEL_FIELDS(counter, unscaledCounter, realtimeCounter)

    /// A watch whose timers read −`delay` now and reach 0 after `delay` seconds.
    static StopWatch Create(float delay = 0.0f);
    void Reset(float delay = 0.0f);

    float Timer() const;
    float UnscaledTimer() const;
    float RealtimeTimer() const;
  };

  /// "mm:ss" below an hour, else "hh:mm:ss"; the seconds keep 3, 2 or 1 fraction digits for
  /// `decimals` 3, 2 or 1 and none otherwise, rounded half away from zero ("01:15.25").
  static std::string TimeToString(float time, int decimals);
};

}  // namespace Corvix
