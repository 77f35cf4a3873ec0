// The desktop's notification center: the schedule is the file "notifications.json" in the data
// folder (an array of notifications with id, title, text, fire time, icon and intent data), so
// tools and tests can read it and a later run can be started as if one had been tapped. Every
// change rewrites the file atomically; a damaged file is logged and replaced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/device/DesktopNotifier.h"
#include "platform/device/Notifications.h"

namespace Platform {

class DesktopNotifications final : public NotificationCenter {
 public:
  static constexpr const char* kFileName = "notifications.json";

  /// `openedFromNotification`: the run starts as if the earliest notification due at `now`
  /// (seconds since the epoch) had been tapped; with none due it starts normally (logged).
  DesktopNotifications(std::filesystem::path dataFolder, bool openedFromNotification, int64_t now);

  void RegisterChannel(const NotificationChannel& channel) override;
  int Schedule(ScheduledNotification notification) override;
  void CancelAll() override;
  std::optional<std::string> LaunchIntentData() override;
  /// Through the desktop's notification service (connected on first use).
  void ShowDue(int64_t now) override;
  /// Replaces the desktop's service (tests).
  void SetNotifier(std::unique_ptr<DesktopNotifier> notifier);

  /// What the file holds; a missing file is an empty schedule, a damaged one is logged and
  /// read as empty.
  std::vector<ScheduledNotification> Load() const;
  std::filesystem::path file() const { return dataFolder_ / kFileName; }
  const std::vector<NotificationChannel>& channels() const { return channels_; }

  /// The earliest notification whose time has come at `now`, none when nothing is due.
  static std::optional<ScheduledNotification> EarliestDue(
      const std::vector<ScheduledNotification>& schedule, int64_t now);

 private:
  bool Store(const std::vector<ScheduledNotification>& schedule);

  std::filesystem::path dataFolder_;
  std::vector<NotificationChannel> channels_;
  std::optional<std::string> launchIntent_;
  std::unique_ptr<DesktopNotifier> notifier_;
  bool notifierTried_ = false;
  std::set<int> shown_;
};

}  // namespace Platform
