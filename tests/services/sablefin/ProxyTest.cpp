#include "services/sablefin/Proxy.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/native/Native.h"
#include "services/ServicesModule.h"

namespace {

using Sablefin::Proxy;

class ProxyTest : public KelTest::SceneFixture {
 protected:
  ProxyTest() { Infrastructure::RegisterModule(); }
  static void Send(const std::string& method, const std::string& payload) {
    Platform::Native::SendMessage(Proxy::kObjectName, method, payload);
  }
};

TEST_F(ProxyTest, WithoutTheSdkEveryOperationFallsBackQuietly) {
  Platform::Native::RegisterClass(Proxy::kEntryClass,
                                  [](const auto&) -> std::shared_ptr<Platform::NativeObject> {
                                    throw std::runtime_error("no such class on this device");
                                  });
  KelTest::LogCapture log;
  Proxy::OnRuntimeInitialize();
  ASSERT_NE(Proxy::instance(), nullptr);
  EXPECT_EQ(log.Problems().size(), 1u);  // the construction failure
  EXPECT_TRUE(Proxy::Ad::IsOnline());
  EXPECT_FALSE(Proxy::Ad::IsReady("rewarded"));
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
  Proxy::Events::OnAdClosed() = [&](const std::string& p) { seen.push_back("ad " + p); };
  Send("OnAdClosed", R"({"displayed":"True"})");
  Send("OnRateAppResult", "TRUE");
  Send("OnRateAppResult", "yes");
  Send("OnRemoteConfigFetchFailed", "ignored");
  Send("OnPurchasesResult", "");  // its slot is empty: dropped
  // Assigned after the messages arrived, before the drain: still reached.
  Proxy::Events::OnRateAppResult() = [&](bool b) {
    seen.push_back(b ? "rate true" : "rate false");
  };
  Proxy::Events::OnRemoteConfigFailed() = [&] { seen.push_back("failed"); };
  EXPECT_TRUE(seen.empty());
  Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{R"(ad {"displayed":"True"})", "rate true", "rate false",
                                            "failed"}));
}

TEST_F(ProxyTest, AThrowingHandlerIsLoggedAndTheNextMessageStillRuns) {
  auto fake = KelTest::FakeServices::Install();
  int reached = 0;
  Proxy::Events::OnRemoteConfigFetched() = [](const std::string&) {
    throw std::runtime_error("handler broke");
  };
  Proxy::Events::OnSkuDetailsResult() = [&](const std::string&) { ++reached; };
  KelTest::LogCapture log;
  Send("OnRemoteConfigFetched", "{}");
  Send("OnSkuDetailsResult", "{}");
  Step(2);
  EXPECT_EQ(reached, 1);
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
  Proxy::Events::OnSkuDetailsResult() = [&](const std::string& p) { seen.push_back(p); };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        Send("OnSkuDetailsResult", std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& thread : threads)
    thread.join();
  Step(2);
  ASSERT_EQ(seen.size(), 200u);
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
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    logged = logged || line.rfind("[Sablefin] OnPurchasesResult : ", 0) == 0;
  }
  EXPECT_TRUE(logged);
}

}  // namespace
