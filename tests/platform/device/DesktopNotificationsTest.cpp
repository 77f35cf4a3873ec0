/*
 * Checks the desktop reminder schedule, which lives in a file in the data folder and is handed on
 * to a notifier when entries fall due. The centers are built with a folder, a flag saying the
 * start came from a notification, and the current time, so the tests choose the clock and need no
 * waiting. A second center on the same folder stands for the next run and sees only what the first
 * one stored. Damaged files are written directly, past the class, and a recording notifier takes
 * the place of the desktop's service.
 */
#include "platform/device/DesktopNotifications.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/device/DesktopNotifier.h"
#include "platform/files/Files.h"
#include "platform/serialize/Json.h"

namespace {

using Platform::DesktopNotifications;
using Platform::ScheduledNotification;

// Text and intent data are built from the title, so a test can tell from either which note came
// back. The title goes into the JSON unescaped and must therefore hold no quotes or backslashes.
ScheduledNotification Note(const std::string& title, int64_t fireTime) {
  ScheduledNotification n;
  n.channel = "io.kelvane.kel";
  n.title = title;
  n.text = title + " text";
  n.largeIcon = "app_icon";
  n.fireTime = fireTime;
  n.intentData = R"({"title":")" + title + R"("})";
  return n;
}

void WritePlain(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(DesktopNotifications, TheScheduleIsKeptInTheFileAndCancellingAllEmptiesIt) {
  KelTest::ScratchFolder data;
  {
    // Closed at the end of this scope, so what the next center loads can only have come from the
    // file.
    DesktopNotifications center(data.path(), false, 1000);
    EXPECT_EQ(center.Schedule(Note("a", 2000)), 1);
    EXPECT_EQ(center.Schedule(Note("b", 3000)), 2);
  }
  DesktopNotifications again(data.path(), false, 1000);
  const auto stored = again.Load();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, 1);
  EXPECT_EQ(stored[1].title, "b");
  EXPECT_EQ(stored[1].text, "b text");
  EXPECT_EQ(stored[1].fireTime, 3000);
  EXPECT_EQ(stored[1].largeIcon, "app_icon");
  EXPECT_EQ(stored[1].intentData, R"({"title":"b"})");
  // The file is what tools read: a list of plain objects.
  const auto json = Platform::Json::parse(*Platform::Files::ReadFile(again.file()));
  ASSERT_TRUE(json.is_array());
  EXPECT_EQ(json[0]["fireTime"], 2000);

  again.CancelAll();
  EXPECT_TRUE(again.Load().empty());
  // Ids start again at 1 once the schedule has been emptied.
  EXPECT_EQ(again.Schedule(Note("c", 4000)), 1);
}

TEST(DesktopNotifications, OpeningFromANotificationTakesTheEarliestThatIsDue) {
  struct Case {
    const char* name;
    int64_t now;
    std::optional<std::string> intent;
  };
  const std::vector<Case> cases = {
      {"nothing due yet", 500, std::nullopt},
      {"exactly due", 1000, R"({"title":"first"})"},
      {"several due: the earliest", 5000, R"({"title":"first"})"},
  };
  for (const Case& c : cases) {
    KelTest::ScratchFolder data;
    {
      DesktopNotifications writer(data.path(), false, 0);
      // Written out of time order, so taking the first entry in the file would give "later". At
      // 5000 both 1000 and 3000 are due and 1000 wins; 9000 is still ahead. A note whose time
      // equals now counts as due.
      writer.Schedule(Note("later", 3000));
      writer.Schedule(Note("first", 1000));
      writer.Schedule(Note("future", 9000));
    }
    KelTest::LogCapture log;
    DesktopNotifications center(data.path(), true, c.now);
    EXPECT_EQ(center.LaunchIntentData(), c.intent) << c.name;
    if (!c.intent) {
      bool said = false;
      for (const auto& line : log.Lines())
        said = said || line.find("no notification is due") != std::string::npos;
      EXPECT_TRUE(said) << c.name;
    }
  }
  KelTest::ScratchFolder data;
  // The note is due here too; only the flag differs from the cases above.
  DesktopNotifications writer(data.path(), false, 0);
  writer.Schedule(Note("due", 10));
  EXPECT_EQ(DesktopNotifications(data.path(), false, 100).LaunchIntentData(), std::nullopt)
      << "a normal start is not opened from a notification";
}

// In the last case the entries fall for a text id, no fireTime, not being an object, and a number
// as title. Only id 4 is left, and one bad entry must not cost the good ones beside it.
TEST(DesktopNotifications, ADamagedFileIsLoggedAndReplacedAndBadEntriesAreSkipped) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t kept;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{{{ nope", 0},
      {"binary", std::string("\0\xff\x01", 3), 0},
      {"an object, not a list", R"({"id":1})", 0},
      {"bad entries among good ones",
       R"([{"id":"x","fireTime":1},{"id":2},7,{"id":3,"fireTime":5,"title":9},)"
       R"({"id":4,"fireTime":50,"title":"ok"}])",
       1},
  };
  for (const Case& c : cases) {
    KelTest::ScratchFolder data;
    WritePlain(data.path() / DesktopNotifications::kFileName, c.bytes);
    KelTest::LogCapture log;
    DesktopNotifications center(data.path(), true, 100);
    // Checked before Load is called, so the damage has to be reported by the constructor.
    EXPECT_FALSE(log.Problems().empty()) << c.name;
    EXPECT_EQ(center.Load().size(), c.kept) << c.name;
    // The surviving entry was due at 50 and now is 100, so it opens the game even though it
    // carries no intent data of its own.
    EXPECT_EQ(center.LaunchIntentData().has_value(), c.kept > 0) << c.name;
    EXPECT_GT(center.Schedule(Note("new", 200)), 0) << c.name;
    EXPECT_EQ(center.Load().size(), c.kept + 1) << c.name;
  }
}

/// The desktop's notification service, as a list of what it was asked to show.
class RecordingNotifier final : public Platform::DesktopNotifier {
 public:
  // Writes into the test's own list, because the notifier itself is handed over to the center and
  // cannot be asked afterwards.
  explicit RecordingNotifier(std::vector<std::string>& shown) : shown_(shown) {}
  bool Show(const ScheduledNotification& n) override {
    shown_.push_back(n.title);
    return true;
  }

 private:
  std::vector<std::string>& shown_;
};

TEST(DesktopNotifications, InTheBackgroundEachReminderIsShownOnceWhenItFallsDue) {
  KelTest::ScratchFolder data;
  DesktopNotifications center(data.path(), false, 0);
  std::vector<std::string> shown;
  center.SetNotifier(std::make_unique<RecordingNotifier>(shown));
  center.Schedule(Note("first", 100));
  center.Schedule(Note("second", 200));
  center.ShowDue(50);
  EXPECT_TRUE(shown.empty());
  center.ShowDue(150);
  // "first" is still past its time at this second look and must not be shown again.
  center.ShowDue(160);
  EXPECT_EQ(shown, (std::vector<std::string>{"first"}));
  center.ShowDue(250);
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
  // A new schedule after a return to the game is shown again when due.
  center.CancelAll();
  // Ids restart after CancelAll, so this note has the id "first" had. Remembering shown ids across
  // the cancel would wrongly keep it back.
  center.Schedule(Note("again", 300));
  center.ShowDue(400);
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "again"}));
}

TEST(DesktopNotifications, WithoutASessionBusNothingIsShownAndNoBusIsStarted) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied before unsetenv, since the pointer from getenv may not outlive a change to the
  // environment. The pointer is later only compared with null, to tell an unset variable from an
  // empty one.
  const std::string restore = saved != nullptr ? saved : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  KelTest::LogCapture log;
  EXPECT_EQ(Platform::ConnectSessionBusNotifier(), nullptr);
  bool told = false;
  for (const std::string& line : log.Lines())
    told = told || line.find("no desktop session bus") != std::string::npos;
  EXPECT_TRUE(told);
  if (saved != nullptr)
    setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
}

}  // namespace
