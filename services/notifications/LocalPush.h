// The reminders the services send while the player is away: one notification per slot of the
// plan (the services configuration's, or the remote "notifications" plan when one is served),
// each slot moving on to its next text every time it is scheduled. Also reports, once per
// start, that the game was opened from a notification. Scheduling itself is MobileNotification's.
#pragma once

#include <cstddef>
#include <string>

#include "services/config/Config.h"

namespace Infrastructure {

class LocalPush {
 public:
  static constexpr const char* kLargeIcon = "app_icon";
  static constexpr const char* kRemoteKey = "notifications";

  /// The start-up hook: the load-completed handler is subscribed to the loader.
  static void Initialize();
  /// Schedules one notification per slot of the current plan.
  static void ScheduleNotifications();

  /// The preference counting how often slot `slot` was scheduled.
  static std::string IndexKey(size_t slot);
  /// Makes a remote plan the plan of this run when it is readable and switched on; false
  /// (logged when it is not readable) when the configured plan stays.
  static bool ApplyRemotePlan(const std::string& json);

 private:
  static void OnLoadCompleted();
};

}  // namespace Infrastructure
