/*
 * Drives the desktop versions of the phone's native services as the game does: methods are called
 * by name on handles from the entry object, and many results come back later as messages to one
 * scene object. A test writes settings, restarts the engine with them, makes calls, steps frames,
 * then reads the recorded answers, the log, the events file or the shared folder. The restart
 * comes first because the handles, the recorder and the services pointer belong to a single engine
 * run. Later tests tap the drawn ad and banner cards through injected input.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MessageRecorder.h"
#include "SceneFixture.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/native/Native.h"
#include "platform/native/desktop/AdOverlay.h"
#include "platform/native/desktop/DesktopServices.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/window/Screen.h"

namespace {

using KelTest::LogCapture;
using KelTest::MessageRecorder;
using Platform::DesktopServices;
using Platform::GameObject;
using Platform::Json;
using Platform::Native;
using Platform::NativeObject;
using Handle = std::shared_ptr<NativeObject>;

/// An engine whose services read the given settings, the "Sablefin" object that takes their
/// answers, and the entry object, as the game's bridge sets them up.
class NativeServicesTest : public KelTest::SceneFixture {
 protected:
  /// `settings` is the settings file's text; empty runs without a file.
  void Start(const std::string& settings) {
    std::filesystem::path file;
    if (!settings.empty()) {
      file = dataDir() / "services.json";
      std::ofstream(file) << settings;
    }
    StartWith(file);
  }
  // Takes the path as it stands, so a test can also name a file that does not exist. It replaces
  // the log, the recorder, the entry and the services together, which lets one test call it
  // several times with different settings.
  void StartWith(const std::filesystem::path& file) {
    settingsFile = file;
    Platform::EngineOptions options = DefaultOptions();
    options.servicesFile = file;
    // Cleared before the restart because the services it points at end with the old engine.
    services = nullptr;
    Restart(options);
    log = std::make_unique<LogCapture>();  // after the restart, which drops listeners
    // Answers are addressed to an object by this name, so it must exist before the frame that
    // delivers the first one.
    GameObject& bridge = GameObject::Create("Sablefin");
    Platform::DontDestroyOnLoad(bridge);
    answers = &bridge.AddComponent<MessageRecorder>();
    entry = Native::Construct(DesktopServices::kEntryClass, {});
    // Read only once the entry object has been constructed; after a restart without that step, one
    // test below expects null here.
    services = DesktopServices::Current();
    ASSERT_NE(services, nullptr);
  }

  // In this and the next two helpers std::get throws if the call returned another kind of value,
  // so a wrong result type fails the test without a separate check.
  Handle Get(const char* getter) { return std::get<Handle>(entry->Call(getter, {})); }
  std::string Text(const Handle& service, const char* method, std::vector<std::string> args) {
    return std::get<std::string>(service->Call(method, args));
  }
  bool Bool(const Handle& service, const char* method, std::vector<std::string> args) {
    return std::get<bool>(service->Call(method, args));
  }
  std::vector<std::string> Answers(const std::string& method) const {
    return answers->Payloads(method);
  }
  // Opens the file afresh on each call and parses it line by line, since each line is a complete
  // JSON value by itself.
  std::vector<Json> EventLines() const {
    std::vector<Json> lines;
    std::ifstream in(services->eventsFile());
    for (std::string line; std::getline(in, line);)
      lines.push_back(Json::parse(line));
    return lines;
  }

  std::filesystem::path settingsFile;
  std::unique_ptr<LogCapture> log;
  // Owned by the scene object and new after each StartWith, so payloads from an earlier run are
  // never counted.
  MessageRecorder* answers = nullptr;
  Handle entry;
  // Not owned; it points into the current engine run and is null between runs.
  DesktopServices* services = nullptr;
};

TEST_F(NativeServicesTest, TheEntryHandsOutServicesWithEveryMethodTheGameCalls) {
  Start("");
  struct Call {
    const char* getter;
    const char* method;
    size_t arguments;
  };
  // Each row holds a getter on the entry object, a method of the service it returns, and the exact
  // number of arguments that method takes.
  const Call calls[] = {
      {"getAd", "isOnline", 0},
      {"getAd", "isReady", 1},
      {"getAd", "show", 2},
      {"getAd", "hide", 1},
      {"getAd", "showAdMobDebugger", 0},
      {"getAd", "showMaxDebugger", 0},
      {"getAnalytics", "setUserProperty", 2},
      {"getAnalytics", "updateDefaultParams", 1},
      {"getAnalytics", "logEvent", 3},
      {"getRemoteConfig", "fetchRemoteConfig", 0},
      {"getRemoteConfig", "getRemoteConfigValue", 2},
      {"getBilling", "acknowledgePurchase", 1},
      {"getBilling", "consume", 1},
      {"getBilling", "getPurchases", 0},
      {"getRateApp", "show", 0},
      {"getSharing", "shareText", 1},
      {"getSharing", "shareFile", 2},
      {"getSharing", "shareLog", 0},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(std::string(c.getter) + " " + c.method);
    const Handle service = Get(c.getter);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(Get(c.getter), service) << "one handle per service";
    // One argument too many must be refused. For isOnline, which takes 0, this call passes a
    // single "x" and throws, while the call below passes none and succeeds.
    EXPECT_THROW(service->Call(c.method, std::vector<std::string>(c.arguments + 1, "x")),
                 std::runtime_error);
    // The filler is the name of an ad type, so show and hide act on the banner here and no timed
    // ad is started that later rows would run into.
    EXPECT_NO_THROW(service->Call(c.method, std::vector<std::string>(c.arguments, "banner")));
  }
  // These two services can be fetched and printed, but have no signIn to call.
  for (const char* held : {"getPlayServices", "getPrivacy"}) {
    const Handle service = Get(held);
    ASSERT_NE(service, nullptr) << held;
    EXPECT_FALSE(service->ToString().empty());
    EXPECT_THROW(service->Call("signIn", {}), std::runtime_error) << held;
  }
  EXPECT_THROW(entry->Call("getWallet", {}), std::runtime_error);
}

TEST_F(NativeServicesTest, HandlesOutlivingTheirEngineThrowInsteadOfReachingIt) {
  Start("");
  // The test's shared_ptr keeps the handle alive through the restart, so the call below reaches a
  // live handle whose engine is gone. It has to notice that and throw.
  const Handle ad = Get("getAd");
  services = nullptr;
  Restart(DefaultOptions());
  EXPECT_THROW(ad->Call("isOnline", {}), std::runtime_error);
  EXPECT_EQ(DesktopServices::Current(), nullptr);
}

// One show call: the settings, the ad type asked for, and the two fields expected in the answer.
// Those fields are strings because the payload carries "true" and "false" as text and not as JSON
// booleans.
struct AdCase {
  const char* name;
  const char* settings;
  const char* type;
  const char* displayed;
  const char* rewardEarned;
  bool runsItsLength;  // answered after the ad's length, else at once
};

class NativeServicesAdTest : public NativeServicesTest,
                             public ::testing::WithParamInterface<AdCase> {};

TEST_P(NativeServicesAdTest, EveryShowIsAnsweredOnceWithWhatHappened) {
  const AdCase& c = GetParam();
  Start(c.settings);
  const Handle ad = Get("getAd");
  ad->Call("show", {c.type, "campaign_win_claim"});
  Step();
  // A show that cannot run is still answered, and that answer is due on the very next frame.
  if (!c.runsItsLength) {
    EXPECT_EQ(Answers("OnAdClosed").size(), 1u) << "nothing to wait for";
  } else {
    EXPECT_TRUE(services->adShowing());
    // The Step above counts towards the ad's length too. With 1.9 s more the ad is still just
    // short of its 2 s, and the next 0.2 s takes it past the end.
    StepSeconds(2.0 - 0.1);
    EXPECT_TRUE(Answers("OnAdClosed").empty()) << "closed before its 2 s";
    StepSeconds(0.2);
  }
  // Long enough for a second ad length to pass, so a repeated answer would raise the count above
  // one.
  StepSeconds(3.0);
  ASSERT_EQ(Answers("OnAdClosed").size(), 1u);
  const Json payload = Json::parse(Answers("OnAdClosed")[0]);
  EXPECT_EQ(payload, Json({{"displayed", c.displayed}, {"reward_earned", c.rewardEarned}}));
  EXPECT_FALSE(services->adShowing());
}

// The ready, displayed and rewarded settings act separately. A rewarded ad with "rewarded" false
// still runs its 2 s and reports displayed true with no reward. One that is not ready, not
// displayed, offline or of an unknown type reports false twice, at once. The interstitial runs in
// full but earns nothing.
INSTANTIATE_TEST_SUITE_P(
    Native, NativeServicesAdTest,
    ::testing::Values(
        AdCase{"RewardedPaid", R"({"ads": {"seconds": 2}})", "rewarded", "true", "true", true},
        AdCase{"RewardedNotPaid", R"({"ads": {"seconds": 2, "rewarded": {"rewarded": false}}})",
               "rewarded", "true", "false", true},
        AdCase{"Interstitial", R"({"ads": {"seconds": 2}})", "interstitial", "true", "false", true},
        AdCase{"NotDisplayed", R"({"ads": {"seconds": 2, "interstitial": {"displayed": false}}})",
               "interstitial", "false", "false", false},
        AdCase{"NotReady", R"({"ads": {"seconds": 2, "rewarded": {"ready": false}}})", "rewarded",
               "false", "false", false},
        AdCase{"Offline", R"({"online": false, "ads": {"seconds": 2}})", "rewarded", "false",
               "false", false},
        AdCase{"UnknownType", R"({"ads": {"seconds": 2}})", "video", "false", "false", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NativeServicesTest, AnAdAskedForWhileOneIsOnScreenIsAnsweredAtOnce) {
  Start(R"({"ads": {"seconds": 2}})");
  const Handle ad = Get("getAd");
  ad->Call("show", {"rewarded", "lucky_again"});
  // The rewarded ad starts at 0 s and has 2 s to run. The second request at 1 s is turned down on
  // the next frame, so its answer is index 0. By about 2.5 s the first ad has ended, and its
  // answer is index 1.
  StepSeconds(1.0);
  ad->Call("show", {"interstitial", "campaign_end"});
  Step();
  ASSERT_EQ(Answers("OnAdClosed").size(), 1u);
  EXPECT_EQ(Json::parse(Answers("OnAdClosed")[0])["displayed"], "false");
  StepSeconds(1.5);
  ASSERT_EQ(Answers("OnAdClosed").size(), 2u);
  EXPECT_EQ(Json::parse(Answers("OnAdClosed")[1])["reward_earned"], "true") << "the first ran on";
}

TEST_F(NativeServicesTest, ReadinessAndTheBannerFollowTheSettings) {
  Start(R"({"ads": {"interstitial": {"ready": false}}})");
  const Handle ad = Get("getAd");
  EXPECT_TRUE(Bool(ad, "isOnline", {}));
  // Only the interstitial is set to not ready. The rewarded ad keeps its default of ready, and a
  // type the services do not know counts as not ready.
  EXPECT_FALSE(Bool(ad, "isReady", {"interstitial"}));
  EXPECT_TRUE(Bool(ad, "isReady", {"rewarded"}));
  EXPECT_FALSE(Bool(ad, "isReady", {"video"}));

  ad->Call("show", {"banner", "main_banner"});
  EXPECT_TRUE(services->bannerShown());
  ad->Call("hide", {"banner"});
  EXPECT_FALSE(services->bannerShown());
  // Answers arrive on a later frame, so a few frames must pass before their absence means
  // anything.
  Step(3);
  EXPECT_TRUE(Answers("OnAdClosed").empty()) << "banners send nothing";
}

TEST_F(NativeServicesTest, AnalyticsCallsAreWrittenToTheEventsFileAsTheyHappen) {
  Start("");
  const Handle analytics = Get("getAnalytics");
  // The parameters travel as JSON text. When that text parses, the file holds the object itself,
  // so the level below compares equal to the number 3 and not to a string.
  analytics->Call("logEvent", {"firebase,appsflyer", "level_start", R"({"level":3,"mode":"c"})"});
  analytics->Call("setUserProperty", {"ab_group", "b"});
  analytics->Call("updateDefaultParams", {R"({"internet":"true"})"});
  analytics->Call("logEvent", {"tenjin", "odd", "not json {"});

  // Read while the services still run: each line is out as soon as the call returns.
  const std::vector<Json> lines = EventLines();
  // Four calls give four lines in call order, which the fixed indexes below depend on.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["call"], "logEvent");
  EXPECT_EQ(lines[0]["providers"], "firebase,appsflyer");
  EXPECT_EQ(lines[0]["event"], "level_start");
  EXPECT_EQ(lines[0]["params"], Json({{"level", 3}, {"mode", "c"}}));
  EXPECT_EQ(lines[1]["call"], "setUserProperty");
  EXPECT_EQ(lines[1]["key"], "ab_group");
  EXPECT_EQ(lines[1]["value"], "b");
  EXPECT_EQ(lines[2]["call"], "updateDefaultParams");
  EXPECT_EQ(lines[2]["params"], Json({{"internet", "true"}}));
  EXPECT_EQ(lines[3]["params"], "not json {") << "text that is not JSON is kept as it came";
  for (const Json& line : lines)
    EXPECT_TRUE(line["time"].is_string()) << line.dump();
  EXPECT_EQ(services->eventsFile(), dataDir() / "events.jsonl");
}

TEST_F(NativeServicesTest, RemoteFetchFailsTwiceThenSucceedsOnTheThirdTry) {
  // With succeedOnTry at 3, tries 1 and 2 fail and the third succeeds. The configured values are
  // held back until then, so a lookup gives the caller's own fallback, "blue", and only afterwards
  // "red".
  Start(R"({"remoteConfig": {"values": {"ad_banner_height": "0.08", "skin": "red"},
                             "succeedOnTry": 3}})");
  const Handle remote = Get("getRemoteConfig");
  EXPECT_EQ(Text(remote, "getRemoteConfigValue", {"skin", "blue"}), "blue") << "before any fetch";
  for (int attempt = 1; attempt <= 2; ++attempt) {
    remote->Call("fetchRemoteConfig", {});
    Step();
    EXPECT_EQ(Answers("OnRemoteConfigFetchFailed").size(), size_t(attempt));
    EXPECT_EQ(Text(remote, "getRemoteConfigValue", {"skin", "blue"}), "blue");
  }
  EXPECT_TRUE(Answers("OnRemoteConfigFetched").empty());

  remote->Call("fetchRemoteConfig", {});
  Step();
  ASSERT_EQ(Answers("OnRemoteConfigFetched").size(), 1u);
  EXPECT_EQ(Json::parse(Answers("OnRemoteConfigFetched")[0]),
            Json({{"ad_banner_height", "0.08"}, {"skin", "red"}}));
  // Still two, so the successful try did not report a failure as well.
  EXPECT_EQ(Answers("OnRemoteConfigFetchFailed").size(), 2u);
  EXPECT_EQ(Text(remote, "getRemoteConfigValue", {"skin", "blue"}), "red");
  // A key that the fetched values lack gives the caller's fallback even after a success.
  EXPECT_EQ(Text(remote, "getRemoteConfigValue", {"missing", "7"}), "7");
}

TEST_F(NativeServicesTest, PurchasesAreReportedUntilConsumedAndTokensNeverLogged) {
  Start(R"({"billing": {"purchases": [
      {"sku": "gems_100", "status": "purchased", "token": "tok-gems-0123456789"},
      {"sku": "no_ads", "status": "pending", "token": "tok-noads-9876543210"}]}})");
  const Handle billing = Get("getBilling");
  // The answer is expected to carry the same three fields as the settings, token included, because
  // the game needs the token to consume or acknowledge a purchase.
  const Json gems = {
      {"sku", "gems_100"}, {"status", "purchased"}, {"token", "tok-gems-0123456789"}};
  const Json noAds = {{"sku", "no_ads"}, {"status", "pending"}, {"token", "tok-noads-9876543210"}};

  billing->Call("getPurchases", {});
  Step();
  ASSERT_EQ(Answers("OnPurchasesResult").size(), 1u);
  EXPECT_EQ(Json::parse(Answers("OnPurchasesResult")[0]),
            Json({{"success", "true"}, {"result", Json::array({gems, noAds})}}));

  // Consuming removes a purchase from later reports, while acknowledging leaves it there. The
  // third token matches no purchase, so it changes nothing and only causes a warning. That leaves
  // noAds alone in the second result.
  billing->Call("consume", {"tok-gems-0123456789"});
  billing->Call("acknowledgePurchase", {"tok-noads-9876543210"});
  billing->Call("consume", {"tok-unknown-000000000"});
  billing->Call("getPurchases", {});
  Step();
  ASSERT_EQ(Answers("OnPurchasesResult").size(), 2u);
  EXPECT_EQ(Json::parse(Answers("OnPurchasesResult")[1])["result"], Json::array({noAds}));

  const auto lines = log->Lines();
  for (const std::string& line : lines) {
    // Looks for the ten digits that end each token, so a log line that cuts off the front of a
    // token but shows this tail fails too.
    EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
    EXPECT_EQ(line.find("9876543210"), std::string::npos) << line;
  }
  EXPECT_EQ(log->Problems().size(), 1u) << "the unknown token is warned about";
}

// As when the connection drops during it: each token's first consume is lost, the next works.
TEST_F(NativeServicesTest, TheFirstConsumeOfEachTokenCanBeSetToFail) {
  Start(R"({"billing": {"failFirstConsume": true, "purchases": [
      {"sku": "gems_100", "status": "purchased", "token": "tok-gems-0123456789"}]}})");
  const Handle billing = Get("getBilling");
  // Asks afresh each time and reads the newest answer, since getPurchases replies by message and
  // earlier replies stay in the recorder. The result is how many purchases are still held.
  auto reported = [&] {
    billing->Call("getPurchases", {});
    Step();
    return Json::parse(Answers("OnPurchasesResult").back())["result"].size();
  };
  billing->Call("consume", {"tok-gems-0123456789"});
  EXPECT_EQ(reported(), 1u);
  billing->Call("consume", {"tok-gems-0123456789"});
  EXPECT_EQ(reported(), 0u);
  // One such line is expected: the first consume writes it, and the second goes through and leaves
  // no purchase.
  const auto lines = log->Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("lost, as set") != l.npos; }),
            1);
  EXPECT_TRUE(log->Problems().empty()) << "a fault asked for is no error of the game";
}

TEST_F(NativeServicesTest, RatingAnswersAsSetAndSharingGoesToTheDesktopAndItsRecord) {
  Start(R"({"rateApp": {"answer": false}})");
  Get("getRateApp")->Call("show", {});
  Step();
  // The payload is the bare word, not a JSON object as for ads and purchases.
  EXPECT_EQ(Answers("OnRateAppResult"), std::vector<std::string>{"false"});

  const Handle sharing = Get("getSharing");
  sharing->Call("shareText", {"I scored 42!"});
  sharing->Call("shareFile", {"/tmp/shot.png", "Look"});
  sharing->Call("shareLog", {});
  std::vector<std::string> contents;
  // Each share leaves a file of its own. Directory order is unspecified, so the checks search all
  // the contents instead of relying on an index.
  for (const auto& file : std::filesystem::directory_iterator(services->sharedFolder()))
    contents.push_back(Platform::Files::ReadFile(file.path()).value_or(""));
  ASSERT_EQ(contents.size(), 3u);
  auto has = [&](const std::string& text) {
    return std::any_of(contents.begin(), contents.end(),
                       [&](const std::string& c) { return c.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("I scored 42!"));
  EXPECT_TRUE(has("/tmp/shot.png") && has("Look"));
  EXPECT_TRUE(has("Rating flow answers false")) << "the shared log is the services' own";
  EXPECT_EQ(services->sharedFolder(), dataDir() / "shared");

  // Each share went through the desktop's own sharing; the log's is the file just written.
  const auto lines = log->Lines();
  // Matches only at the start of a line, so a prefix quoted in the middle of some other line does
  // not count.
  auto logged = [&](const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(logged("[Share] Kel: I scored 42!"));
  EXPECT_TRUE(logged("[Share] file /tmp/shot.png Look"));
  // Named relative to the data folder, as every log line names the player's files.
  EXPECT_TRUE(logged("[Share] file shared/"));
}

// One faulty settings file. The faults in it must all be gathered into a single error, which is
// why a case can list several words.
struct BadSettingsCase {
  const char* name;
  const char* text;                // nullptr: no file at that path
  std::vector<std::string> named;  // what the one error line names besides the file
};

class NativeServicesBadSettingsTest : public NativeServicesTest,
                                      public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(NativeServicesBadSettingsTest, OneErrorNamesTheFileAndTheDefaultsStand) {
  const BadSettingsCase& c = GetParam();
  // Start either writes a file or passes no path at all, so the missing file needs StartWith and a
  // path where nothing was written.
  if (c.text != nullptr)
    Start(c.text);
  else
    StartWith(dataDir() / "absent.json");
  const auto problems = log->Problems();
  // One problem however many faults there are: the WrongShapes case has seven, and all seven names
  // must appear in this same line.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(settingsFile.filename().string()), std::string::npos) << problems[0];
  for (const std::string& word : c.named)
    EXPECT_NE(problems[0].find(word), std::string::npos) << word << " in " << problems[0];

  // Comparing with a default-constructed value keeps the test valid when a default changes.
  const Platform::ServicesSettings defaults;
  const Platform::ServicesSettings& s = services->settings();
  EXPECT_EQ(s.online, defaults.online);
  EXPECT_EQ(s.adSeconds, defaults.adSeconds);
  EXPECT_EQ(s.rewardedRewarded, defaults.rewardedRewarded);
  EXPECT_EQ(s.fetchSucceedsOnTry, defaults.fetchSucceedsOnTry);
  // A purchase with a sku but no status or token is dropped, not kept half filled.
  EXPECT_TRUE(s.purchases.empty());
  EXPECT_EQ(s.failFirstConsume, defaults.failFirstConsume);
}

// WrongShapes mixes wrong types (text for online, 0 for a flag), numbers out of range (-1 seconds,
// try 0), an incomplete purchase and an unknown key. Nested fields are named by their dotted path,
// and list entries by index.
INSTANTIATE_TEST_SUITE_P(
    Native, NativeServicesBadSettingsTest,
    ::testing::Values(BadSettingsCase{"NotJson", R"({"online": tru)", {"JSON"}},
                      BadSettingsCase{"NotAnObject", "[1, 2]", {"object"}},
                      BadSettingsCase{"Missing", nullptr, {"cannot be read"}},
                      BadSettingsCase{
                          "WrongShapes",
                          R"({"online": "yes", "ads": {"seconds": -1, "rewarded": {"rewarded": 0}},
                            "remoteConfig": {"succeedOnTry": 0},
                            "billing": {"purchases": [{"sku": "x"}], "failFirstConsume": 1},
                            "colour": 1})",
                          {"online", "ads.seconds", "ads.rewarded.rewarded",
                           "remoteConfig.succeedOnTry", "billing.purchases[0]",
                           "billing.failFirstConsume", "colour"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults are dropped field by field. The textual "seconds" falls back to its default while its
// neighbour "interstitial" is used, and of the remote values "a" goes because 1 is not text while
// "b" stays. Both faults share one log entry.
TEST_F(NativeServicesTest, AGoodFieldBesideABadOneIsKept) {
  Start(R"({"ads": {"seconds": "long", "interstitial": {"ready": false}},
            "remoteConfig": {"values": {"a": 1, "b": "two"}}})");
  EXPECT_EQ(log->Problems().size(), 1u);
  EXPECT_EQ(services->settings().adSeconds, Platform::ServicesSettings{}.adSeconds);
  EXPECT_FALSE(services->settings().interstitialReady);
  EXPECT_EQ(services->settings().remoteValues, Json({{"b", "two"}}));
}

/// The card drawn for ads, tapped through the real input path (headless, so it is asked for).
class NativeServicesAdCardTest : public NativeServicesTest {
 protected:
  void StartWithGameButton() {
    // The engine draws nothing in these tests, so the card must be asked for with "always"; the 2
    // s are the countdown that the tests time against.
    Start(R"({"ads": {"seconds": 2, "overlay": "always"}})");
    // The event system, the raycaster on the canvas and the button together turn an injected tap
    // into onClick; without them gameTaps would stay 0 and prove nothing.
    GameObject::Create("EventSystem").AddComponent<Platform::EventSystem>();
    // A game button under the whole screen: the card must keep taps from it.
    GameObject& canvas = GameObject::CreateUI("GameCanvas");
    canvas.AddComponent<Platform::Canvas>().sortingOrder = 100;
    canvas.AddComponent<Platform::GraphicRaycaster>();
    GameObject& button = GameObject::CreateUI("Play", &canvas.transform());
    // Anchors in opposite corners with no extra size stretch the button over the whole canvas, so
    // a tap that gets past a card hits it wherever it lands.
    button.rectTransform()->anchorMin = {0.0f, 0.0f};
    button.rectTransform()->anchorMax = {1.0f, 1.0f};
    button.rectTransform()->sizeDelta = {0.0f, 0.0f};
    button.AddComponent<Platform::Image>();
    button.AddComponent<Platform::Button>().onClick.Subscribe([this] { ++gameTaps; });
    Step();
  }
  // Works only while an ad card is up; with no overlay or close button it records a failure and
  // injects no tap.
  void TapClose() {
    ASSERT_NE(services->overlay(), nullptr);
    GameObject* close = services->overlay()->closeButton();
    ASSERT_NE(close, nullptr);
    // The card may be newer than the last layout pass, so layouts are brought up to date before
    // its rectangle is read.
    Platform::Canvas::UpdateAllLayouts();
    const Platform::Rect r = Platform::RectTransformUtility::ScreenRect(*close->rectTransform());
    Platform::Input::InjectTap(r.center());
    Step(4);  // the tap's frames, then the frame its answer arrives in
  }
  // Taps that reached the game's button. Starting again does not reset it, so it counts over the
  // whole test.
  int gameTaps = 0;
};

TEST_F(NativeServicesAdCardTest, ClosingARewardedAdEarlyPaysNothing) {
  StartWithGameButton();
  Get("getAd")->Call("show", {"rewarded", "campaign_skip"});
  // A single frame is far short of the 2 s countdown, so the ad counts as displayed but its reward
  // is not earned yet.
  Step();
  TapClose();
  ASSERT_EQ(Answers("OnAdClosed").size(), 1u);
  EXPECT_EQ(Json::parse(Answers("OnAdClosed")[0]),
            Json({{"displayed", "true"}, {"reward_earned", "false"}}));
  EXPECT_EQ(gameTaps, 0) << "the card takes the taps meant for the game";
  Step(2);
  EXPECT_EQ(GameObject::Find("SablefinAdOverlay"), nullptr) << "the card goes when closed";
}

TEST_F(NativeServicesAdCardTest, TheCardWaitsForItsCloseControlAndPaysAfterTheCountdown) {
  StartWithGameButton();
  Get("getAd")->Call("show", {"rewarded", "campaign_skip"});
  // Well past the 2 s countdown. An ad without a card would have closed itself by now, as the
  // timed cases above show; a drawn one has earned its reward but stays until it is tapped.
  StepSeconds(5.0);
  EXPECT_TRUE(Answers("OnAdClosed").empty()) << "a drawn ad waits for its close control";
  TapClose();
  ASSERT_EQ(Answers("OnAdClosed").size(), 1u);
  EXPECT_EQ(Json::parse(Answers("OnAdClosed")[0]),
            Json({{"displayed", "true"}, {"reward_earned", "true"}}));
  EXPECT_EQ(gameTaps, 0);
}

TEST_F(NativeServicesAdCardTest, TheBackKeyClosesTheCardOnlyWhenClosingLosesNothing) {
  struct Case {
    const char* name;
    const char* type;
    double secondsBeforeBack;
    bool closes;
    const char* rewardEarned;
  };
  // With a 2 s countdown, 0.5 s falls inside it and 2.5 s after it. An interstitial has no reward
  // to lose, so Back closes it straight away; a rewarded ad ignores Back until the reward is
  // earned. The expected reward is read only for cases that close.
  for (const Case& c : {Case{"interstitial, at once", "interstitial", 0.5, true, "false"},
                        Case{"rewarded, mid-countdown", "rewarded", 0.5, false, ""},
                        Case{"rewarded, countdown over", "rewarded", 2.5, true, "true"}}) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each case empties the recorder and removes the card that the
    // mid-countdown case leaves on screen.
    StartWithGameButton();
    Get("getAd")->Call("show", {c.type, "campaign_end"});
    StepSeconds(c.secondsBeforeBack);
    Platform::Input::InjectKey(Platform::KeyCode::Escape);
    Step(4);  // the key's frames, then the frame its answer arrives in
    if (c.closes) {
      ASSERT_EQ(Answers("OnAdClosed").size(), 1u);
      EXPECT_EQ(Json::parse(Answers("OnAdClosed")[0]),
                Json({{"displayed", "true"}, {"reward_earned", c.rewardEarned}}));
      EXPECT_EQ(services->overlay(), nullptr);
    } else {
      EXPECT_TRUE(Answers("OnAdClosed").empty());
      EXPECT_NE(services->overlay(), nullptr) << "the card stays up";
    }
  }
}

/// The texts under `object`, in tree order.
std::vector<std::string> TextsUnder(GameObject& object) {
  std::vector<std::string> texts;
  for (auto* text : object.GetComponentsInChildren<Platform::Text>(true))
    texts.push_back(text->text);
  return texts;
}

TEST_F(NativeServicesAdCardTest, AShownBannerIsACardAlongTheBottomEdgeThatTakesItsTaps) {
  StartWithGameButton();
  const Handle ad = Get("getAd");
  ad->Call("show", {"banner", "main_banner"});
  ad->Call("show", {"banner", "main_banner"});  // shown already: still one card
  Step();
  ASSERT_NE(services->bannerCard(), nullptr);
  GameObject* card = services->bannerCard()->card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(TextsUnder(*card), (std::vector<std::string>{"TEST BANNER", "main_banner"}));
  // Counts over all objects, because Find returns a single object and could not show that the
  // second show call had made another card.
  int cards = 0;
  for (GameObject* o : world().AllObjects())
    cards += o->name() == "SablefinBanner" ? 1 : 0;
  EXPECT_EQ(cards, 1);

  Platform::Canvas::UpdateAllLayouts();
  const Platform::Rect r = Platform::RectTransformUtility::ScreenRect(*card->rectTransform());
  // Screen y is 0 at the bottom edge and grows upwards, so the strip spans 0 to r.height, and the
  // tap at r.height + 20 below lands just above it.
  EXPECT_FLOAT_EQ(r.y, 0.0f);
  EXPECT_FLOAT_EQ(r.width, static_cast<float>(Platform::Screen::width()));
  EXPECT_GT(r.height, 0.0f);
  EXPECT_LT(r.height, Platform::Screen::height() * 0.1f) << "a strip, not a cover";
  Platform::Input::InjectTap(r.center());
  Step(3);
  EXPECT_EQ(gameTaps, 0) << "a tap on the banner is the banner's";
  Platform::Input::InjectTap({r.center().x, r.height + 20.0f});
  Step(3);
  EXPECT_EQ(gameTaps, 1) << "the game keeps the rest of the screen";

  ad->Call("hide", {"banner"});
  // The pointer is null as soon as hide returns, while the scene object gets two frames to
  // disappear.
  EXPECT_EQ(services->bannerCard(), nullptr);
  Step(2);
  EXPECT_EQ(GameObject::Find("SablefinBanner"), nullptr);
}

TEST_F(NativeServicesTest, ABannerCardIsDrawnOnlyWhenTheGameIsDrawnOrTheSettingsAskForIt) {
  struct Case {
    const char* overlay;
    bool drawn;
  };
  // The fixture's engine draws nothing, so "auto" counts the banner without a card.
  for (const Case& c : {Case{"auto", false}, Case{"never", false}, Case{"always", true}}) {
    SCOPED_TRACE(c.overlay);
    // Splices the mode into the JSON; "auto" gives {"ads": {"overlay": "auto"}}.
    Start(std::string(R"({"ads": {"overlay": ")") + c.overlay + R"("}})");
    Get("getAd")->Call("show", {"banner", "main_banner"});
    // No frame is stepped, so show itself must set both the banner state and the card. The state
    // is true in all three modes, since the setting decides only whether a card is drawn.
    EXPECT_TRUE(services->bannerShown());
    EXPECT_EQ(services->bannerCard() != nullptr, c.drawn);
  }
}

}  // namespace
