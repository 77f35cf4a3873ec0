/*
 * Exercises the bridge between the native services SDK and the game, for outgoing calls and for
 * messages coming back, some of them from other threads. Most tests install the fake SDK, assign
 * slots in Proxy::events(), send messages by name and step the world. Sending an answer only
 * queues it; its slot runs on the main thread during a later step, so expectations on slots come
 * after Step. Log captures check what the bridge writes for each message and for failures.
 */
#include "services/sablefin/Proxy.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/console/Console.h"
#include "platform/native/Native.h"
#include "platform/time/Time.h"
#include "services/ServicesModule.h"

namespace {

using Sablefin::Proxy;

class ProxyTest : public KelTest::SceneFixture {
 protected:
  // Only registers the module. Each test starts the bridge itself, which lets the first one put in
  // an entry class that fails.
  ProxyTest() { Infrastructure::RegisterModule(); }
  static void Send(const std::string& method, const std::string& payload) {
    // Takes the platform's route by object name, as the SDK does; tests that need the entry point
    // itself call OnNativeMessage.
    Platform::Native::SendMessage(Proxy::kObjectName, method, payload);
  }
};

TEST_F(ProxyTest, WithoutTheSdkEveryOperationFallsBackQuietly) {
  Platform::Native::RegisterClass(Proxy::kEntryClass,
                                  [](const auto&) -> std::shared_ptr<Platform::NativeObject> {
                                    // Building the entry object fails, as on a device that lacks
                                    // the SDK. The bridge must still come up, with one logged
                                    // problem.
                                    throw std::runtime_error("no such class on this device");
                                  });
  KelTest::LogCapture log;
  Proxy::OnRuntimeInitialize();
  ASSERT_NE(Proxy::instance(), nullptr);
  EXPECT_EQ(log.Problems().size(), 1u);  // the construction failure
  // The fallbacks differ: the connection counts as present, ads as not ready.
  EXPECT_TRUE(Proxy::Ad::IsOnline());
  EXPECT_FALSE(Proxy::Ad::IsReady("rewarded"));
  // The result is empty, not the default passed in, so a caller can tell a missing SDK from an
  // answered default.
  EXPECT_FALSE(Proxy::RemoteConfig::GetRemoteConfigValue("k", "d").has_value());
  EXPECT_NO_THROW({
    Proxy::Ad::Show("interstitial", "campaign_end");
    Proxy::Analytics::LogEvent("firebase", "e", "{}");
    Proxy::Billing::GetPurchases();
    Proxy::Utils::ShowRateus();
    Proxy::Utils::ShareText("hi");
  });
}

TEST_F(ProxyTest, MessagesRaiseTheirSlotsOnTheMainThreadInArrivalOrder) {
  auto fake = KelTest::FakeServices::Install();
  std::vector<std::string> seen;
  Proxy::events().OnAdClosed = [&](const std::string& p) { seen.push_back("ad " + p); };
  Send("OnAdClosed", R"({"displayed":"True"})");
  Send("OnRateAppResult", "TRUE");
  Send("OnRateAppResult", "yes");
  // Message and slot names are not always equal: this message raises OnRemoteConfigFailed, which
  // takes no argument, so the payload is dropped.
  Send("OnRemoteConfigFetchFailed", "ignored");
  Send("OnPurchasesResult", "");  // its slot is empty: dropped
  // Assigned after the messages arrived, before the drain: still reached.
  Proxy::events().OnRateAppResult = [&](bool b) { seen.push_back(b ? "rate true" : "rate false"); };
  Proxy::events().OnRemoteConfigFailed = [&] { seen.push_back("failed"); };
  // Nothing may run at the moment of sending, even on the main thread.
  EXPECT_TRUE(seen.empty());
  Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{R"(ad {"displayed":"True"})", "rate true", "rate false",
                                            "failed"}));
}

TEST_F(ProxyTest, AThrowingHandlerIsLoggedAndTheNextMessageStillRuns) {
  auto fake = KelTest::FakeServices::Install();
  int reached = 0;
  // This message is sent first, so its exception strikes while the second one is still waiting in
  // the queue.
  Proxy::events().OnRemoteConfigFetched = [](const std::string&) {
    throw std::runtime_error("handler broke");
  };
  Proxy::events().OnSkuDetailsResult = [&](const std::string&) { ++reached; };
  KelTest::LogCapture log;
  Send("OnRemoteConfigFetched", "{}");
  Send("OnSkuDetailsResult", "{}");
  Step(2);
  EXPECT_EQ(reached, 1);
  // One problem and no more: the exception is logged with its own text, and the second message
  // adds none.
  ASSERT_EQ(log.Problems().size(), 1u);
  EXPECT_NE(log.Problems()[0].find("handler broke"), std::string::npos);
  bool named = false;
  for (const auto& line : log.Lines())
    named = named || line == "[Sablefin] OnSkuDetailsResult : {}";
  EXPECT_TRUE(named);
}

TEST_F(ProxyTest, MessagesFromSeveralThreadsKeepEachThreadsOrder) {
  auto fake = KelTest::FakeServices::Install();
  std::vector<std::string> seen;
  // The list needs no lock although four threads send, because the slot runs only on the main
  // thread.
  Proxy::events().OnSkuDetailsResult = [&](const std::string& p) { seen.push_back(p); };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        Send("OnSkuDetailsResult", std::to_string(t) + ":" + std::to_string(i));
    });
  }
  // All senders are finished before the step, so all 200 messages are already queued when it
  // starts.
  for (auto& thread : threads)
    thread.join();
  Step(2);
  ASSERT_EQ(seen.size(), 200u);
  // Threads may interleave in any way; only the order within each one is fixed. For "2:17" the
  // first character picks counter 2, which must stand at 17. This parsing needs thread numbers of
  // one digit.
  std::vector<int> next(4, 0);
  for (const auto& p : seen) {
    const int t = p[0] - '0';
    EXPECT_EQ(std::stoi(p.substr(2)), next[static_cast<size_t>(t)]++) << p;
  }
}

TEST_F(ProxyTest, PurchaseTokensNeverReachTheLogInFull) {
  auto fake = KelTest::FakeServices::Install();
  KelTest::LogCapture log;
  const std::string token = "tok-SECRET-1234567890";
  Send("OnPurchasesResult", R"({"success":"true","result":[{"token":")" + token + R"("}]})");
  Step(2);
  bool logged = false;
  for (const auto& line : log.Lines()) {
    // The full token may not appear in any captured line, not just in the line of the message
    // itself.
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    // Requires a line that begins with the message name; without it the test would also pass if
    // nothing were logged.
    logged = logged || line.rfind("[Sablefin] OnPurchasesResult : ", 0) == 0;
  }
  EXPECT_TRUE(logged);
}

TEST_F(ProxyTest, AnswersHandedInOnAnotherThreadRunInOrderOnTheMainThread) {
  auto fake = KelTest::FakeServices::Install();
  Proxy* proxy = Proxy::instance();
  ASSERT_NE(proxy, nullptr);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  // The frame of each answer is recorded next to it, to show later that the whole queue ran within
  // one frame.
  std::vector<int64_t> frames;
  bool offMainThread = false;
  Proxy::events().OnSkuDetailsResult = [&](const std::string& p) {
    offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
    seen.push_back(p);
    frames.push_back(Platform::Time::frameCount());
    // Queued by a running answer: runs in the same drain, after the answers already queued.
    if (p == "0")
      proxy->CallInMainThread([&] {
        // Touches only locals of the test, which outlive the step. The payload p belongs to the
        // call that queued this and may be gone by now.
        seen.push_back("follow-up");
        frames.push_back(Platform::Time::frameCount());
      });
  };
  std::thread worker([proxy] {
    for (int i = 0; i < 100; ++i)
      proxy->OnNativeMessage("OnSkuDetailsResult", std::to_string(i));
  });
  worker.join();
  EXPECT_TRUE(seen.empty());  // nothing runs on the thread that hands an answer in
  Step(2);
  // 100 answers and the one follow-up, which the first answer queued but which comes last.
  ASSERT_EQ(seen.size(), 101u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(seen[static_cast<size_t>(i)], std::to_string(i));
  EXPECT_EQ(seen.back(), "follow-up");
  // Equal first and last frames show that the follow-up was not put off to the next frame.
  EXPECT_EQ(frames.front(), frames.back());
  EXPECT_FALSE(offMainThread);
}

TEST_F(ProxyTest, UnknownMessageNamesAreLoggedShortAndIgnored) {
  auto fake = KelTest::FakeServices::Install();
  int raised = 0;
  auto& events = Proxy::events();
  // The slots set here share one counter, so a near miss that raises any of them is caught.
  events.OnAdClosed = [&](const std::string&) { ++raised; };
  events.OnRemoteConfigFetched = [&](const std::string&) { ++raised; };
  events.OnRemoteConfigFailed = [&] { ++raised; };
  events.OnRateAppResult = [&](bool) { ++raised; };
  events.OnPurchasesResult = [&](const std::string&) { ++raised; };
  // Names must match exactly: other case, a trailing space or the name of a slot instead of its
  // message all count as unknown. The length of 11 keeps the null after the ten letters of
  // OnAdClosed; without it the string would end there and be the known name.
  const std::vector<std::string> names = {
      "OnNoSuchAnswer",
      "onadclosed",
      "OnAdClosed ",
      "OnRemoteConfigFailed",
      "",
      std::string(10000, 'x'),
      std::string("OnAdClosed\0", 11),
      "On\nAd\x01\xff",
  };
  for (const std::string& name : names) {
    // A new capture for each name, so that exactly one problem can be expected every time.
    KelTest::LogCapture log;
    Send(name, "{}");
    Step(2);
    EXPECT_EQ(raised, 0) << name.substr(0, 20);
    ASSERT_EQ(log.Problems().size(), 1u) << name.substr(0, 20);
    const std::string line = log.Problems()[0];
    EXPECT_EQ(line.rfind("[Sablefin] Unknown message ", 0), 0u) << line;
    // Holds for the name of 10000 characters too, so the bridge has to shorten names before
    // logging them.
    EXPECT_LT(line.size(), 120u);
    // Unprintable bytes of a name must not reach the log as they are. The cast is needed because
    // isprint is undefined for negative char values.
    for (const char c : line)
      EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << line;
  }
  Send("OnAdClosed", "{}");
  Step(2);
  EXPECT_EQ(raised, 1);  // the known names still work
}

TEST_F(ProxyTest, OnlyTheTextTrueInAnyCaseIsATrueAnswer) {
  auto fake = KelTest::FakeServices::Install();
  struct Case {
    std::string payload;
    bool answer;
  };
  // Spaces and line breaks are not trimmed. The payload of 6 characters has a null after "true",
  // so a comparison that stops at the null would wrongly accept it.
  const std::vector<Case> cases = {
      {"true", true},
      {"TRUE", true},
      {"tRuE", true},
      {"", false},
      {" true", false},
      {"true\n", false},
      {"1", false},
      {"yes", false},
      {std::string("true\0x", 6), false},
      {"\xff\xfe", false},
      {std::string(100000, 't'), false},
  };
  // The first two messages raise slots with different names: OnSignInResult goes to
  // OnPlayServiceSigninResult and OnSaveResult to OnPlayServiceSaveResult.
  for (const char* message : {"OnSignInResult", "OnSaveResult", "OnRateAppResult"}) {
    std::vector<bool> answers;
    auto& events = Proxy::events();
    events.OnPlayServiceSigninResult = [&](bool b) { answers.push_back(b); };
    events.OnPlayServiceSaveResult = [&](bool b) { answers.push_back(b); };
    events.OnRateAppResult = [&](bool b) { answers.push_back(b); };
    for (const Case& c : cases)
      Send(message, c.payload);
    Step(2);
    // All three slots write to one list, so a payload that raised none or two of them would change
    // its size.
    ASSERT_EQ(answers.size(), cases.size()) << message;
    for (size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(answers[i], cases[i].answer) << message << " " << cases[i].payload.substr(0, 10);
  }
}

}  // namespace

namespace {

TEST_F(ProxyTest, TheSdksOwnLogLinesGoStraightToTheConsoleInTheirColours) {
  auto fake = KelTest::FakeServices::Install();
  Corvix::RegisterModule();
  Corvix::Console::SetEnabled(true);
  ASSERT_TRUE(Corvix::Console::Enabled());
  Step();
  KelTest::LogCapture log;
  std::thread sdk([] {
    Proxy* proxy = Proxy::instance();
    for (const char* line : {"", "E crashed", "W slow", "e lower case", "I fine"})
      proxy->OnNativeMessage("OnLogReceived", line);
  });
  sdk.join();
  // Brings the waiting lines into the console without a step, so no drain of the bridge's queue
  // can have helped them there.
  Corvix::Console::instance()->ShowPendingNow();
  std::vector<std::pair<std::string, Platform::Color>> got;
  for (const Corvix::LogText& line : Corvix::Console::Lines()) {
    // Keeps only lines whose second character is a space, which picks out the four texts sent
    // above. The empty line and longer-worded console output fall through; a new test line needs
    // the same shape.
    if (line.text.size() > 1 && line.text[1] == ' ')
      got.emplace_back(line.text, line.color);
  }
  // The letter is matched by case: "E" and "W" get their own colours, while "e" is grey like the
  // rest. Colours are compared exactly, so these numbers must equal the console's.
  const Platform::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
  const std::vector<std::pair<std::string, Platform::Color>> expected{
      {"E crashed", {0.5f, 0.0f, 0.0f, 1.0f}},
      {"W slow", {0.5f, 0.46078432f, 0.007843138f, 1.0f}},
      {"e lower case", grey},
      {"I fine", grey}};
  EXPECT_EQ(got, expected);
  // Not through the bridge's queue or its log line.
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
