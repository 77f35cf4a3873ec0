/*
 * Keeps reminders in a JSON file and hands the due ones to a notifier. The schedule itself is not
 * cached: Schedule reads the file, appends and writes everything back, and ShowDue reads it again
 * on each call once it has a notifier. Channels, shown ids and the launch intent live only in
 * memory. The constructor settles a damaged file and the launch intent before other calls can run.
 */
#include "platform/device/DesktopNotifications.h"

#include <algorithm>
#include <utility>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/serialize/Json.h"

namespace Platform {
namespace {

constexpr const char* kPrefix = "[Notifications] ";

Json ToEntry(const ScheduledNotification& n) {
  Json entry = Json::object();
  entry["id"] = n.id;
  entry["channel"] = n.channel;
  entry["title"] = n.title;
  entry["text"] = n.text;
  entry["fireTime"] = n.fireTime;
  entry["largeIcon"] = n.largeIcon;
  entry["intentData"] = n.intentData;
  return entry;
}

/// One entry of the file; none when it is not an object with the fields of the right kinds.
std::optional<ScheduledNotification> FromEntry(const Json& entry) {
  if (!entry.is_object())
    return std::nullopt;
  // False only for a field of the wrong kind; a missing one leaves `out` as it was, which is empty
  // for a fresh notification.
  const auto text = [&entry](const char* key, std::string& out) {
    const auto it = entry.find(key);
    if (it == entry.end())
      return true;  // missing texts are empty
    if (!it->is_string())
      return false;
    out = it->get<std::string>();
    return true;
  };
  ScheduledNotification n;
  const auto id = entry.find("id");
  const auto fire = entry.find("fireTime");
  // Unlike the texts, the id and the fire time are required, and a fraction such as 12.5 or a
  // quoted "12" rejects the whole entry.
  if (id == entry.end() || !id->is_number_integer() || fire == entry.end() ||
      !fire->is_number_integer())
    return std::nullopt;
  n.id = id->get<int>();
  n.fireTime = fire->get<int64_t>();
  if (!text("channel", n.channel) || !text("title", n.title) || !text("text", n.text) ||
      !text("largeIcon", n.largeIcon) || !text("intentData", n.intentData))
    return std::nullopt;
  return n;
}

/// The schedule in the file; `damaged` is set when the file is there but not a schedule.
std::vector<ScheduledNotification> Read(const std::filesystem::path& file, bool& damaged) {
  damaged = false;
  std::vector<ScheduledNotification> schedule;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return schedule;
  const std::optional<std::string> bytes = Files::ReadFile(file);
  // With exceptions off a syntax error yields a discarded value, and unreadable bytes yield null;
  // neither is an array, so both end in the damaged branch below.
  const Json json = bytes ? Json::parse(*bytes, nullptr, /*allow_exceptions=*/false) : Json();
  if (!json.is_array()) {
    Log::Warning(std::string(kPrefix) + file.string() +
                 " is damaged (not a list of notifications); it is replaced by an empty one");
    damaged = true;
    return schedule;
  }
  // One bad entry does not cost the others. It disappears from the file at the next successful
  // Schedule, which writes back only what was read here.
  for (const Json& entry : json) {
    if (auto n = FromEntry(entry))
      schedule.push_back(std::move(*n));
    else
      Log::Warning(std::string(kPrefix) + "skipped a damaged entry of " + file.string() + ": " +
                   entry.dump().substr(0, 200));
  }
  return schedule;
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::filesystem::path dataFolder,
                                           bool openedFromNotification, int64_t now)
    : dataFolder_(std::move(dataFolder)) {
  bool damaged = false;
  const std::vector<ScheduledNotification> schedule = Read(file(), damaged);
  if (damaged)
    Store({});
  if (!openedFromNotification)
    return;
  if (const auto due = EarliestDue(schedule, now)) {
    Log::Info(std::string(kPrefix) + "opened from notification " + std::to_string(due->id) + " \"" +
              due->title + "\"");
    // Set even when the intent data is empty, so a launch from a notification without data still
    // differs from a normal start, where the optional holds nothing.
    launchIntent_ = due->intentData;
  } else {
    Log::Info(std::string(kPrefix) +
              "--opened-from-notification: no notification is due; starting normally");
  }
}

std::optional<ScheduledNotification> DesktopNotifications::EarliestDue(
    const std::vector<ScheduledNotification>& schedule, int64_t now) {
  std::optional<ScheduledNotification> earliest;
  for (const ScheduledNotification& n : schedule) {
    // The strict comparison lets the first of equal times win: at now = 100, fire times 90, 40, 40
    // and 120 give the first 40.
    if (n.fireTime <= now && (!earliest || n.fireTime < earliest->fireTime))
      earliest = n;
  }
  return earliest;
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
  const auto same = [&channel](const NotificationChannel& c) { return c.id == channel.id; };
  // Registering an id again replaces that channel in place and keeps its position.
  if (auto it = std::find_if(channels_.begin(), channels_.end(), same); it != channels_.end())
    *it = channel;
  else
    channels_.push_back(channel);
}

int DesktopNotifications::Schedule(ScheduledNotification notification) {
  bool damaged = false;
  std::vector<ScheduledNotification> schedule = Read(file(), damaged);
  int last = 0;
  // The new id is one above the highest in the file, whatever id the caller passed: 3 and 7 give
  // 8, an empty schedule gives 1. Starting from 0 keeps new ids positive, so 0 is free to report a
  // failed write.
  for (const ScheduledNotification& n : schedule)
    last = std::max(last, n.id);
  notification.id = last + 1;
  const int id = notification.id;
  schedule.push_back(std::move(notification));
  return Store(schedule) ? id : 0;
}

void DesktopNotifications::CancelAll() {
  Store({});
  // Ids start again at 1 after the file is emptied; without this a new reminder 1 would count as
  // already shown.
  shown_.clear();
}

void DesktopNotifications::SetNotifier(std::unique_ptr<DesktopNotifier> notifier) {
  notifier_ = std::move(notifier);
  // Keeps ShowDue from connecting to the bus over this choice; passing null therefore turns
  // showing off.
  notifierTried_ = true;
}

void DesktopNotifications::ShowDue(int64_t now) {
  if (!notifierTried_) {
    // Set before the attempt, so a failed connection is not tried again on later calls.
    notifierTried_ = true;
    notifier_ = ConnectSessionBusNotifier();
  }
  if (!notifier_)
    return;
  // Entries stay in the file after they are shown, while shown_ lasts only as long as this object,
  // so a new run shows those still due again.
  for (const ScheduledNotification& n : Load()) {
    // Shown once, even when the desktop refused it: a retry every second would spam the log.
    if (n.fireTime <= now && shown_.insert(n.id).second)
      notifier_->Show(n);
  }
}

std::optional<std::string> DesktopNotifications::LaunchIntentData() {
  return launchIntent_;
}

std::vector<ScheduledNotification> DesktopNotifications::Load() const {
  bool damaged = false;
  return Read(file(), damaged);
}

bool DesktopNotifications::Store(const std::vector<ScheduledNotification>& schedule) {
  Json list = Json::array();
  for (const ScheduledNotification& n : schedule)
    list.push_back(ToEntry(n));
  std::string error;
  // The folder must exist before the write; when creating it fails the write is skipped and
  // `error` keeps that reason.
  if (!Files::EnsureDirectory(dataFolder_, &error) ||
      !Files::WriteFileAtomically(file(), list.dump(1) + "\n", &error)) {
    Log::Warning(std::string(kPrefix) + "could not write " + file().string() + ": " + error);
    return false;
  }
  return true;
}

}  // namespace Platform
