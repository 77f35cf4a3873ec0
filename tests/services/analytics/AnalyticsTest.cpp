/*
 * Checks the path from an analytics call to the JSON payload that reaches the services SDK, and
 * the way back for remote configuration. Flat lists of names and values are turned into JSON
 * objects, sent with a provider list, and read back through the fake's record of events. Currency
 * reports and log reports need Initialize first: the former are batched over time, the latter hook
 * into the log. Remote values are fetched by a retrying routine, so those tests set up the fake's
 * answers, start the fetch and step the clock past the retries.
 */
#include "services/analytics/Analytics.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/device/Application.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"
#include "services/ServicesModule.h"
#include "services/analytics/RemoteConfigTester.h"

namespace {

using Infrastructure::Analytics;
using Params = Analytics::Params;

class AnalyticsTest : public KelTest::SceneFixture {
 protected:
  AnalyticsTest() {
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
  }
  std::shared_ptr<KelTest::FakeServices> fake;
};

TEST_F(AnalyticsTest, ParametersBecomeACompactJsonObject) {
  struct Case {
    const char* name;
    // Names and values alternate in one flat list, so the number of entries must be even.
    Params args;
    std::string json;
  };
  // JSON has no literal for NaN, so it has to go out as the string "NaN" to keep the payload
  // valid.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"nothing", {}, "{}"},
      {"each kind",
       {std::string("s"), std::string("text"), std::string("n"), int32_t{-3}, std::string("f"),
        0.5f, std::string("third"), 1.0f / 3.0f},
       R"({"s":"text","n":-3,"f":0.5,"third":0.3333333})"},
      {"a bool and a none are left out",
       {std::string("b"), true, std::string("x"), std::monostate{}, std::string("k"), int32_t{1}},
       R"({"k":1})"},
      {"quotes and control characters",
       {std::string("say \"hi\""), std::string("a\\b\nc")},
       R"({"say \"hi\"":"a\\b\nc"})"},
      {"numbers that are not numbers", {std::string("v"), nan}, R"({"v":"NaN"})"},
  };
  for (const auto& c : cases) {
    // Reading the text also empties the builder, so a second read gives "{}" and nothing leaks
    // into the next event.
    Analytics::Jsoner json;
    json.AddParams(c.args);
    const std::string text = json.GetJsonAndClear();
    EXPECT_EQ(text, c.json) << c.name;
    EXPECT_TRUE(Platform::Json::accept(text)) << c.name;
    EXPECT_EQ(json.GetJsonAndClear(), "{}") << c.name << ": cleared";
  }
}

TEST_F(AnalyticsTest, ProviderListsFollowOneOrder) {
  using A = Analytics;
  EXPECT_EQ(A::Design::ProviderList(A::Default), "firebase");
  // Default already stands for firebase here, so naming both must not list it twice.
  EXPECT_EQ(A::Design::ProviderList(A::Default | A::Firebase), "firebase");
  EXPECT_EQ(A::Design::ProviderList(A::Default | A::Yandex), "firebase,yandex");
  // The flags are given in reverse to show that the output order is fixed and does not follow the
  // expression.
  EXPECT_EQ(A::Design::ProviderList(A::Tenjin | A::Appsflyer | A::Yandex),
            "yandex,appsflyer,tenjin");
  EXPECT_EQ(A::Design::ProviderList(A::None), "");
}

TEST_F(AnalyticsTest, EventsCarryTheDefaultsAndUniqueOnesGoOutOnce) {
  // These come after the event's own parameters, followed by the session and network fields. The
  // expected text compares the whole string, so a change in that order fails the test.
  Analytics::OnDefaulParams() = [] {
    return Params{std::string("current_level"), int32_t{4}, std::string("current_mode"),
                  std::string("Campaign")};
  };
  fake->online = false;
  Analytics::Level::Start(Analytics::Default, {std::string("level_number"), int32_t{4},
                                               std::string("level_type"), std::string("Campaign")});
  const auto starts = fake->Events("level_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(
      starts[0],
      R"({"level_number":4,"level_type":"Campaign","current_level":4,)"
      R"("current_mode":"Campaign","session_number":0,"session_time":0,"internet":"Offline"})");
  EXPECT_EQ(fake->Calls("logEvent")[0].args[0], "firebase");

  // The second call with the same name is swallowed. With false as the last argument the payload
  // stays "{}" even though default parameters are set.
  Analytics::Design::NewUniqueEvent(Analytics::Default, "app_loading_open", false);
  Analytics::Design::NewUniqueEvent(Analytics::Default, "app_loading_open", false);
  EXPECT_EQ(fake->Events("app_loading_open"), (std::vector<std::string>{"{}"}));

  KelTest::LogCapture log;
  // "b" has no value, which spoils the whole list: the well-formed pair "a" is dropped as well and
  // the event goes out with an empty object.
  Analytics::Design::NewEvent(Analytics::Default, "odd", false,
                              {std::string("a"), int32_t{1}, std::string("b")});
  EXPECT_EQ(fake->Events("odd"), (std::vector<std::string>{"{}"}));  // still sent
}

TEST_F(AnalyticsTest, CurrencyReportsAreMergedIntoOneEventASecond) {
  Infrastructure::Analytics::Initialize();
  // Three reports with the same reason and currency add up to one value, 3 * 5 = 15. The spend
  // below must not be netted against it and gets its own event.
  for (int i = 0; i < 3; ++i)
    Analytics::Resources::Earn("level_win", "gems", 5);
  Analytics::Resources::Spend("shop_ball", "gems", 2);
  Step(2);
  EXPECT_TRUE(fake->Events("earn_virtual_currency").empty());  // not before the second is up
  StepSeconds(1.1);
  const auto earned = fake->Events("earn_virtual_currency");
  ASSERT_EQ(earned.size(), 1u);
  const auto json = Platform::Json::parse(earned[0]);
  EXPECT_EQ(json["currency"], "gems");
  EXPECT_EQ(json["value"], 15);
  EXPECT_EQ(json["item_category"], "level_win");
  EXPECT_EQ(fake->Events("spend_virtual_currency").size(), 1u);
  // A further second without new reports must send nothing; a batch that was not emptied would
  // show up here as a second event.
  StepSeconds(1.1);
  EXPECT_EQ(fake->Events("earn_virtual_currency").size(), 1u);  // the batch went once
}

TEST_F(AnalyticsTest, LoggedProblemsBecomeErrorEventsButNeverReportThemselves) {
  Infrastructure::Analytics::Initialize();
  Platform::Log::Write(Platform::LogType::Warning, "low on \"memory\"");
  auto reports = fake->Events("kel_error");
  ASSERT_EQ(reports.size(), 1u);
  const auto json = Platform::Json::parse(reports[0]);
  EXPECT_EQ(json["type"], "warning");
  EXPECT_EQ(json["description"], "low on \"memory\"");

  Analytics::Crash::Report("exception", "boom", {"at a()", "at b()"});
  EXPECT_EQ(fake->Events("kel_error").back(),
            R"j({"type":"exception","description":"boom","stack0":"at a()","stack1":"at b()"})j");

  // A report that fails logs the failure, and that failure is not reported again.
  fake->throwOnEvent = "kel_error";
  // The failing call is itself recorded, so exactly one more is expected. The three frames below
  // leave time for a wrongly queued second report to appear.
  const size_t before = fake->Calls("logEvent").size();
  Platform::Log::Error("disk full");
  Step(3);
  EXPECT_EQ(fake->Calls("logEvent").size(), before + 1);
  fake->throwOnEvent.clear();

  // From another thread the report is made on the main thread, in the next frame.
  std::thread([] { Platform::Log::Error("from a worker"); }).join();
  // The worker has already been joined, so its message is waiting; the frame is what lets the main
  // thread send it.
  Step(1);
  EXPECT_EQ(Platform::Json::parse(fake->Events("kel_error").back())["description"],
            "from a worker");
}

/// Whether `text` holds a path from the file system's root: a '/' that opens a word.
bool HasRootedPath(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The test for i == 0 comes first because text[i - 1] does not exist there. The cast is needed
    // since isspace is undefined for negative char values. So "(/home" counts as rooted, while
    // "a/b" does not.
    const bool opensWord =
        i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])) ||
        std::string_view("([<\"'=,:;").find(text[i - 1]) != std::string_view::npos;
    if (text[i] == '/' && opensWord)
      return true;
  }
  return false;
}

TEST_F(AnalyticsTest, ErrorReportsNeverCarryAnAbsolutePath) {
  Infrastructure::Analytics::Initialize();
  const std::string data = Platform::Application::persistentDataPath();
  // Guards the test itself: with a relative data folder the checks below could pass without any
  // path having been cut.
  ASSERT_TRUE(HasRootedPath(data));
  Platform::Log::Error("[Profile] could not write " + data + "/profile.json");
  auto json = Platform::Json::parse(fake->Events("kel_error").back());
  EXPECT_EQ(json["description"], "[Profile] could not write profile.json");
  ASSERT_TRUE(json.contains("stack0"));  // the trace this very call made
  for (const auto& [key, value] : json.items()) {
    // Finding the prefix at position 0 selects the numbered stack entries and skips the other
    // fields of the event.
    if (key.rfind("stack", 0) == 0) {
      EXPECT_FALSE(HasRootedPath(value.get<std::string>())) << key << ": " << value;
    }
  }

  // Traces and descriptions made elsewhere are cut the same way.
  struct Case {
    std::string frame, sent;
  };
  // A rooted path shrinks to its last part, and what follows it, such as a line number or an
  // offset, stays. Relative paths and names without a slash are kept. A lone "/" has no last part,
  // so only the space before it remains.
  const std::vector<Case> frames = {
      {"/work/build/app/kel(+0x1a2b) [0x55d0c0]", "kel(+0x1a2b) [0x55d0c0]"},
      {"at Ball::Update (/home/ann/kel/game/gameplay/Ball.cpp:42)",
       "at Ball::Update (Ball.cpp:42)"},
      {"libc.so.6(__libc_start_main+0x80)", "libc.so.6(__libc_start_main+0x80)"},
      {"game/gameplay/Ball.cpp:42 a/b", "game/gameplay/Ball.cpp:42 a/b"},
      {"file=/tmp/x/core, then /", "file=core, then "},
  };
  std::vector<std::string> stack;
  for (const Case& c : frames)
    stack.push_back(c.frame);
  Analytics::Crash::Report("exception", data + "x/y and " + data + "/y and " + data, stack);
  json = Platform::Json::parse(fake->Events("kel_error").back());
  // Another folder that only starts like the data folder is left as it is.
  EXPECT_EQ(json["description"], data + "x/y and <data>/y and <data>");
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(json["stack" + std::to_string(i)], frames[i].sent) << frames[i].frame;
}

TEST_F(AnalyticsTest, RemoteValuesRetryTenTimesAndFallBackToTheirDefaults) {
  // A negative count makes each fetch fail, while a positive one, as in the tests below, fails
  // that many times and then succeeds.
  fake->failingFetches = -1;
  Analytics::RemoteConfig::WaitAndFetchRemoteConfig(0.0f);
  // Longer than ten attempts a second apart take, so an eleventh would have been recorded.
  StepSeconds(15.0);
  EXPECT_EQ(Analytics::RemoteConfig::Status(), Analytics::RemoteConfig::State::Failed);
  EXPECT_EQ(fake->Calls("fetchRemoteConfig").size(), 10u);

  // Set after the fetches were given up, yet still found below: Get asks the service when called
  // and does not depend on the status. The type of the default decides how the text is read.
  fake->remote = {{"count", "3"}, {"ratio", "0.25"}, {"half", "2.5"}, {"word", "hi"}};
  EXPECT_EQ(Analytics::RemoteConfig::Get("count", int32_t{7}), 3);
  EXPECT_EQ(Analytics::RemoteConfig::Get("half", int32_t{7}), 7);  // not a whole number
  EXPECT_EQ(Analytics::RemoteConfig::Get("ratio", 1.0f), 0.25f);
  EXPECT_EQ(Analytics::RemoteConfig::Get("word", 1.0f), 1.0f);
  EXPECT_EQ(Analytics::RemoteConfig::Get("missing", std::string("dflt")), "dflt");
}

TEST_F(AnalyticsTest, AnAnswerEndsTheStartUpWaitAndNamesTheTestVariant) {
  struct Case {
    std::string test, variant;
    bool property;
  };
  for (const Case& c : {Case{"speed", "fast", true}, Case{"speed", "", false}}) {
    // Each case needs a new run, or the status and answer of the previous one would end the wait
    // early.
    Restart(DefaultOptions());
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
    fake->failingFetches = 2;
    fake->remote = {{"ab_test_name", c.test}, {"ab_test_variant", c.variant}};
    Analytics::RemoteConfig::WaitAndFetchRemoteConfig(0.0f);
    bool waited = false;
    // The flag is passed as a parameter, not captured. The lambda is a temporary that is gone once
    // this statement ends, while the suspended routine still runs; its parameters live on in the
    // coroutine frame, and the reference points to a local that outlasts the steps below.
    Platform::RunTask([](bool& done) -> Platform::Task<> {
      co_await Analytics::RemoteConfig::WaitForAnswer();
      done = true;
    }(waited));
    StepSeconds(2.5);  // two failures a second apart, then the answer
    EXPECT_EQ(Analytics::RemoteConfig::Status(), Analytics::RemoteConfig::State::Received);
    EXPECT_TRUE(waited);
    const auto properties = fake->Calls("setUserProperty");
    // An empty variant means the player is in no group, so no user property is set. Otherwise the
    // name is built from the test name, "speed" giving "speed_variant".
    EXPECT_EQ(!properties.empty(), c.property) << c.variant;
    if (c.property) {
      EXPECT_EQ(properties[0].args, (std::vector<std::string>{"speed_variant", "fast"}));
    }
  }
}

TEST_F(AnalyticsTest, TheTesterReportsTheThreeValuesOnceTheConfigurationIsIn) {
  fake->failingFetches = 1;
  fake->remote = {{"int_value", "42"}, {"string_value", "hello"}, {"float_value", "1.5"}};
  // Added before the fetch starts, so the component has to wait for the answer instead of finding
  // it ready.
  Platform::GameObject::Create("Tester").AddComponent<Infrastructure::RemoteConfigTester>();
  Analytics::RemoteConfig::WaitAndFetchRemoteConfig(0.0f);
  StepSeconds(0.5);
  EXPECT_TRUE(fake->Events("remote_config_test").empty());  // the first fetch failed
  // The retry comes about a second after the first failure, so 1.5 s in total takes it in.
  StepSeconds(1.0);
  const auto reports = fake->Events("remote_config_test");
  ASSERT_EQ(reports.size(), 1u);
  const auto json = Platform::Json::parse(reports[0]);
  EXPECT_EQ(json["success"], "true");
  EXPECT_EQ(json["int_value"], 42);
  EXPECT_EQ(json["string_value"], "hello");
  EXPECT_EQ(json["float_value"], 1.5);
}

}  // namespace
