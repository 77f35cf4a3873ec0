// Completing purchases against the desktop services SDK, set up by a settings file per case as
// `kel --services FILE` runs it: what is granted, what the store completes, what the log shows.
#include "services/billing/Billing.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/console/ConsoleCommand.h"
#include "framework/storage/LocalStorage.h"
#include "platform/native/Native.h"
#include "platform/native/desktop/DesktopServices.h"
#include "services/ServicesModule.h"
#include "services/profile/Profile.h"
#include "services/sablefin/Proxy.h"

namespace {

using Infrastructure::Billing;
using Infrastructure::Profile;
using Type = Billing::BillingItemBase::Type;

constexpr const char* kGemsToken = "tok-gems-3f9a1c77e2b54d08";
constexpr const char* kOwnedToken = "tok-owned-8be02d4471ac93f6";

/// A product that counts its grants; it can be told to refuse them.
class Counted : public Billing::BillingItemBase {
 public:
  Counted(std::string sku, Type type) : BillingItemBase(std::move(sku), type) {}
  bool ApplyPurchase(bool /*restored*/) override {
    if (!grantSucceeds)
      return false;
    ++grants;
    Profile::EarnGems(100, "iap", sku);  // a grant the profile keeps
    return true;
  }
  int grants = 0;
  bool grantSucceeds = true;
};

Platform::Task<> LoadProfile(bool* loaded) {
  co_await Profile::LoadLocal();
  *loaded = true;
}

struct Answer {
  bool success = false;
  std::vector<Billing::History> purchases;
};

class BillingTest : public KelTest::SceneFixture {
 protected:
  /// A new run on the same data folder with these store settings; the profile is read back.
  void Start(const std::string& settings, bool keepProfile = true) {
    std::ofstream(scratch.path() / "services.json") << settings;
    auto options = DefaultOptions();
    options.servicesFile = scratch.path() / "services.json";
    Restart(options);
    log = std::make_unique<KelTest::LogCapture>();
    Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass,
                                    Platform::DesktopServices::EntryFactory());
    Infrastructure::RegisterModule();
    Sablefin::Proxy::OnRuntimeInitialize();
    if (!keepProfile) {
      ASSERT_TRUE(Corvix::LocalStorage::ClearData());
    }
    bool loaded = false;
    world().StartRoutine(LoadProfile(&loaded), nullptr);
    Step(2);
    ASSERT_TRUE(loaded);
  }
  Answer Query() {
    std::optional<Answer> got;
    Billing::GetPurchases([&got](bool success, const std::vector<Billing::History>& purchases) {
      got = Answer{success, purchases};
    });
    for (int i = 0; i < 10 && !got; ++i)
      Step();
    EXPECT_TRUE(got.has_value());
    return got.value_or(Answer{});
  }
  /// What closing the purchase popup does: every paid purchase is completed.
  void CompletePaid() {
    const Answer answer = Query();
    for (const Billing::History& p : answer.purchases) {
      if (p.IsPurchased())
        Billing::ApplyPurchase(p.sku, p.token, false);
    }
    Step();
  }
  bool Logged(const std::string& needle) const {
    const auto lines = log->Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(needle) != std::string::npos;
    });
  }
  static std::string Store(const std::string& purchases, bool failFirstConsume = false) {
    return R"({"billing":{"purchases":[)" + purchases +
           "],\"failFirstConsume\":" + (failFirstConsume ? "true" : "false") + "}}";
  }
  static std::string Purchase(const std::string& sku, const std::string& status,
                              const std::string& token) {
    return R"({"sku":")" + sku + R"(","status":")" + status + R"(","token":")" + token + "\"}";
  }

  KelTest::ScratchFolder scratch;
  std::unique_ptr<KelTest::LogCapture> log;
};

TEST_F(BillingTest, PaidPurchasesAreGrantedOnceThenConsumedOrAcknowledged) {
  struct Case {
    const char* name;
    const char* status;
    Type type;
    bool inCatalogue;
    bool grantSucceeds;
    int grants;
    bool reportedAfter;  // the store still holds it
    bool needsPlayer;    // the pending-purchase button would show for it
    const char* logged;  // what the store did, as its log says
  };
  for (const Case& c : {
           Case{"a paid consumable", "purchased", Type::Consumable, true, true, 1, false, false,
                "Consumed gems_pack"},
           Case{"status in capitals", "PURCHASED", Type::Consumable, true, true, 1, false, false,
                "Consumed gems_pack"},
           Case{"a product owned for good", "purchased", Type::Acknowledgable, true, true, 1, true,
                false, "Acknowledged gems_pack"},
           Case{"a pending one is never completed", "Pending", Type::Consumable, true, true, 0,
                true, true, "Purchase query"},
           Case{"no catalogue item", "purchased", Type::Consumable, false, true, 0, true, true,
                "No item for gems_pack"},
           Case{"the grant fails", "purchased", Type::Consumable, true, false, 0, true, true,
                "The grant of gems_pack failed"},
       }) {
    SCOPED_TRACE(c.name);
    Start(Store(Purchase("gems_pack", c.status, kGemsToken)), /*keepProfile=*/false);
    std::optional<Counted> item;
    if (c.inCatalogue) {
      item.emplace("gems_pack", c.type);
      item->grantSucceeds = c.grantSucceeds;
    }
    CompletePaid();
    CompletePaid();  // a second look at the store grants nothing more
    EXPECT_EQ(item ? item->grants : 0, c.grants);
    EXPECT_EQ(Profile::Gems(), 100 * c.grants);
    EXPECT_TRUE(Logged(c.logged));
    const Answer after = Query();
    ASSERT_TRUE(after.success);
    EXPECT_EQ(after.purchases.size(), c.reportedAfter ? 1u : 0u);
    EXPECT_EQ(std::any_of(after.purchases.begin(), after.purchases.end(), Billing::NeedsPlayer),
              c.needsPlayer);
  }
}

// The store loses the first consume (the connection dropped): the purchase comes back, and is
// consumed again without a second grant, in this run and in the next one.
TEST_F(BillingTest, AConsumeThatFailedIsRetriedAndNeverGrantsTwice) {
  Start(Store(Purchase("gems_pack", "purchased", kGemsToken), /*failFirstConsume=*/true));
  Counted item("gems_pack", Type::Consumable);
  CompletePaid();
  EXPECT_EQ(item.grants, 1);
  EXPECT_TRUE(Logged("lost, as set"));
  Answer again = Query();
  ASSERT_EQ(again.purchases.size(), 1u) << "the lost consume left it at the store";
  EXPECT_FALSE(Billing::NeedsPlayer(again.purchases[0]));

  // Next start: the record came back with the stored profile; the store reports it again.
  Start(Store(Purchase("gems_pack", "purchased", kGemsToken), /*failFirstConsume=*/true));
  Counted nextRun("gems_pack", Type::Consumable);
  EXPECT_TRUE(Billing::Granted(kGemsToken));
  CompletePaid();  // lost again: the first consume of this run's store
  CompletePaid();
  EXPECT_EQ(nextRun.grants, 0);
  EXPECT_EQ(Profile::Gems(), 100);
  EXPECT_TRUE(Query().purchases.empty()) << "consumed at last";

  // What the check of the pending-purchase button does with it, without a click.
  Start(Store(Purchase("gems_pack", "purchased", kGemsToken), /*failFirstConsume=*/false));
  Counted third("gems_pack", Type::Consumable);
  Billing::CompleteGranted(Query().purchases);
  Step();
  EXPECT_TRUE(Query().purchases.empty());
  EXPECT_EQ(third.grants, 0);
}

// The store hears of a grant only once the grant is stored: a crash in between must not lose a
// purchase that was paid and completed.
TEST_F(BillingTest, TheStoreCompletesAPurchaseOnlyOnceItsGrantIsSaved) {
  Start(Store(Purchase("gems_pack", "purchased", kGemsToken)));
  Counted item("gems_pack", Type::Consumable);
  {
    const KelTest::FileSizeLimit full(16);  // the profile cannot be written
    CompletePaid();
  }
  EXPECT_EQ(item.grants, 1);
  EXPECT_TRUE(Logged("stays open at the store until the profile can be saved"));
  ASSERT_EQ(Query().purchases.size(), 1u);
  CompletePaid();
  EXPECT_EQ(item.grants, 1);
  EXPECT_TRUE(Query().purchases.empty());
  Start(Store(""));
  EXPECT_TRUE(Billing::Granted(kGemsToken)) << "the record was stored with the grant";
  EXPECT_EQ(Profile::Gems(), 100);
}

TEST_F(BillingTest, CallersWaitingTogetherAreAllAnswered) {
  Start(Store(Purchase("gems_pack", "pending", kGemsToken)));
  std::vector<int> answered;
  for (int caller = 0; caller < 3; ++caller) {
    Billing::GetPurchases([&answered, caller](bool success, const auto& purchases) {
      if (success && purchases.size() == 1u)
        answered.push_back(caller);
    });
  }
  EXPECT_EQ(Billing::Waiting(), 3);
  Step(3);
  EXPECT_EQ(answered, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Billing::Waiting(), 0);
  EXPECT_FALSE(Sablefin::Proxy::events().OnPurchasesResult) << "the slot is cleared";
}

TEST_F(BillingTest, TokensNeverReachTheLogNorAConsoleDump) {
  Start(Store(Purchase("gems_pack", "purchased", kGemsToken) + "," +
              Purchase("owned", "purchased", kOwnedToken)));
  Counted gems("gems_pack", Type::Consumable);
  Counted owned("owned", Type::Acknowledgable);
  CompletePaid();
  const Corvix::ConsoleCommand* consume = Corvix::ConsoleCommands::Find("billing", "consume");
  ASSERT_NE(consume, nullptr);
  EXPECT_EQ(consume->help, " (sku) Consume a purchased item with specified sku.");
  consume->invoke({std::string("owned")});
  Step(3);
  consume->invoke({std::string("nothing_like_it")});
  Step(3);
  Profile::Display();
  Billing::Consume("");  // logged, never sent
  EXPECT_TRUE(Logged("Found an item in your history:{sku: owned, status: purchased, token: "));
  EXPECT_TRUE(Logged("Can'f find item in your history with sku:nothing_like_it!"));
  EXPECT_TRUE(Logged("Consumed owned"));
  for (const std::string& line : log->Lines()) {
    for (const std::string token : {kGemsToken, kOwnedToken})
      EXPECT_EQ(line.find(token.substr(4)), std::string::npos) << line;
  }
}

// A billing service that answers only what the test sends it.
void InstallQuietStore() {
  Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass, [](const auto&) {
    using Platform::NativeValue;
    auto billing = std::make_shared<KelTest::detail::FakeObject>(
        "billing", std::weak_ptr<KelTest::FakeServices>());
    billing->Add("getPurchases", 0, [](const auto&) -> NativeValue { return {}; });
    auto entry = std::make_shared<KelTest::detail::FakeObject>(
        "entry", std::weak_ptr<KelTest::FakeServices>());
    entry->Add("getBilling", 0, [billing](const auto&) -> NativeValue { return billing; });
    return entry;
  });
  Sablefin::Proxy::OnRuntimeInitialize();
}

TEST_F(BillingTest, AnswersThatCannotBeReadAreLoggedAndTakenAsFailed) {
  struct Case {
    const char* name;
    const char* payload;
    bool success;
    size_t purchases;
    bool problemLogged;
  };
  for (const Case& c : {
           Case{"not JSON", R"({"success":"true","result":[)", false, 0, true},
           Case{"empty", "", false, 0, true},
           Case{"not an object", R"(["purchased"])", false, 0, true},
           Case{"a list that is not one", R"({"success":"true","result":"gems"})", false, 0, true},
           Case{"an entry of the wrong shape",
                R"({"success":"true","result":[{"sku":"a","status":"purchased","token":7}]})",
                false, 0, true},
           Case{"success in capitals", R"({"success":"TRUE","result":[{"sku":"a"}]})", true, 1,
                false},
           Case{"unknown keys are ignored", R"({"success":"true","extra":1,"result":[]})", true, 0,
                false},
           Case{"no success", R"({"result":[{"sku":"a"}]})", false, 1, false},
       }) {
    SCOPED_TRACE(c.name);
    Restart(DefaultOptions());
    InstallQuietStore();
    KelTest::LogCapture capture;
    std::optional<Answer> got;
    Billing::GetPurchases([&got](bool success, const std::vector<Billing::History>& purchases) {
      got = Answer{success, purchases};
    });
    Platform::Native::SendMessage("Sablefin", "OnPurchasesResult", c.payload);
    Step(2);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->success, c.success);
    EXPECT_EQ(got->purchases.size(), c.purchases);
    EXPECT_EQ(!capture.Problems().empty(), c.problemLogged);
  }
}

TEST_F(BillingTest, WithoutABillingServiceEveryQueryIsAnsweredAtOnce) {
  Restart(DefaultOptions());
  const auto fake = KelTest::FakeServices::Install();  // its billing object throws on calls
  std::vector<bool> answers;
  Billing::GetPurchases([&answers](bool success, const auto&) { answers.push_back(success); });
  EXPECT_EQ(answers, std::vector<bool>{false}) << "the request could not start";
  EXPECT_EQ(Billing::Waiting(), 0);
  Billing::Consume(kGemsToken);  // logged and swallowed

  Restart(DefaultOptions());
  Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass, [](const auto&) {
    return std::shared_ptr<Platform::NativeObject>();  // no SDK at all
  });
  Sablefin::Proxy::OnRuntimeInitialize();
  answers.clear();
  Billing::GetPurchases([&answers](bool success, const auto&) { answers.push_back(success); });
  EXPECT_EQ(answers, std::vector<bool>{false});
}

}  // namespace
