/*
 * Checks which notifications get scheduled when the game goes to the background, and what is
 * reported when one of them opens it. Start brings a run up to load completion, Plan replaces the
 * configured plan in memory, and Background pauses the engine and reads the schedule back from the
 * data folder as "title@delay" strings. How far each slot has moved through its texts is kept in
 * the preferences, so it advances with each pause and outlives Restart. After a Restart the
 * services have to be set up again through Start.
 */
#include "services/notifications/LocalPush.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/localization/LocalKit.h"
#include "framework/notifications/MobileNotification.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/device/Notifications.h"
#include "platform/files/Files.h"
#include "platform/prefs/Preferences.h"
#include "platform/serialize/Json.h"
#include "services/ServicesModule.h"
#include "services/loader/Loader.h"

namespace {

using Infrastructure::Config;
using Infrastructure::LocalPush;
using Item = Infrastructure::Model::Notifications::Item;

class LocalPushTest : public KelTest::SceneFixture {
 protected:
  LocalPushTest() { Start(); }

  /// A run up to load completion, with `remote` as the remote values.
  void Start(std::map<std::string, std::string> remote = {}) {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
    fake->remote = std::move(remote);
    Corvix::MobileNotification::Initialize();
    Step();
    // Comes before completion is raised by hand on the next line, because a handler subscribed
    // after that would miss it.
    LocalPush::Initialize();
    Infrastructure::Loader::OnLoadCompleted().Invoke();
  }
  void Plan(std::vector<Item> items) {
    // A local plan is scheduled even with this flag at 0; in a remote plan, 0 means that the plan
    // is ignored.
    Config::Notifications().notifications = 0;
    Config::Notifications().items = std::move(items);
  }
  /// The titles a trip to the background schedules.
  std::vector<std::string> Background() {
    // Pausing is what triggers the scheduling. A separate reader on the same folder then loads the
    // result while the engine is still paused, so the titles are those actually stored.
    engine().SetPaused(true);
    std::vector<std::string> titles;
    for (const auto& n : Platform::DesktopNotifications(dataDir(), false, 0).Load())
      titles.push_back(n.title + "@" +
                       std::to_string(Corvix::MobileNotification::DecodeUserData(n.intentData)
                                          .value_or(Corvix::MobileNotification::UserData{})
                                          .delayTime));
    engine().SetPaused(false);
    return titles;
  }

  std::shared_ptr<KelTest::FakeServices> fake;
};

Item Slot(int delay, std::vector<std::string> texts) {
  Item item;
  item.delaySeconds = delay;
  item.texts = std::move(texts);
  return item;
}

TEST_F(LocalPushTest, EachSlotMovesOnToItsNextTextEveryTimeAndAcrossRuns) {
  // Only the first and last slots yield a notification: the second has no texts and the third's 5
  // seconds are too short. The first alternates between A and B, while the last has one text and
  // repeats it.
  Plan({Slot(3600, {"A|a", "B|b"}), Slot(60, {}), Slot(5, {"Short|s"}), Slot(86400, {"C|c"})});
  EXPECT_EQ(Background(), (std::vector<std::string>{"A@3600", "C@86400"}));
  EXPECT_EQ(Background(), (std::vector<std::string>{"B@3600", "C@86400"}));
  // The stored number is not wrapped to the number of texts: after A and B it is 2, and the next
  // run starts at A again.
  EXPECT_EQ(Platform::Prefs::GetInt(LocalPush::IndexKey(0)), 2);
  EXPECT_FALSE(Platform::Prefs::HasKey(LocalPush::IndexKey(1)));  // no texts: not counted
  EXPECT_EQ(Platform::Prefs::GetInt(LocalPush::IndexKey(2)), 2);  // counted, below the minimum

  Restart(DefaultOptions());
  Start();
  Plan({Slot(3600, {"A|a", "B|b"})});
  EXPECT_EQ(Background(), (std::vector<std::string>{"A@3600"}));
  // An edited preference cannot point before the first text.
  Platform::Prefs::SetInt(LocalPush::IndexKey(0), -7);
  // In C++ -7 % 2 is -1, so a bare remainder would point before the first text. Here counting
  // restarts at A and goes on to B.
  EXPECT_EQ(Background(), (std::vector<std::string>{"A@3600"}));
  EXPECT_EQ(Background(), (std::vector<std::string>{"B@3600"}));
}

TEST_F(LocalPushTest, AKeyIsScheduledInTheCurrentLanguageWhenItsTextHasATitle) {
  ASSERT_TRUE(Corvix::LocalKit::LoadFromJson(
      R"({"Notif.Come": ["Come back|Race now", "Persian title|Persian body"],
          "Notif.NoBar": ["Just words", "Just words too"]})"));
  struct Case {
    const char* text;
    int language;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"Notif.Come", 0, {"Come back@60"}},
      {"Notif.Come", 1, {"Persian title@60"}},
      {"Notif.NoBar", 0, {}},
      {"Notif.Unknown", 0, {}},
  };
  for (const Case& c : cases) {
    Corvix::LocalKit::SetLanguageIndex(c.language, false);
    // The slot's counter carries over from the previous case, but with a single text each turn
    // picks the same one.
    Plan({Slot(60, {c.text})});
    EXPECT_EQ(Background(), c.titles) << c.text << " " << c.language;
  }
}

TEST_F(LocalPushTest, TheConfiguredPlanIsLanguageKeysEveryLanguageCanSchedule) {
  const auto table =
      Platform::Files::ReadFile(std::filesystem::path(KEL_RESOURCES) / "LocalKit" / "Texts_1.json");
  ASSERT_TRUE(table && Corvix::LocalKit::LoadFromJson(*table));
  const auto& items = Config::Notifications().items;
  ASSERT_FALSE(items.empty());
  for (const Item& item : items) {
    for (const std::string& text : item.texts) {
      // A bar would mean literal text in the plan; entries have to be keys, so that the language
      // table supplies the title and body.
      EXPECT_EQ(text.find('|'), std::string::npos) << text;
      EXPECT_TRUE(Corvix::LocalKit::Exist(text)) << text;
      for (int language : {0, 1}) {
        Corvix::LocalKit::SetLanguageIndex(language, language == 1);
        const std::string shown = Corvix::LocalKit::Get(text);
        const size_t bar = shown.find('|');
        // Requires something on both sides of the bar: "A|a" passes with bar 1 and size 3, while
        // "A|" fails because 2 is not less than 2.
        EXPECT_TRUE(bar != std::string::npos && bar > 0 && bar + 1 < shown.size())
            << text << " in " << language << ": " << shown;
      }
    }
  }
  // One notification per slot, so a slot with too short a delay or no usable text would lower the
  // count.
  EXPECT_EQ(Background().size(), items.size());
}

TEST_F(LocalPushTest, ARemotePlanReplacesTheConfiguredOneOnlyWhenReadableAndSwitchedOn) {
  struct Case {
    const char* name;
    std::string remote;
    std::vector<std::string> titles;
    bool warned;
  };
  const std::string good =
      R"({"notifications":1,"items":[{"mode":1,"delaySeconds":120,"texts":["R|r"]}]})";
  // `warned` separates remote plans that are passed over quietly (switched off, too short) from
  // those logged as problems (broken JSON, a list, items of the wrong kind). In these five cases
  // the local plan stays in force.
  const std::vector<Case> cases = {
      {"served", good, {"R@120"}, false},
      {"switched off", R"({"notifications":0,"items":[{"texts":["R|r"]}]})", {"Local@30"}, false},
      {"too short", "{}", {"Local@30"}, false},
      {"not JSON", "{\"notifications\":1,", {"Local@30"}, true},
      {"a list", R"([1,2,3,4,5])", {"Local@30"}, true},
      {"wrong kinds", R"({"notifications":1,"items":"R|r"})", {"Local@30"}, true},
  };
  for (const Case& c : cases) {
    Restart(DefaultOptions());
    // Has to stand between Restart and Start: the remote plan is taken over during Start, and
    // setting the local one later would overwrite it.
    Plan({Slot(30, {"Local|l"})});
    KelTest::LogCapture log;
    Start({{"notifications", c.remote}});
    EXPECT_EQ(Background(), c.titles) << c.name;
    EXPECT_EQ(!log.Problems().empty(), c.warned) << c.name;
  }
}

TEST_F(LocalPushTest, OpeningFromANotificationIsReportedOnceWithItsTitleAndDelay) {
  EXPECT_TRUE(fake->Events("notif_open").empty());
  {
    // Writes a record straight into the data folder, as if an earlier run had scheduled it, for
    // the next run to find.
    Platform::DesktopNotifications writer(dataDir(), false, 0);
    Platform::ScheduledNotification n;
    n.fireTime = 1;
    n.intentData = R"({"delayTime":86400,"title":"Come back","body":"Race"})";
    writer.Schedule(n);
  }
  Platform::EngineOptions options = DefaultOptions();
  options.openedFromNotification = true;
  Restart(options);
  Start();
  const auto events = fake->Events("notif_open");
  // Start installed a new fake, so this counts the events of the second run alone.
  ASSERT_EQ(events.size(), 1u);
  const auto params = Platform::Json::parse(events[0]);
  EXPECT_EQ(params.value("title", ""), "Come back");
  EXPECT_EQ(params.value("delay", ""), "86400");
}

}  // namespace
