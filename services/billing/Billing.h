// The game side of store purchases: the catalogue of products that know how to grant
// themselves, the query of the player's purchases and the completion of a paid one (grant, then
// consume or acknowledge at the store). The store itself, and starting a purchase, are the
// native SDK's. Every granted purchase is recorded in the profile, so a purchase the store
// reports again (its completion failed) is completed again and never granted twice.
//
// Purchase tokens are credentials: no log line here carries one in full.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/serialize/Fields.h"

namespace Infrastructure {

class Billing {
 public:
  static constexpr const char* kLog = "[Billing] ";

  /// One purchase as the store reports it.
  struct History {
    std::string sku;
    /// "purchased" or "pending" (any case) are the states acted on.
    std::string status;
    std::string token;
    KEL_FIELDS(sku, status, token)

    bool IsPurchased() const;
    bool IsPending() const;
    /// The record for a tester's eyes, its token masked.
    std::string Dump() const;
  };
  /// The "OnPurchasesResult" payload.
  struct HistoryResult {
    std::string success;
    std::vector<History> result;
    KEL_FIELDS(success, result)
  };

  /// One purchasable product. An item is in the catalogue from its construction to its
  /// destruction; the catalogue is the program's list of products, not per-run state.
  class BillingItemBase {
   public:
    enum class Type {
      Consumable = 0,      // consumed after granting: can be bought again
      Acknowledgable = 1,  // acknowledged after granting: owned for good
    };
    BillingItemBase(std::string sku, Type type);
    virtual ~BillingItemBase();
    BillingItemBase(const BillingItemBase&) = delete;
    BillingItemBase& operator=(const BillingItemBase&) = delete;

    const std::string sku;
    const Type type;

    /// Grants the product to the player; `restored` tells a re-delivery of an earlier purchase
    /// from a new one. False when nothing was granted (the purchase stays open at the store).
    virtual bool ApplyPurchase(bool restored) = 0;

    /// Every live item, oldest first. Main thread only.
    static const std::vector<BillingItemBase*>& all();
  };

  using PurchasesCallback = std::function<void(bool success, const std::vector<History>&)>;

  /// Asks the store for the player's purchases. Every caller is answered: by the first answer
  /// that arrives after its call (callers waiting together share it), or at once with
  /// (false, none) when there is no billing service. A payload that cannot be read answers
  /// (false, none) and is logged.
  static void GetPurchases(PurchasesCallback callback);
  /// How many callers wait for an answer.
  static int Waiting();
  static void Consume(const std::string& token);
  static void Acknowledge(const std::string& token);
  /// Completes one paid purchase: grants its item (once per token, recorded in the profile and
  /// saved before the store hears of it), then consumes or acknowledges it. A token granted
  /// before is only completed at the store again. Returns whether the item is granted now or
  /// was before (false: no token, no item, the grant failed; the purchase stays open).
  static bool ApplyPurchase(const std::string& sku, const std::string& token, bool restored);
  /// Tester command: consumes the first reported purchase of that product, granting nothing.
  static void ConsumeBySku(std::string sku);

  /// Whether the purchase with that token has been granted (the profile's record).
  static bool Granted(const std::string& token);
  /// Whether a reported purchase still needs the player: pending, or paid and never granted.
  static bool NeedsPlayer(const History& purchase);
  /// Completes at the store, again, every reported paid purchase that was granted before: a
  /// completion that failed is retried at every query that still reports it.
  static void CompleteGranted(const std::vector<History>& purchases);
};

}  // namespace Infrastructure
