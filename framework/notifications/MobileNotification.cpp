/*
 * Plans local notifications for the time the app is away. Going to the background or quitting
 * raises an event once, whose handlers can call SendNotification(); coming back cancels what is
 * pending and allows the next round. At start it decodes the data of a notification that launched
 * the app, cancels old notifications and registers the channel. Shared values live in the engine
 * state, so the static accessors work without an instance.
 */
#include "framework/notifications/MobileNotification.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "framework/console/ConsoleCommand.h"
#include "platform/device/Application.h"
#include "platform/device/Notifications.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/object/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"
#include "platform/time/Calendar.h"

namespace Corvix {
namespace {

constexpr const char* kPrefix = "[LocalPush] ";

struct NotificationState {
  Platform::Ref<MobileNotification> instance;
  bool localPushScheduled = false;
  std::optional<MobileNotification::UserData> receivedUserData;
  Platform::Event<> onSchedule;
};

NotificationState& State() {
  return Platform::EngineState<NotificationState>();
}

int64_t UnixNow() {
  return Platform::Calendar::UnixSeconds();
}

}  // namespace

void MobileNotification::Initialize() {
  if (State().instance)
    return;
  // Awake() of the new component records it as the instance.
  auto& object = Platform::GameObject::Create("MobileNotification");
  object.AddComponent<MobileNotification>();
  Platform::DontDestroyOnLoad(object);
}

MobileNotification* MobileNotification::instance() {
  return State().instance.get();
}

bool MobileNotification::localPushScheduled() {
  return State().localPushScheduled;
}

const std::optional<MobileNotification::UserData>& MobileNotification::receivedUserData() {
  return State().receivedUserData;
}

Platform::Event<>& MobileNotification::OnScheduleNotification() {
  return State().onSchedule;
}

std::optional<MobileNotification::UserData> MobileNotification::DecodeUserData(
    std::string_view json) {
  const Platform::Json parsed = Platform::Json::parse(json, nullptr, /*allow_exceptions=*/false);
  UserData data;
  // With exceptions off, malformed text parses to a value that is no object, so this test catches
  // it as well as JSON of another kind.
  if (!parsed.is_object() || !Platform::FromJson(parsed, data, "notification data")) {
    Platform::Log::Warning(std::string(kPrefix) + "the launching notification's data is not " +
                           "readable, ignored: " + std::string(json.substr(0, 200)));
    return std::nullopt;
  }
  return data;
}

std::string MobileNotification::EncodeUserData(const UserData& data) {
  return Platform::ToJson(data).dump();
}

void MobileNotification::SendNotification(int delaySeconds, const std::string& text,
                                          const std::string& largeIcon) {
  if (text.empty())
    return;
  // The form is "title|message"; a second bar ends the message. "Title|Body|x" has bars at 5 and
  // 10, so the message is the 4 characters "Body".
  const size_t bar = text.find('|');
  if (bar == std::string::npos)
    return;
  const size_t end = text.find('|', bar + 1);
  const std::string title = text.substr(0, bar);
  const std::string message =
      text.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
  // "|Body" and "Title|" are dropped without a log line.
  if (title.empty() || message.empty())
    return;
  SendNotification(delaySeconds, title, message, largeIcon);
}

void MobileNotification::SendNotification(int delaySeconds, const std::string& title,
                                          const std::string& message,
                                          const std::string& largeIcon) {
  // A delay equal to minDelay still passes.
  if (delaySeconds < minDelay)
    return;
  Platform::ScheduledNotification n;
  // Must stay the id under which Start() registers the channel, or the notification would name a
  // channel this class never registered.
  n.channel = Platform::Application::identifier();
  n.title = title;
  n.text = message;
  n.largeIcon = largeIcon;
  // An absolute time in Unix seconds: a delay of 60 at 1000 gives 1060.
  n.fireTime = UnixNow() + delaySeconds;
  // If this notification launches the app, Start() gets this text back and decodes it.
  n.intentData = EncodeUserData(UserData{delaySeconds, title, message});
  Platform::Notifications::Center().Schedule(std::move(n));
  Platform::Log::Info(std::string(kPrefix) + "Scheduled notification delay " +
                      std::to_string(delaySeconds) + ":" + title + "|" + message);
}

void MobileNotification::TestNotif(int delaySeconds) {
  if (delaySeconds < minDelay) {
    Platform::Log::Info("Delay must be greater that " + std::to_string(minDelay) + " !");
    return;
  }
  SendNotification(delaySeconds, std::string("This is a test!"), std::string("app_icon"));
}
KEL_CONSOLE_COMMAND(&MobileNotification::TestNotif, "game", "notif",
                    "(delayInSeconds) : Test local notification system", "delayInSeconds");

void MobileNotification::Awake() {
  State().instance = this;
}

void MobileNotification::Start() {
  Platform::NotificationCenter& center = Platform::Notifications::Center();
  // No data leaves the stored value alone; unreadable data sets it to none.
  if (const auto intent = center.LaunchIntentData(); intent && !intent->empty())
    State().receivedUserData = DecodeUserData(*intent);
  // Notifications left from the last run go; the next pause or quit raises the event for new ones.
  center.CancelAll();
  Platform::NotificationChannel channel;
  channel.id = Platform::Application::identifier();
  channel.name = Platform::Application::productName();
  channel.description = "Generic notifications";
  channel.importance = Platform::NotificationChannel::Importance::High;
  channel.badge = false;
  channel.lights = false;
  channel.vibration = false;
  channel.bypassDoNotDisturb = false;
  channel.lockScreen = Platform::NotificationChannel::LockScreen::Private;
  center.RegisterChannel(channel);
}

void MobileNotification::Schedule() {
  NotificationState& state = State();
  if (state.localPushScheduled)
    return;
  // Set before the handlers run, so a handler that leads back here, or a quit after a pause, does
  // not plan everything twice.
  state.localPushScheduled = true;
  // Plain calls: a handler that throws ends this round, as the engine logs it.
  state.onSchedule.Invoke();
}

void MobileNotification::Update() {
  // In the background, a reminder that falls due is shown as the phone would show it.
  if (!inBackground_)
    return;
  const int64_t now = Platform::Calendar::UnixSeconds();
  // Update() runs every frame but the clock counts whole seconds, so one check per second is
  // enough.
  if (now == lastDueCheck_)
    return;
  lastDueCheck_ = now;
  Platform::Notifications::Center().ShowDue(now);
}

void MobileNotification::OnApplicationPause(bool paused) {
  inBackground_ = paused;
  if (paused) {
    Schedule();
    return;
  }
  Platform::Notifications::Center().CancelAll();
  // Without this reset the next pause would plan nothing, although the line above has cancelled
  // the earlier round.
  State().localPushScheduled = false;
}

void MobileNotification::OnApplicationQuit() {
  Schedule();
}

}  // namespace Corvix
