// Advertising against the desktop services SDK itself, set up by a settings file per case, as
// `kel --services FILE` runs it: the payout and what the events file records.
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "platform/device/Application.h"
#include "platform/native/Native.h"
#include "platform/native/desktop/DesktopServices.h"
#include "services/ServicesModule.h"
#include "services/ads/Ad.h"
#include "services/profile/Profile.h"
#include "services/sablefin/Proxy.h"

namespace {

using Infrastructure::Ad;

class AdDesktopTest : public KelTest::SceneFixture {
 protected:
  // Restarts the engine with the given settings and connects the advertising code to the desktop
  // services. The entry class is registered before the proxy initialises, so that the proxy finds
  // the desktop version.
  void Start(const std::string& settings) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Restart gets its path.
    std::ofstream(scratch.path() / "services.json") << settings;
    auto options = DefaultOptions();
    options.servicesFile = scratch.path() / "services.json";
    Restart(options);
    Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass,
                                    Platform::DesktopServices::EntryFactory());
    Infrastructure::RegisterModule();
    Sablefin::Proxy::OnRuntimeInitialize();
  }
  // Counts the lines that contain the text, not how often it occurs. A missing file counts as 0.
  int Lines(const std::string& needle) const {
    std::ifstream in(std::filesystem::path(Platform::Application::persistentDataPath()) /
                     "events.jsonl");
    int n = 0;
    for (std::string line; std::getline(in, line);)
      n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }
  KelTest::ScratchFolder scratch;
};

TEST_F(AdDesktopTest, EachSdkAnswerGivesItsPayout) {
  struct Case {
    const char* name;
    const char* rewarded;
    bool noAds;
    bool paid;
  };
  for (const Case& c : {
           Case{"displayed and rewarded", R"({"ready":true,"displayed":true,"rewarded":true})",
                false, true},
           Case{"displayed, not rewarded", R"({"ready":true,"displayed":true,"rewarded":false})",
                false, false},
           Case{"not displayed", R"({"ready":true,"displayed":false})", false, false},
           Case{"not ready", R"({"ready":false})", false, false},
           Case{"no ads bought: rewarded videos still play",
                R"({"ready":true,"displayed":true,"rewarded":true})", true, true},
       }) {
    SCOPED_TRACE(c.name);
    Start(std::string(R"({"ads":{"seconds":2,"rewarded":)") + c.rewarded + "}}");
    // Set in each case, also to false, so that no case depends on what an earlier one left.
    Infrastructure::Profile::SetNoAds(c.noAds);
    // Earlier cases have already written to the events file, so the check compares with this count
    // and not with a fixed number.
    const int refreshed = Lines("\"updateDefaultParams\"");  // the data folder stays
    // Stays empty until the callback runs, which keeps "no answer" apart from "not paid".
    std::optional<bool> paid;
    Ad::ShowRewarded({Ad::Type::Rewarded, "lucky_again"}, [&](bool p) { paid = p; });
    // Half a second longer than the 2 s the ad is set to last.
    StepSeconds(2.5);
    ASSERT_TRUE(paid.has_value());
    EXPECT_EQ(*paid, c.paid);
    EXPECT_EQ(Lines("\"updateDefaultParams\""), refreshed + 1);  // written before the ad
  }
}

TEST_F(AdDesktopTest, AnInterstitialNeverHoldsTheGameWhenNoAdIsReady) {
  Start(R"({"ads":{"seconds":3,"interstitial":{"ready":false}}})");
  bool ended = false;
  Ad::ShowInterstitial({Ad::Type::Interstitial, "campaign_end"}, [&] { ended = true; });
  // A few steps must be enough: with no ad ready, the 3 s set for an ad may not be waited out.
  Step(3);
  EXPECT_TRUE(ended);
  Infrastructure::Profile::SetNoAds(true);
  ended = false;
  Ad::ShowInterstitial({Ad::Type::Interstitial, "campaign_end"}, [&] { ended = true; });
  // No step has run since the call, so the callback came before ShowInterstitial returned.
  EXPECT_TRUE(ended);                              // at once
  EXPECT_EQ(Lines("\"updateDefaultParams\""), 1);  // the no-ads one never reached the SDK
}

}  // namespace
