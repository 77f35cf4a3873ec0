#include "platform/device/DesktopNotifications.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/files/Files.h"
#include "platform/serialize/Json.h"

namespace {

using Platform::DesktopNotifications;
using Platform::ScheduledNotification;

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
  DesktopNotifications writer(data.path(), false, 0);
  writer.Schedule(Note("due", 10));
  EXPECT_EQ(DesktopNotifications(data.path(), false, 100).LaunchIntentData(), std::nullopt)
      << "a normal start is not opened from a notification";
}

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
    EXPECT_FALSE(log.Problems().empty()) << c.name;
    EXPECT_EQ(center.Load().size(), c.kept) << c.name;
    EXPECT_EQ(center.LaunchIntentData().has_value(), c.kept > 0) << c.name;
    EXPECT_GT(center.Schedule(Note("new", 200)), 0) << c.name;
    EXPECT_EQ(center.Load().size(), c.kept + 1) << c.name;
  }
}

}  // namespace
