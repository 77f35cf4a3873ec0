// The reminders' outside input: the desktop schedule file, the launching reminder's data and the
// remote plan. Whatever they hold, the schedule reads as a list the center can add to, the data
// decodes or is refused, and a plan is taken only when switched on.
#include "FuzzSupport.h"
#include "framework/notifications/MobileNotification.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/files/Files.h"
#include "services/notifications/LocalPush.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using KelFuzz::Expect;
  const std::string_view text = KelFuzz::AsText(data, size);
  KelFuzz::SharedEngine();
  const std::filesystem::path folder = KelFuzz::ScratchFolder() / "notifications";
  Platform::Files::EnsureDirectory(folder);
  Platform::Files::WriteFileAtomically(folder / Platform::DesktopNotifications::kFileName, text);
  Platform::DesktopNotifications center(folder, true, 1000);
  const size_t before = center.Load().size();
  Expect(center.Schedule(Platform::ScheduledNotification{}) > 0, "a reminder can be added");
  Expect(center.Load().size() == before + 1, "the reminder is kept with the readable ones");

  if (const auto decoded = Corvix::MobileNotification::DecodeUserData(text)) {
    const auto again = Corvix::MobileNotification::DecodeUserData(
        Corvix::MobileNotification::EncodeUserData(*decoded));
    Expect(again && again->title == decoded->title && again->body == decoded->body &&
               again->delayTime == decoded->delayTime,
           "decoded data survives a round trip");
  }
  auto& plan = Infrastructure::Config::Notifications();
  plan = {};
  if (Infrastructure::LocalPush::ApplyRemotePlan(std::string(text)))
    Expect(plan.notifications > 0, "only a switched-on plan is taken");
  return 0;
}
