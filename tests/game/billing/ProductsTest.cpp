// The game's store products, and a profile stored by the game before it recorded granted
// purchases.
#include "game/billing/Products.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/storage/LocalStorage.h"
#include "game/GameModule.h"
#include "game/profile/Profile.h"
#include "platform/device/Application.h"
#include "services/billing/Billing.h"

namespace {

using Infrastructure::Billing;
using Kel::Profile;

// Raises the flag only after the load has finished. The caller's flag must outlive the routine,
// which keeps just its address.
Platform::Task<> LoadProfile(bool* loaded) {
  co_await Profile::LoadLocal();
  *loaded = true;
}

class ProductsTest : public KelTest::SceneFixture {
 protected:
  ProductsTest() {
    Corvix::RegisterModule();
    Kel::RegisterModule();
    Profile::SetDataType<Kel::Model::ProfileModel>();
  }
  // Runs the loading routine to its end within two steps. A failed assertion here leaves only this
  // helper, not the test that called it.
  void Load() {
    bool loaded = false;
    world().StartRoutine(LoadProfile(&loaded), nullptr);
    Step(2);
    ASSERT_TRUE(loaded);
  }
  // Finds a registered product by its sku, or returns null, so callers assert on the result before
  // using it. The item still belongs to the registry.
  static Billing::BillingItemBase* Product(const std::string& sku) {
    for (Billing::BillingItemBase* item : Billing::BillingItemBase::all()) {
      if (item->sku == sku)
        return item;
    }
    return nullptr;
  }
};

TEST_F(ProductsTest, EachProductGrantsWhatItsNameSays) {
  Billing::BillingItemBase* gems = Product(Kel::Products::kGems100);
  Billing::BillingItemBase* noAds = Product(Kel::Products::kNoAds);
  ASSERT_NE(gems, nullptr);
  ASSERT_NE(noAds, nullptr);
  EXPECT_EQ(gems->type, Billing::BillingItemBase::Type::Consumable);
  EXPECT_EQ(noAds->type, Billing::BillingItemBase::Type::Acknowledgable);
  // The gain is measured from the current balance. Both values of the flag grant the full 100
  // gems, hence 200 in total.
  const int before = Profile::Gems();
  EXPECT_TRUE(gems->ApplyPurchase(false));
  EXPECT_TRUE(gems->ApplyPurchase(true));
  EXPECT_EQ(Profile::Gems(), before + 200);
  EXPECT_TRUE(noAds->ApplyPurchase(false));
  EXPECT_TRUE(Profile::NoAds());
  Kel::Products::Register();  // a second start-up registers no second copy
  int copies = 0;
  for (const auto* item : Billing::BillingItemBase::all())
    copies += item->sku == Kel::Products::kGems100 ? 1 : 0;
  EXPECT_EQ(copies, 1);
}

// Written by the game (two campaign levels won) before the profile recorded granted purchases,
// enciphered with the test resources' key.
TEST_F(ProductsTest, AProfileStoredBeforeTheGrantRecordStillLoadsWhole) {
  // The name is derived from the storage key, so the copy lands where the profile's own load looks
  // for it.
  const std::filesystem::path file =
      std::filesystem::path(Platform::Application::persistentDataPath()) /
      Corvix::LocalStorage::FileName(Profile::kStorageKey);
  // Without an overwrite option the copy throws if the target exists, so no profile may have been
  // saved in this data folder before.
  std::filesystem::copy_file(
      std::filesystem::path(KEL_TEST_RESOURCES) / "StoredFiles/ProfileBeforePurchaseRecords.corvix",
      file);
  Load();
  EXPECT_EQ(Profile::Sessions(), 1);
  EXPECT_EQ(Profile::Level(), 3);
  EXPECT_EQ(Profile::Gems(), 20);
  EXPECT_TRUE(Profile::Items::Exist("Ball0"));
  EXPECT_TRUE(Profile::LevelWon());
  // The old file holds no record of grants, and a token it doesn't know counts as not granted.
  EXPECT_FALSE(Profile::PurchaseGranted("tok-granted-0001"));

  // Saving, replacing the record in memory and loading again proves that the grant comes back from
  // storage. The level and gems checked at the end show that the old values survived being written
  // in the newer form.
  Profile::SetPurchaseGranted("tok-granted-0001", true);
  ASSERT_TRUE(Profile::Save());
  Profile::SetDataType<Kel::Model::ProfileModel>();  // a fresh record in memory
  Load();
  EXPECT_TRUE(Profile::PurchaseGranted("tok-granted-0001"));
  EXPECT_FALSE(Profile::PurchaseGranted("tok-granted-0002"));
  Profile::SetPurchaseGranted("tok-granted-0001", false);
  EXPECT_FALSE(Profile::PurchaseGranted("tok-granted-0001"));
  EXPECT_EQ(Profile::Level(), 3);
  EXPECT_EQ(Profile::Gems(), 20);
}

}  // namespace
