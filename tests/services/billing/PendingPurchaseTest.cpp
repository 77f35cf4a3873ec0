// The menu's recovery path for unfinished purchases, against the desktop services SDK and the
// real purchase popup template: when the button shows, what its popup completes.
#include "services/billing/UiPendingPurchaseButton.h"

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LogCapture.h"
#include "UiFixture.h"
#include "WallClockOnFrames.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "platform/native/Native.h"
#include "platform/native/desktop/DesktopServices.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "services/ServicesModule.h"
#include "services/billing/Billing.h"
#include "services/billing/Popup_Purchase.h"
#include "services/profile/Profile.h"
#include "services/sablefin/Proxy.h"

namespace {

using Corvix::GameManager;
using Infrastructure::Billing;
using Infrastructure::Popup_Purchase;
using Infrastructure::UiPendingPurchaseButton;

// Its sku matches kPending and kPaid below, while the "rare" of kUnknown has no item in these
// tests. The counter shows how many times a purchase was really granted.
class Gems : public Billing::BillingItemBase {
 public:
  Gems() : BillingItemBase("gems_pack", Type::Consumable) {}
  bool ApplyPurchase(bool /*restored*/) override {
    ++grants;
    return true;
  }
  int grants = 0;
};

class PendingPurchaseTest : public KelTest::UiFixture {
 protected:
  // Takes the purchases as JSON objects joined by commas and pastes them unchecked between the
  // array brackets, so an empty string gives an empty list. The file is written before the restart
  // that is handed its path, and the entry class is registered before Open starts the modules.
  void StartWith(const std::string& purchases) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the restart.
    std::ofstream(scratch.path() / "services.json")
        << R"({"billing":{"purchases":[)" + purchases + "]}}";
    auto options = DefaultOptions();
    options.servicesFile = scratch.path() / "services.json";
    RestartUi(options);
    Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass,
                                    Platform::DesktopServices::EntryFactory());
    Open();
  }
  // Relies on the caller having restarted the UI and registered an entry class, since the proxy is
  // initialized here. The new log comes first, so that lines from the module start are captured
  // too.
  void Open() {
    log = std::make_unique<KelTest::LogCapture>();
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    Sablefin::Proxy::OnRuntimeInitialize();
    GameManager::SetCanvas(&canvas());
    Platform::GameObject::Create("Game").AddComponent<GameManager>();
    // The menu's layout: a holder with the component, the button under it.
    holder = &Platform::GameObject::CreateUI("PendingPurchase", &canvas().gameObject().transform());
    auto& face = Platform::GameObject::CreateUI("Button", &holder->transform());
    face.AddComponent<Platform::Image>().raycastTarget = true;
    holder->SetActive(false);  // fields set before it wakes, as a template sets them
    auto& component = holder->AddComponent<UiPendingPurchaseButton>();
    component.button = &face.AddComponent<Platform::Button>();
    pending = &component;
    holder->SetActive(true);
  }
  // Reads the flag of the button's own object, not of the holder, which stays active while the
  // button is hidden.
  bool Shown() const { return pending->button->gameObject().activeSelf(); }
  // Counts by the exact log text, so a reworded log line would read as zero queries. Open replaces
  // the log, which makes the count start again with each StartWith.
  int Queries() const {
    int n = 0;
    for (const std::string& line : log->Lines())
      n += line == "[Billing] GetPurchaseHistory" ? 1 : 0;
    return n;
  }
  /// The check's wait and the store's answer.
  void Settle() { StepSeconds(UiPendingPurchaseButton::kCheckDelay + 0.2); }

  KelTest::ScratchFolder scratch;
  std::unique_ptr<KelTest::LogCapture> log;
  Platform::GameObject* holder = nullptr;
  Platform::Ref<UiPendingPurchaseButton> pending;
};

// The samples carry different tokens, so several can stand in one list as separate purchases even
// when they share a sku.
constexpr const char* kPending =
    R"({"sku":"gems_pack","status":"Pending","token":"tok-p-0123456789"})";
constexpr const char* kPaid =
    R"({"sku":"gems_pack","status":"purchased","token":"tok-q-0123456789"})";
constexpr const char* kUnknown =
    R"({"sku":"rare","status":"purchased","token":"tok-r-0123456789"})";

TEST_F(PendingPurchaseTest, TheButtonShowsOnlyForWhatNeedsThePlayer) {
  struct Case {
    const char* name;
    std::string purchases;
    bool shown;
  };
  for (const Case& c :
       {Case{"nothing at the store", "", false}, Case{"a pending purchase", kPending, true},
        Case{"a paid one never granted", kPaid, true},
        Case{"a paid one with no product", kUnknown, true}}) {
    SCOPED_TRACE(c.name);
    StartWith(c.purchases);
    // Made after StartWith, which restarts the UI and registers the modules, and gone at the end
    // of each round, so no grant count carries over.
    Gems gems;
    Step();
    EXPECT_FALSE(Shown()) << "hidden while it checks";
    Settle();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Queries(), 1);
  }
}

TEST_F(PendingPurchaseTest, EnablingAgainDuringACheckStartsNoSecondOne) {
  StartWith(kPending);
  StepSeconds(1.0);
  holder->SetActive(false);  // the routine dies with its object
  holder->SetActive(true);
  StepSeconds(1.0);
  // A return without a pause before it. Together with the second enable it gives two more reasons
  // to check, yet the count below must stay at one.
  world().SendApplicationPause(false);
  Settle();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Queries(), 1);
  world().SendApplicationPause(false);  // coming back: a new check
  Settle();
  EXPECT_EQ(Queries(), 2);
}

TEST_F(PendingPurchaseTest, ClosingThePopupCompletesPaidPurchasesAndLeavesPendingOnes) {
  // Three purchases with three outcomes on closing: the pending gems stay, the paid "rare" stays
  // for want of a product, and the paid gems are granted. That gives one grant and two left over.
  StartWith(std::string(kPending) + "," + kUnknown + "," +
            R"({"sku":"gems_pack","status":"purchased","token":"tok-s-0123456789"})");
  Gems gems;
  Settle();
  ASSERT_TRUE(Shown());
  Tap(pending->button->gameObject());
  auto* popup = dynamic_cast<Popup_Purchase*>(GameManager::CurrentPopup());
  ASSERT_NE(popup, nullptr);
  StepSeconds(1.0);
  ASSERT_TRUE(popup->title && popup->description && popup->closeButton);
  EXPECT_EQ(popup->title->text, "Pending Purchase");
  EXPECT_EQ(gems.grants, 0) << "nothing before the popup closes";
  Tap(popup->closeButton->gameObject());
  Step(3);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_EQ(gems.grants, 1);
  Settle();  // the check after the click
  EXPECT_TRUE(Shown()) << "the pending one and the one with no product are still open";
  // Starts empty so that a callback that never ran fails the comparison instead of looking like a
  // list of zero.
  std::optional<size_t> left;
  Billing::GetPurchases([&left](bool, const auto& purchases) { left = purchases.size(); });
  Step(2);
  EXPECT_EQ(left, 2u);
  EXPECT_EQ(gems.grants, 1);
}

// A query made while the button's one waits must not leave the button without its answer.
TEST_F(PendingPurchaseTest, ANewerQueryStillLetsTheButtonsCheckFinish) {
  StartWith(kPending);
  // Stops just short of the delay and then goes frame by frame until a query is waiting, so that
  // the second query surely overlaps the button's own.
  StepSeconds(UiPendingPurchaseButton::kCheckDelay - 0.1);
  while (Billing::Waiting() == 0)
    Step();
  bool other = false;
  Billing::GetPurchases([&other](bool, const auto&) { other = true; });
  Step(3);
  EXPECT_TRUE(other);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(pending->checkPurchasesRoutine.running());
}

TEST_F(PendingPurchaseTest, AStoreThatNeverAnswersDoesNotStopLaterChecks) {
  RestartUi(DefaultOptions());
  int queries = 0;
  Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass, [&queries](const auto&) {
    using Platform::NativeValue;
    const std::weak_ptr<KelTest::FakeServices> none;
    auto billing = std::make_shared<KelTest::detail::FakeObject>("billing", none);
    // Counts the call and returns without ever reporting a result, which leaves the button's
    // routine waiting.
    billing->Add("getPurchases", 0, [&queries](const auto&) -> NativeValue {
      ++queries;
      return {};
    });
    auto entry = std::make_shared<KelTest::detail::FakeObject>("entry", none);
    entry->Add("getBilling", 0, [billing](const auto&) -> NativeValue { return billing; });
    return entry;
  });
  const KelTest::WallClockOnFrames frames(engine().clock());
  Open();
  Settle();
  EXPECT_EQ(queries, 1);
  EXPECT_TRUE(pending->checkPurchasesRoutine.running());
  // Once the limit has passed the routine must end by itself; only then can the return from pause
  // below start the second query.
  StepSeconds(UiPendingPurchaseButton::kAnswerLimit);
  EXPECT_FALSE(pending->checkPurchasesRoutine.running());
  world().SendApplicationPause(false);
  Settle();
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(Shown());
}

}  // namespace
