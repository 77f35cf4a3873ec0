// The real executable leaves its reminders behind when it quits, and a later start can be one
// opened from a reminder.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "platform/files/Files.h"
#include "platform/serialize/Json.h"

namespace {

std::string RunKel(const std::string& args, const std::filesystem::path& data, int& code) {
  const auto out = data / "output.txt";
  const std::string command = std::string("'") + KEL_BINARY + "' --headless --frames 300 " +
                              "--data-dir '" + data.string() + "' " + args + " > '" + out.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The parameters of every "notif_open" event of the run.
std::vector<Platform::Json> OpenEvents(const std::filesystem::path& data) {
  std::vector<Platform::Json> found;
  std::ifstream lines(data / "events.jsonl");
  for (std::string line; std::getline(lines, line);) {
    const auto json = Platform::Json::parse(line, nullptr, false);
    if (json.is_object() && json.value("event", "") == "notif_open")
      found.push_back(json["params"]);
  }
  return found;
}

Platform::Json ReadSchedule(const std::filesystem::path& data) {
  const auto bytes = Platform::Files::ReadFile(data / "notifications.json");
  return bytes ? Platform::Json::parse(*bytes, nullptr, false) : Platform::Json();
}

TEST(NotificationRun, QuittingSchedulesThePlanAndAStartFromTheEarliestDueOneIsReported) {
  KelTest::ScratchFolder data;
  int code = -1;
  std::string output = RunKel("", data.path(), code);
  ASSERT_EQ(code, 0) << output;
  Platform::Json schedule = ReadSchedule(data.path());
  ASSERT_TRUE(schedule.is_array()) << output;
  // The configured plan's two slots, and the daily reward's own reminder.
  ASSERT_EQ(schedule.size(), 3u) << schedule.dump();
  for (const auto& n : schedule) {
    const auto intent = Platform::Json::parse(n.value("intentData", ""), nullptr, false);
    ASSERT_TRUE(intent.is_object()) << n.dump();
    EXPECT_GE(intent.value("delayTime", 0), 10);
    EXPECT_EQ(n.value("largeIcon", ""), "app_icon");
  }
  EXPECT_EQ(schedule[0]["title"], "Come back and race!");
  EXPECT_EQ(schedule[2]["title"], "Daily reward");

  // Nothing is due yet (the daily reward's first reminder is only seconds away, so every time
  // is moved well ahead): a normal start.
  for (auto& n : schedule)
    n["fireTime"] = n.value("fireTime", int64_t{0}) + 100000;
  ASSERT_TRUE(
      Platform::Files::WriteFileAtomically(data.path() / "notifications.json", schedule.dump()));
  output = RunKel("--opened-from-notification", data.path(), code);
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("no notification is due"), std::string::npos) << output;
  EXPECT_TRUE(OpenEvents(data.path()).empty());

  // Two reminders whose time has passed: the earlier one opens the game.
  schedule = ReadSchedule(data.path());
  ASSERT_EQ(schedule.size(), 3u);
  schedule[0]["fireTime"] = 2000;
  schedule[1]["fireTime"] = 1000;
  ASSERT_TRUE(
      Platform::Files::WriteFileAtomically(data.path() / "notifications.json", schedule.dump()));
  output = RunKel("--opened-from-notification", data.path(), code);
  ASSERT_EQ(code, 0) << output;
  const auto opened = OpenEvents(data.path());
  ASSERT_EQ(opened.size(), 1u) << output;
  EXPECT_EQ(opened[0].value("title", ""), schedule[1].value("title", ""));
  EXPECT_EQ(opened[0].value("delay", ""), "259200");
}

TEST(NotificationRun, ADamagedScheduleIsReplacedAndTheGameStarts) {
  KelTest::ScratchFolder data;
  std::ofstream(data.path() / "notifications.json") << "[{\"id\": \"oops\"";
  int code = -1;
  const std::string output = RunKel("--opened-from-notification", data.path(), code);
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("notifications.json is damaged"), std::string::npos) << output;
  EXPECT_NE(output.find("Start-up complete"), std::string::npos) << output;
  EXPECT_TRUE(OpenEvents(data.path()).empty());
  EXPECT_TRUE(ReadSchedule(data.path()).is_array());
}

}  // namespace
