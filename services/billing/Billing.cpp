/*
 * Takes purchases from the store's answer through the grant to their completion. GetPurchases
 * queues its callback, and OnPurchasesResult parses the answer and hands it to the whole queue.
 * ApplyPurchase finds the item by SKU, records the token, lets the item grant itself and calls
 * Complete, which saves the profile before Consume or Acknowledge. CompleteGranted repeats only
 * that last step for tokens already recorded. The queue lives in the engine state, while the
 * catalogue is a static list that items join and leave by themselves.
 */
#include "services/billing/Billing.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "framework/console/ConsoleCommand.h"
#include "framework/core/CommonEx.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/serialize/Json.h"
#include "services/analytics/Analytics.h"
#include "services/profile/Profile.h"
#include "services/sablefin/Proxy.h"

namespace Infrastructure {

namespace {

struct BillingState {
  /// Callers of GetPurchases still waiting; the next answer goes to all of them.
  std::vector<Billing::PurchasesCallback> waiting;
};

BillingState& State() {
  return Platform::EngineState<BillingState>();
}

// The list is created on first use, so an item built during static initialisation can register
// whatever the order of the source files. It does not own the items.
std::vector<Billing::BillingItemBase*>& Catalogue() {
  static std::vector<Billing::BillingItemBase*> items;
  return items;
}

void Info(const std::string& text) {
  Platform::Log::Info(Billing::kLog + text);
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Masked(const std::string& token) {
  return Sablefin::Proxy::Masked(token);
}

// The match is exact, including case. If two live items share a SKU, the older one is found.
Billing::BillingItemBase* Find(const std::string& sku) {
  for (Billing::BillingItemBase* item : Catalogue()) {
    if (item->sku == sku)
      return item;
  }
  return nullptr;
}

/// Consumes or acknowledges, as the item's kind wants, once the grant is stored: the store
/// hearing of a grant that a crash could still lose would lose a paid purchase.
void Complete(const Billing::BillingItemBase& item, const std::string& token) {
  if (!Profile::Save()) {
    Platform::Log::Warning(Billing::kLog + item.sku +
                           " stays open at the store until the profile can be saved");
    // The token remains recorded in the profile, so CompleteGranted can try again when a later
    // answer still lists the purchase.
    return;
  }
  if (item.type == Billing::BillingItemBase::Type::Consumable)
    Billing::Consume(token);
  else
    Billing::Acknowledge(token);
}

void Answer(const Billing::PurchasesCallback& callback, bool success,
            const std::vector<Billing::History>& purchases) {
  Corvix::CommonEx::SafeInvoke(callback, success, purchases);
}

/// The store's answer: read defensively, then handed to every caller waiting for it.
void OnPurchasesResult(const std::string& payload) {
  // Cleared before the callers run, because one of them may call GetPurchases and install the
  // handler again; clearing it afterwards would drop the new one.
  Sablefin::Proxy::events().OnPurchasesResult = nullptr;
  Billing::HistoryResult result;
  bool success = false;
  if (const auto json = Platform::ParseJson(payload, "[Billing] The purchases answer")) {
    if (Platform::FromJson(*json, result, "OnPurchasesResult")) {
      success = Lower(result.success) == "true";
    } else {
      // Half of a list is no list: nothing is granted from it, and the next query asks anew.
      Platform::Log::Warning(std::string(Billing::kLog) +
                             "The purchases answer is not in the expected form; taken as failed");
      result.result.clear();
    }
  }
  // The queue is emptied before any callback runs. A callback that calls GetPurchases then joins a
  // fresh queue for the next answer, instead of growing the list this loop walks. The clear() is
  // needed because a moved-from vector is not guaranteed to be empty.
  std::vector<Billing::PurchasesCallback> callers = std::move(State().waiting);
  State().waiting.clear();
  for (const Billing::PurchasesCallback& callback : callers)
    Answer(callback, success, result.result);
}

}  // namespace

// ---- Records ---------------------------------------------------------------------------------

bool Billing::History::IsPurchased() const {
  return Lower(status) == "purchased";
}

bool Billing::History::IsPending() const {
  return Lower(status) == "pending";
}

std::string Billing::History::Dump() const {
  return "{sku: " + sku + ", status: " + status + ", token: " + Masked(token) + "}";
}

// ---- Catalogue -------------------------------------------------------------------------------

Billing::BillingItemBase::BillingItemBase(std::string sku_, Type type_)
    : sku(std::move(sku_)), type(type_) {
  // The address is stored while the derived part is still unbuilt, so ApplyPurchase must not be
  // called through the catalogue until the item's constructor has finished.
  Catalogue().push_back(this);
}

Billing::BillingItemBase::~BillingItemBase() {
  std::erase(Catalogue(), this);
}

const std::vector<Billing::BillingItemBase*>& Billing::BillingItemBase::all() {
  return Catalogue();
}

// ---- Store calls -----------------------------------------------------------------------------

void Billing::GetPurchases(PurchasesCallback callback) {
  // Without a billing service no answer would ever come.
  if (!Sablefin::Proxy::Billing::Available()) {
    Info("GetPurchaseHistory: no billing service");
    Answer(callback, false, {});
    return;
  }
  auto& waiting = State().waiting;
  // Queued before the request is sent, so an answer that arrives during the SDK call already finds
  // this caller.
  waiting.push_back(std::move(callback));
  try {
    Analytics::Design::UpdateDefaultParams();
    Info("GetPurchaseHistory");
    Sablefin::Proxy::events().OnPurchasesResult = OnPurchasesResult;
    Sablefin::Proxy::Billing::GetPurchases();
  } catch (const std::exception& e) {
    Platform::Log::Exception(kLog + std::string(e.what()));
    // This call's request never left; those before it still wait for theirs.
    PurchasesCallback mine = std::move(waiting.back());
    // Removed before it is answered, since the callback may call GetPurchases and add to this same
    // list.
    waiting.pop_back();
    Answer(mine, false, {});
  }
}

int Billing::Waiting() {
  return static_cast<int>(State().waiting.size());
}

void Billing::Consume(const std::string& token) {
  try {
    Analytics::Design::UpdateDefaultParams();
    Info("Consume " + Masked(token));
    // An empty token is logged but never sent to the store.
    if (!token.empty())
      Sablefin::Proxy::Billing::Consume(token);
  } catch (const std::exception& e) {
    Platform::Log::Exception(kLog + std::string(e.what()));
  }
}

void Billing::Acknowledge(const std::string& token) {
  try {
    Analytics::Design::UpdateDefaultParams();
    Info("Acknowledge " + Masked(token));
    if (!token.empty())
      Sablefin::Proxy::Billing::Acknowledge(token);
  } catch (const std::exception& e) {
    Platform::Log::Exception(kLog + std::string(e.what()));
  }
}

// ---- Completion ------------------------------------------------------------------------------

bool Billing::Granted(const std::string& token) {
  return !token.empty() && Profile::PurchaseGranted(token);
}

bool Billing::NeedsPlayer(const History& purchase) {
  // A pending purchase gives true whatever its token, and a paid one gives true until its token is
  // recorded. A paid purchase with an empty token also gives true, because Granted is false for
  // it. Any other status gives false.
  return purchase.IsPending() || (purchase.IsPurchased() && !Granted(purchase.token));
}

bool Billing::ApplyPurchase(const std::string& sku, const std::string& token, bool restored) {
  if (token.empty())
    return false;
  BillingItemBase* item = Find(sku);
  if (item == nullptr) {
    Info("No item for " + sku + "; the purchase stays open");
    return false;
  }
  if (Profile::PurchaseGranted(token)) {
    Info(sku + " was granted before (token " + Masked(token) + "); completing it again");
    Complete(*item, token);
    return true;
  }
  // Recorded before the grant, so any save that holds the grant holds the record too.
  Profile::SetPurchaseGranted(token, true);
  // Stays false when the item throws, so an exception and a refused grant take the same way out
  // below.
  bool granted = false;
  try {
    granted = item->ApplyPurchase(restored);
  } catch (const std::exception& e) {
    Platform::Log::Exception(kLog + std::string(e.what()));
  }
  if (!granted) {
    // The early record has to be withdrawn. Left in place, it would send the next report of this
    // token down the "granted before" path, which completes the purchase at the store without the
    // player receiving anything.
    Profile::SetPurchaseGranted(token, false);
    Info("The grant of " + sku + " failed; the purchase stays open");
    return false;
  }
  Info("Granted " + sku + " (token " + Masked(token) + ")");
  // The result is true even when Complete cannot save or the store call fails: it tells of the
  // grant, and completion can be repeated later.
  Complete(*item, token);
  return true;
}

void Billing::CompleteGranted(const std::vector<History>& purchases) {
  for (const History& p : purchases) {
    // Paid purchases without a record are left alone here; granting them is ApplyPurchase's work.
    if (!p.IsPurchased() || !Granted(p.token))
      continue;
    // Without its item the purchase is skipped, because only the item's type tells whether to
    // consume or acknowledge.
    if (const BillingItemBase* item = Find(p.sku)) {
      Info(p.sku + " is still open at the store; completing it again");
      Complete(*item, p.token);
    }
  }
}

void Billing::ConsumeBySku(std::string sku) {
  // The SKU is copied into the callback, since the answer may come after this function has
  // returned.
  GetPurchases([sku](bool success, const std::vector<History>& purchases) {
    if (!success)
      return;
    // Takes the first record with this SKU, whatever its status.
    const auto it = std::find_if(purchases.begin(), purchases.end(),
                                 [&](const History& p) { return p.sku == sku; });
    if (it == purchases.end()) {
      Info("Can'f find item in your history with sku:" + sku + "!");
      return;
    }
    Info("Found an item in your history:" + it->Dump() + ". Try to consume it...");
    Consume(it->token);
  });
}
KEL_CONSOLE_COMMAND(&Billing::ConsumeBySku, "billing", "consume",
                    " (sku) Consume a purchased item with specified sku.", "sku");

}  // namespace Infrastructure
