// The game's store products and what each grants. Buying is the store's; completing a purchase
// the store holds is the services' (Infrastructure::Billing), which finds the product here.
#pragma once

#include <string>

#include "services/billing/Billing.h"

namespace Kel {

class Products {
 public:
  /// A pack of gems, bought again and again.
  class GemPack : public Infrastructure::Billing::BillingItemBase {
   public:
    GemPack(std::string sku, int gems);
    bool ApplyPurchase(bool restored) override;
    const int gems;
  };
  /// No more interstitials and banner, owned for good.
  class NoAds : public Infrastructure::Billing::BillingItemBase {
   public:
    explicit NoAds(std::string sku);
    bool ApplyPurchase(bool restored) override;
  };

  static constexpr const char* kGems100 = "gems_100";
  static constexpr const char* kNoAds = "no_ads";

  /// Puts the products in the catalogue (once; they live as long as the program).
  static void Register();
};

}  // namespace Kel
