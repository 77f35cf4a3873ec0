// Local reminders while the player is away: the one "MobileNotification" object schedules them
// when the application goes to the background or quits (by raising OnScheduleNotification for
// whoever has something to remind of) and cancels them all when it comes back, so none fires
// while the game is played. It also keeps the data of the notification the game was opened
// from. What to remind of is the subscribers' business; the device part is the platform's.
#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>

#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class MobileNotification : public Platform::Component {
 public:
  /// The shortest delay, in seconds, that is scheduled.
  static constexpr int minDelay = 10;

  /// Carried inside every notification as its intent data (JSON).
  struct UserData {
    int delayTime = 0;
    std::string title;
    std::string body;
    KEL_FIELDS(delayTime, title, body)
  };

  KEL_NO_FIELDS

  /// The start-up hook: the persistent object "MobileNotification", created once.
  static void Initialize();
  static MobileNotification* instance();

  /// Notifications have been scheduled for the current time in the background.
  static bool localPushScheduled();
  /// The data of the notification that launched the application, if any.
  static const std::optional<UserData>& receivedUserData();
  /// Raised when notifications must be scheduled; handlers run in subscription order.
  static Platform::Event<>& OnScheduleNotification();

  /// `text` is "title|message" (further parts are ignored); anything else schedules nothing.
  static void SendNotification(int delaySeconds, const std::string& text,
                               const std::string& largeIcon);
  /// Schedules one notification `delaySeconds` from now; shorter delays than minDelay are
  /// dropped.
  static void SendNotification(int delaySeconds, const std::string& title,
                               const std::string& message, const std::string& largeIcon);
  /// The debug check: a test text (which has no title, so nothing is scheduled) or a log line
  /// about the delay.
  static void TestNotif(int delaySeconds);

  /// Intent data as UserData; none (logged) for anything that is not such a JSON object.
  static std::optional<UserData> DecodeUserData(std::string_view json);
  static std::string EncodeUserData(const UserData& data);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void Schedule();

  bool inBackground_ = false;
  /// The wall-clock second of the last look for due reminders.
  int64_t lastDueCheck_ = 0;
};

}  // namespace Corvix
