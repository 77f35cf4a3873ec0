// The whole rewarded-ad path a player goes through: the watch button, the desktop services
// SDK's ad card on top of the game, and the payout only for an ad watched to its end.
#include <fstream>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "UiFixture.h"
#include "game/ads/Ad.h"
#include "platform/native/Native.h"
#include "platform/native/desktop/AdOverlay.h"
#include "platform/native/desktop/DesktopServices.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "services/ServicesModule.h"
#include "services/sablefin/Proxy.h"

namespace {

using Platform::GameObject;

class AdButtonCardTest : public KelTest::UiFixture {};

// Drives the button through real taps and frames. The settings file has to be written before the
// restart that names it, and the entry class is registered before the proxy starts up.
TEST_F(AdButtonCardTest, TheCardPaysOnlyWhenTheAdWasWatchedToTheEnd) {
  KelTest::ScratchFolder scratch;
  // The temporary stream closes at the end of this statement, so the file is complete on disk when
  // the restart is given its path.
  std::ofstream(scratch.path() / "services.json") << R"({"ads":{"seconds":2,"overlay":"always",
                    "rewarded":{"ready":true,"displayed":true,"rewarded":true}}})";
  auto options = DefaultOptions();
  options.servicesFile = scratch.path() / "services.json";
  RestartUi(options);
  Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass,
                                  Platform::DesktopServices::EntryFactory());
  Infrastructure::RegisterModule();
  Sablefin::Proxy::OnRuntimeInitialize();

  GameObject& o = GameObject::CreateUI("Watch", &canvas().transform());
  o.rectTransform()->sizeDelta = {400, 160};
  auto& image = o.AddComponent<Platform::Image>();
  auto& button = o.AddComponent<Platform::Button>();
  button.targetGraphic = &image;
  auto& ad = o.AddComponent<AdButton>();
  ad.watchAdButton = &button;
  int paid = 0;
  ad.Setup("SPIN\nAGAIN", Kel::Ad::Places::luckyAgain(), [&] { ++paid; });
  Frame(2);

  // The abandoned ad comes first because the payout count carries over: it must still be 0 after
  // the first turn and 1 after the second. The other order would already hold 1 when the abandoned
  // ad is checked.
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched);
    Tap(o);
    Frame(2);
    Platform::DesktopServices* sdk = Platform::DesktopServices::Current();
    ASSERT_NE(sdk, nullptr);
    ASSERT_TRUE(sdk->adShowing());
    ASSERT_NE(sdk->overlay(), nullptr);
    EXPECT_FALSE(button.interactable());
    // 2.2 seconds outlast the 2 seconds set in the settings file; on the other turn the card is
    // closed after only a couple of frames.
    if (watched)
      StepSeconds(2.2);
    Tap(*sdk->overlay()->closeButton());
    Frame(3);
    EXPECT_FALSE(sdk->adShowing());
    EXPECT_TRUE(button.interactable());
    EXPECT_EQ(paid, watched ? 1 : 0);
  }
}

}  // namespace
