/*
 * Turns the current notification plan into scheduled messages and keeps each slot's place among
 * its texts in a preference. Initialize only subscribes to the loader; once loading completes,
 * OnLoadCompleted hooks ScheduleNotifications to the scheduling event and may swap in the remote
 * plan. ScheduleNotifications reads the plan afresh each time, so a swap takes effect from the
 * next scheduling.
 */
#include "services/notifications/LocalPush.h"

#include <climits>
#include <vector>

#include "framework/localization/LocalKit.h"
#include "framework/notifications/MobileNotification.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/serialize/Json.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"

namespace Infrastructure {
namespace {

constexpr const char* kPrefix = "[LocalPush] ";
/// Anything shorter cannot be a plan.
constexpr size_t kShortestRemotePlan = 5;

}  // namespace

void LocalPush::Initialize() {
  Loader::OnLoadCompleted().Subscribe([] { OnLoadCompleted(); });
}

std::string LocalPush::IndexKey(size_t slot) {
  return "LocalPush.Notif." + std::to_string(slot) + ".Index";
}

void LocalPush::OnLoadCompleted() {
  if (const auto& opened = Corvix::MobileNotification::receivedUserData()) {
    Analytics::Design::NewEvent(Analytics::Default, "notif_open", true,
                                {std::string("title"), opened->title, std::string("delay"),
                                 std::to_string(opened->delayTime)});
  }
  // Subscribed before the remote plan is looked at, because the early return below must not leave
  // the configured plan unscheduled.
  Corvix::MobileNotification::OnScheduleNotification().Subscribe([] { ScheduleNotifications(); });
  Platform::Log::Info(std::string(kPrefix) + "Initialized Notifications.");
  const std::string remote = Analytics::RemoteConfig::Get(kRemoteKey, std::string());
  if (remote.size() < kShortestRemotePlan)
    return;
  Platform::Log::Info(std::string(kPrefix) + "Remote config -> notifications received! " + remote);
  ApplyRemotePlan(remote);
}

bool LocalPush::ApplyRemotePlan(const std::string& json) {
  // Without exceptions a syntax error gives a discarded value, which is not an object and so meets
  // the same refusal as a wrong shape. The fields are read into a local plan, so a failed read
  // leaves the configured one untouched.
  const Platform::Json parsed = Platform::Json::parse(json, nullptr, /*allow_exceptions=*/false);
  Model::Notifications plan;
  if (!parsed.is_object() || !Platform::FromJson(parsed, plan, "remote notifications")) {
    Platform::Log::Warning(std::string(kPrefix) +
                           "the remote notification plan is not readable; the configured one "
                           "stays");
    return false;
  }
  if (plan.notifications <= 0)
    return false;
  Config::Notifications() = std::move(plan);
  return true;
}

void LocalPush::ScheduleNotifications() {
  // A copy: a subscriber may replace the plan while this runs.
  const std::vector<Model::Notifications::Item> items = Config::Notifications().items;
  for (size_t i = 0; i < items.size(); ++i) {
    const Model::Notifications::Item& item = items[i];
    if (item.texts.empty())
      continue;
    const std::string key = IndexKey(i);
    int32_t n = Platform::Prefs::GetInt(key, 0);
    if (n < 0)
      n = 0;  // an edited preference file must not pick a text before the first
    Platform::Prefs::SetInt(key, n == INT32_MAX ? 0 : n + 1);
    // The count from before this scheduling picks the text: with 3 texts and a stored 4, 4 % 3 is
    // 1, the second text, and 5 has been stored for next time.
    const std::string& text = item.texts[static_cast<size_t>(n) % item.texts.size()];
    // A text with a '|' is sent as it stands. Any other is taken as a localization key, and an
    // unknown key sends nothing although the slot's count has moved on.
    if (text.find('|') != std::string::npos) {
      Corvix::MobileNotification::SendNotification(item.delaySeconds, text, kLargeIcon);
    } else if (Corvix::LocalKit::Exist(text)) {
      Corvix::MobileNotification::SendNotification(item.delaySeconds, Corvix::LocalKit::Get(text),
                                                   kLargeIcon);
    }
  }
}

}  // namespace Infrastructure
