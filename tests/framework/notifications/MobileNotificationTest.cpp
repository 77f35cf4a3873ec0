/*
 * Drives mobile notifications through a running scene and checks what ends up in the desktop
 * backend's stored schedule. The fixture registers the module, initializes notifications and steps
 * one frame, so the component is running before a test acts. Tests then send, pause, quit, resume
 * or restart, and read the outcome through a separate DesktopNotifications on the same data
 * directory. They therefore see what was saved, not what the live center holds in memory.
 */
#include "framework/notifications/MobileNotification.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/device/DesktopNotifier.h"
#include "platform/device/Notifications.h"

namespace {

using Corvix::MobileNotification;
using Platform::DesktopNotifications;

// Whole seconds since the epoch, the unit of fireTime. The fraction is cut off, so two calls close
// together can still differ by one.
int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class MobileNotificationTest : public KelTest::SceneFixture {
 protected:
  MobileNotificationTest() { Start(); }

  // Also called by tests after Restart, so that the module is registered and the component started
  // in the new engine too. The step must come last: Initialize alone does not let the component
  // start.
  void Start() {
    Corvix::RegisterModule();
    MobileNotification::Initialize();
    Step();  // the component starts
  }
  // Builds a new reader on each call, so the result reflects what the live center has saved so
  // far. It is a snapshot and does not follow later changes.
  std::vector<Platform::ScheduledNotification> Scheduled() {
    return DesktopNotifications(dataDir(), false, 0).Load();
  }
};

TEST_F(MobileNotificationTest, OnlyATitleAndAMessageWithALongEnoughDelayAreScheduled) {
  struct Case {
    int delay;
    const char* text;
    const char* title;  // nullptr: nothing scheduled
    const char* body;
  };
  // The limit is inclusive: 10 is scheduled and 9 is not. Text is split at the bars and what
  // follows a second bar is dropped, so "Hi|Come back|and more" gives the body "Come back".
  const std::vector<Case> cases = {
      {10, "Hi|Come back", "Hi", "Come back"}, {9, "Hi|Come back", nullptr, nullptr},
      {-5, "Hi|Come back", nullptr, nullptr},  {60, "Hi|Come back|and more", "Hi", "Come back"},
      {60, "Hi|", nullptr, nullptr},           {60, "|Come back", nullptr, nullptr},
      {60, "no bar", nullptr, nullptr},        {60, "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Without this, a notification from the previous case would remain and break both the empty
    // check and the count of one.
    Platform::Notifications::Center().CancelAll();
    // Taken before the send so the fire time can be bracketed. With a delay of 10 and a clock
    // reading 1000 here, 1010 passes, and so does 1011 if the second ticks over during the send.
    const int64_t before = UnixNow();
    MobileNotification::SendNotification(c.delay, std::string(c.text), std::string("app_icon"));
    const auto scheduled = Scheduled();
    if (c.title == nullptr) {
      EXPECT_TRUE(scheduled.empty()) << c.delay << " " << c.text;
      continue;
    }
    ASSERT_EQ(scheduled.size(), 1u) << c.text;
    const auto& n = scheduled[0];
    EXPECT_EQ(n.title, c.title);
    EXPECT_EQ(n.text, c.body);
    EXPECT_EQ(n.largeIcon, "app_icon");
    EXPECT_GE(n.fireTime, before + c.delay);
    EXPECT_LE(n.fireTime, UnixNow() + c.delay);
    const auto data = MobileNotification::DecodeUserData(n.intentData);
    ASSERT_TRUE(data.has_value()) << n.intentData;
    EXPECT_EQ(data->delayTime, c.delay);
    EXPECT_EQ(data->title, c.title);
    EXPECT_EQ(data->body, c.body);
    // Encoding the decoded data must give back the very same string, so field order and formatting
    // have to stay stable as well as the values.
    EXPECT_EQ(n.intentData, MobileNotification::EncodeUserData(*data));
  }
}

TEST_F(MobileNotificationTest, PauseAndQuitScheduleOnceAndResumeCancelsAndReArms) {
  int raised = 0;
  // The component only raises the event; the handler decides what to send. The counter therefore
  // shows how often scheduling was asked for, apart from what was stored.
  MobileNotification::OnScheduleNotification().Subscribe([&raised] {
    ++raised;
    MobileNotification::SendNotification(10, std::string("T|M"), std::string("app_icon"));
  });
  engine().SetPaused(true);
  world().SendApplicationPause(true);  // a second pause without a resume
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(MobileNotification::localPushScheduled());
  EXPECT_EQ(Scheduled().size(), 1u);
  world().SendApplicationQuit();  // quitting from the background schedules nothing more
  EXPECT_EQ(raised, 1);

  // The notification had 10 seconds to run and is still cancelled. Clearing the scheduled flag
  // here is what lets the quit below raise the event a second time.
  engine().SetPaused(false);  // even a notification not yet due is gone
  EXPECT_TRUE(Scheduled().empty());
  EXPECT_FALSE(MobileNotification::localPushScheduled());

  world().SendApplicationQuit();
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(Scheduled().size(), 1u);
}

TEST_F(MobileNotificationTest, InTheBackgroundADueReminderIsShownOnTheDesktop) {
  // Stands in for the real desktop notifier. The center takes ownership of it, so it writes to a
  // vector the test holds instead of keeping the results itself.
  struct Recorder final : Platform::DesktopNotifier {
    explicit Recorder(std::vector<std::string>& shown) : shown(shown) {}
    bool Show(const Platform::ScheduledNotification& n) override {
      shown.push_back(n.title);
      return true;
    }
    std::vector<std::string>& shown;
  };
  std::vector<std::string> shown;
  // A cast to a reference throws if the center is some other kind, which fails the test at once
  // instead of going on with a null pointer.
  auto& center = dynamic_cast<DesktopNotifications&>(Platform::Notifications::Center());
  center.SetNotifier(std::make_unique<Recorder>(shown));
  Platform::ScheduledNotification due;
  due.title = "Due";
  // One second in the past, so it is due from the first frame and only the game being in the
  // foreground can hold it back.
  due.fireTime = UnixNow() - 1;
  center.Schedule(due);

  Step(3);
  EXPECT_TRUE(shown.empty()) << "in the game the player sees the game";
  engine().SetPaused(true);
  Step(3);
  // Three frames ran in the background, yet one entry is expected: a shown reminder is not shown
  // again.
  EXPECT_EQ(shown, std::vector<std::string>{"Due"});
}

TEST_F(MobileNotificationTest, AStartCancelsWhatWasScheduledAndRegistersTheChannel) {
  // The long delay keeps it from coming due during the test, so its disappearance can only come
  // from the cancelling at start.
  MobileNotification::SendNotification(100, std::string("T|M"), std::string("app_icon"));
  ASSERT_EQ(Scheduled().size(), 1u);
  Restart(DefaultOptions());
  Start();
  EXPECT_TRUE(Scheduled().empty());
  auto& center = dynamic_cast<DesktopNotifications&>(Platform::Notifications::Center());
  ASSERT_EQ(center.channels().size(), 1u);
  EXPECT_EQ(center.channels()[0].description, "Generic notifications");
  EXPECT_EQ(center.channels()[0].importance, Platform::NotificationChannel::Importance::High);
  EXPECT_FALSE(MobileNotification::receivedUserData().has_value());
}

TEST_F(MobileNotificationTest, TheLaunchingNotificationsDataIsReadDefensively) {
  struct Case {
    const char* name;
    std::string intent;
    // Decoding and warning are checked apart, because an empty intent gives no data and yet is no
    // problem worth logging.
    bool decoded;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"good", R"({"delayTime":86400,"title":"Hi","body":"Come back"})", true, false},
      {"empty", "", false, false},
      {"malformed", R"({"delayTime":86400,"title":)", false, true},
      {"not an object", R"(["Hi"])", false, true},
      {"wrong kinds", R"({"delayTime":"soon","title":5})", false, true},
  };
  for (const Case& c : cases) {
    {
      // Writes the stored schedule directly, as an earlier run would have left it. The scope ends
      // the writer before the engine restarts on the same directory.
      DesktopNotifications writer(dataDir(), false, 0);
      writer.CancelAll();
      Platform::ScheduledNotification n;
      n.title = "Hi";
      // One second after the epoch, so the notification counts as long since fired.
      n.fireTime = 1;
      n.intentData = c.intent;
      writer.Schedule(n);
    }
    Platform::EngineOptions options = DefaultOptions();
    options.openedFromNotification = true;
    Restart(options);
    // Capturing starts after the restart and before Start, so only what is logged while
    // notifications start up decides the warned check.
    KelTest::LogCapture log;
    Start();
    const auto& data = MobileNotification::receivedUserData();
    EXPECT_EQ(data.has_value(), c.decoded) << c.name;
    EXPECT_EQ(!log.Problems().empty(), c.warned) << c.name;
    if (c.decoded) {
      EXPECT_EQ(data->delayTime, 86400);
      EXPECT_EQ(data->title, "Hi");
      EXPECT_EQ(data->body, "Come back");
    }
  }
}

TEST_F(MobileNotificationTest, TheTestCommandNeedsALongEnoughDelayAndSchedulesNothing) {
  KelTest::LogCapture log;
  MobileNotification::TestNotif(9);
  MobileNotification::TestNotif(10);
  EXPECT_TRUE(Scheduled().empty());
  const auto lines = log.Lines();
  // The refused delay of 9 logs the line and the accepted 10 does not, hence exactly one. The
  // whole line is compared, so the logged text must match to the character.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Delay must be greater that 10 !"), 1);
}

}  // namespace
