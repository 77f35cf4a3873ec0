/*
 * Sends notifications over D-Bus with GIO. ConnectSessionBusNotifier obtains the connection and
 * gives its reference to a SessionBusNotifier, whose Show makes one blocking Notify call for each
 * notification. Failures are logged and returned as null or false, so callers need no GLib error
 * handling.
 */
#include "platform/device/DesktopNotifier.h"

#include <cstdlib>
#include <string>

#include <gio/gio.h>

#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
/// Milliseconds the desktop may wait before it gives up on the call.
constexpr int kCallTimeout = 2000;

class SessionBusNotifier final : public DesktopNotifier {
 public:
  // Takes over the caller's reference without adding one; the destructor releases it.
  explicit SessionBusNotifier(GDBusConnection* bus) : bus_(bus) {}
  ~SessionBusNotifier() override { g_object_unref(bus_); }
  // A copy would release the same reference twice.
  SessionBusNotifier(const SessionBusNotifier&) = delete;
  SessionBusNotifier& operator=(const SessionBusNotifier&) = delete;

  bool Show(const ScheduledNotification& n) override {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GError* error = nullptr;
    // Blocks the calling thread until the reply or the timeout. g_variant_new uses up both
    // builders, left empty for no actions and no hints, and the call consumes the resulting
    // floating variant, so none of them is freed here. The 0 asks for a new notification instead
    // of replacing one, and -1 leaves the display time to the desktop.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, kPath, kService, "Notify",
        g_variant_new("(susssasa{sv}i)", "Kel", 0u, n.largeIcon.c_str(), n.title.c_str(),
                      n.text.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeout, nullptr, &error);
    if (reply == nullptr) {
      Log::Warning(std::string("[Notifications] the desktop did not show a reminder: ") +
                   (error != nullptr ? error->message : "no answer"));
      if (error != nullptr)
        g_error_free(error);
      return false;
    }
    // The reply is owned here; the notification id in it is not used.
    g_variant_unref(reply);
    return true;
  }

 private:
  GDBusConnection* bus_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> ConnectSessionBusNotifier() {
  // Without an address GLib would try to start a bus; a session without one shows nothing.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') {
    Log::Info("[Notifications] no desktop session bus: reminders are kept, not shown");
    return nullptr;
  }
  GError* error = nullptr;
  // Returns a reference to a connection GLib shares within the process, so the notifier may
  // release it but must not close it.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    Log::Info(std::string("[Notifications] the desktop session bus is not reachable: ") +
              (error != nullptr ? error->message : "unknown"));
    if (error != nullptr)
      g_error_free(error);
    return nullptr;
  }
  return std::make_unique<SessionBusNotifier>(bus);
}

}  // namespace Platform
