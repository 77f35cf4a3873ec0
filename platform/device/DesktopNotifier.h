// Shows a notification on the desktop through the freedesktop notification service on the
// session bus, for reminders that fall due while the game runs in the background (a phone's
// system shows its own).
#pragma once

#include <memory>

#include "platform/device/Notifications.h"

namespace Platform {

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  /// False when the desktop did not take it.
  virtual bool Show(const ScheduledNotification& notification) = 0;
};

/// The session bus's notification service; none (logged once) when the session names no bus.
/// Never starts a bus of its own.
std::unique_ptr<DesktopNotifier> ConnectSessionBusNotifier();

}  // namespace Platform
