// Local notifications: channels, notifications scheduled for a wall-clock time, cancelling all of
// them, and the data of the notification that launched the application. The game talks to the
// NotificationCenter of the engine run; the desktop one keeps its schedule in a file, a phone
// build supplies the system's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

struct NotificationChannel {
  enum class Importance { Low, Default, High };
  enum class LockScreen { Public, Private, Secret };
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
  bool badge = true;
  bool lights = false;
  bool vibration = false;
  bool bypassDoNotDisturb = false;
  LockScreen lockScreen = LockScreen::Private;
};

struct ScheduledNotification {
  int id = 0;  // given by the center
  std::string channel;
  std::string title;
  std::string text;
  std::string largeIcon;
  /// Seconds since the Unix epoch.
  int64_t fireTime = 0;
  /// Handed back as the launch data when this notification opens the application.
  std::string intentData;
};

class NotificationCenter {
 public:
  virtual ~NotificationCenter() = default;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  /// Schedules one notification; returns its id, or 0 when it could not be scheduled.
  virtual int Schedule(ScheduledNotification notification) = 0;
  /// Cancels every scheduled notification and removes those already shown.
  virtual void CancelAll() = 0;
  /// The intent data of the notification the application was opened from; none when it was
  /// started some other way.
  virtual std::optional<std::string> LaunchIntentData() = 0;
  /// Shows, once each, the notifications whose time has come by `now` (seconds since the
  /// epoch) while the application runs in the background, where the system does not show them
  /// itself.
  virtual void ShowDue(int64_t /*now*/) {}
};

class Notifications {
 public:
  /// The engine run's center: the desktop one on the data folder unless one was set.
  static NotificationCenter& Center();
  /// Replaces the run's center (a phone build, tests); nullptr goes back to the desktop one.
  static void SetCenter(std::unique_ptr<NotificationCenter> center);
};

}  // namespace Platform
