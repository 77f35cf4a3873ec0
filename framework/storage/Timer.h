// Named countdowns that survive restarts: each timer is an id with a start moment and a
// duration, kept in the object file "Corvix.Timer". Time is the device's local clock, which a
// trusted time can correct. The daily reward asks how long its timer has left; owned items are
// stamped with the timer clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class Timer : public Platform::Component {
 public:
  static constexpr const char* kStorageKey = "Corvix.Timer";
  /// Times before this (1 March 2022, 13:31:02 UTC) are not trusted.
  static constexpr int64_t kOldestTrustedTime = 1646141462;

  struct TimeData {
    int32_t id = 0;
    /// Timer-clock seconds.
    int64_t startTime = 0;
    float duration = 0.0f;
    KEL_FIELDS(id, startTime, duration)
  };

  KEL_NO_FIELDS

  /// Local date and time plus the correction, as seconds of the local calendar.
  static std::chrono::local_seconds CurrentTime();
  /// Whole seconds of local time since 00:00 of 1 January of year 1.
  static int64_t CurrentSeconds();
  /// From now on the clock follows `unixTime` (seconds since 1970 UTC); ignored before 2022.
  static void SyncTimer(int64_t unixTime);
  static std::chrono::local_seconds UnixTimeToLocalTime(int64_t date);

  /// Creates or restarts timer `timerId`; a `startTime` of 0 means now. Saves.
  static void Set(int timerId, float duration, int64_t startTime);
  /// Seconds left on the timer (negative once it ran out); a missing timer is started now
  /// with `duration`.
  static int GetRemainSeconds(int timerId, float duration);
  static bool Exist(int timerId);
  /// Removes the timer from memory; the file follows at the next save.
  static void Remove(int timerId);
  /// Skipped, quietly, when Load found a file it could not read: it is never saved over.
  static void Save();
  static void Load();

  /// The start-up hook: the one timer object, created once.
  static void InitializeTimer();
  static Timer* instance();
  static const std::vector<TimeData>& data();
  static std::chrono::seconds deltaTime();

 protected:
  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};

}  // namespace Corvix
