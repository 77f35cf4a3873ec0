/*
 * Creates the two store products and passes what each one grants to Profile.
 */
#include "game/billing/Products.h"

#include <utility>

#include "game/profile/Profile.h"

namespace Kel {

Products::GemPack::GemPack(std::string sku_, int gems_)
    : BillingItemBase(std::move(sku_), Type::Consumable), gems(gems_) {}

// A restored purchase is treated like a new one: the gems are added and true is returned in both
// cases.
bool Products::GemPack::ApplyPurchase(bool /*restored*/) {
  Profile::EarnGems(gems, "iap", sku);
  return true;
}

Products::NoAds::NoAds(std::string sku_) : BillingItemBase(std::move(sku_), Type::Acknowledgable) {}

bool Products::NoAds::ApplyPurchase(bool /*restored*/) {
  Profile::SetNoAds(true);
  return true;
}

void Products::Register() {
  static GemPack gems100(kGems100, 100);
  static NoAds noAds(kNoAds);
}

}  // namespace Kel
