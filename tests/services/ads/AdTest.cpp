/*
 * Drives ad requests and the banner against a fake SDK that records its calls and answers some
 * frames later. A request test sets the SDK's answer or the no-ads rule, makes the request, checks
 * what has happened at once, then steps frames and checks the callback. The banner works
 * differently: the code sets a wish, and a component compares it with the no-ads rule at intervals
 * and tells the SDK about changes. Flags, time scale and configuration are global here, so they
 * must be set before the request or check they are meant to influence.
 */
#include "services/ads/Ad.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/native/Native.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/window/Screen.h"
#include "services/ServicesModule.h"
#include "services/config/Config.h"
#include "services/profile/Profile.h"

namespace {

using Infrastructure::Ad;

class AdTest : public KelTest::SceneFixture {
 protected:
  AdTest() {
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
  }
  std::shared_ptr<KelTest::FakeServices> fake;
  const Ad::Place rewarded{Ad::Type::Rewarded, "lucky_again"};
  const Ad::Place interstitial{Ad::Type::Interstitial, "campaign_end"};
};

TEST_F(AdTest, ARewardedAdPaysOnlyWhenShownAndWatched) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    bool paid;
  };
  const std::vector<Case> cases = {
      {"displayed and rewarded", R"({"displayed":"true","reward_earned":"true"})", true},
      {"displayed, closed early", R"({"displayed":"true","reward_earned":"false"})", false},
      {"not displayed", R"({"displayed":"false","reward_earned":"false"})", false},
      {"capital True is not true", R"({"displayed":"True","reward_earned":"true"})", false},
      {"a broken payload", R"(not json)", false},
  };
  for (const Case& c : cases) {
    fake->adAnswer = c.answer;
    // Starts empty so that "no answer yet" can be told apart from an answer of false; a plain bool
    // would hide a callback that ran too early or did not run.
    std::optional<bool> result;
    Ad::ShowRewarded(rewarded, [&](bool paid) { result = paid; });
    EXPECT_FALSE(result.has_value()) << c.name << ": answered before the SDK did";
    Step(2);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(*result, c.paid) << c.name;
  }
  // One show per case proves that even the unreadable payload came from a real request and still
  // ended in an answer of false.
  const auto shows = fake->Calls("show");
  ASSERT_EQ(shows.size(), cases.size());
  EXPECT_EQ(shows[0].args, (std::vector<std::string>{"rewarded", "lucky_again"}));
  EXPECT_FALSE(fake->Calls("updateDefaultParams").empty());  // refreshed before each ad
}

TEST_F(AdTest, NoAdsStopsInterstitialsAndBannersButNotRewardedVideos) {
  Infrastructure::Profile::SetNoAds(true);
  bool ended = false;
  Ad::ShowInterstitial(interstitial, [&] { ended = true; });
  // The callback runs although no ad was shown, so a caller that waits for the end of the ad can
  // go on.
  EXPECT_TRUE(ended);  // at once, without the SDK
  EXPECT_TRUE(fake->Calls("show").empty());
  std::optional<bool> paid;
  Ad::ShowRewarded(rewarded, [&](bool p) { paid = p; });
  Step(2);
  // No answer was set on the fake here; by default it reports the ad as shown and rewarded.
  EXPECT_EQ(paid, std::optional<bool>(true));
}

TEST_F(AdTest, WithoutAnAdServiceARequestEndsAtOnce) {
  Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass,
                                  [](const auto&) -> std::shared_ptr<Platform::NativeObject> {
                                    throw std::runtime_error("no services on this device");
                                  });
  Restart(DefaultOptions());
  Infrastructure::RegisterModule();
  Sablefin::Proxy::OnRuntimeInitialize();
  // With freezing off, the time scale check at the end would pass whatever the requests did.
  Ad::FreezTimeWhenShowingAd() = true;
  std::optional<bool> paid;
  Ad::ShowRewarded(rewarded, [&](bool p) { paid = p; });
  // No frame is stepped before this check: the refusal arrives inside the call itself.
  EXPECT_EQ(paid, std::optional<bool>(false));
  bool ended = false;
  Ad::ShowInterstitial(interstitial, [&] { ended = true; });
  EXPECT_TRUE(ended);
  EXPECT_EQ(Platform::Time::timeScale(), 1.0f);  // never left frozen
}

TEST_F(AdTest, TimeStandsStillWhileAnAdPlaysAndWrongPlacesCallNothing) {
  Ad::FreezTimeWhenShowingAd() = true;
  // A scale other than 1 shows that the earlier value is put back after the ad, not a fixed normal
  // speed.
  Platform::Time::setTimeScale(0.5f);
  bool ended = false;
  Ad::ShowInterstitial(interstitial, [&] { ended = true; });
  EXPECT_EQ(Platform::Time::timeScale(), 0.0f);
  Step(2);
  EXPECT_TRUE(ended);
  EXPECT_EQ(Platform::Time::timeScale(), 0.5f);

  KelTest::LogCapture log;
  bool called = false;
  // The two places are swapped. A mismatch is logged and the callback is dropped, unlike a missing
  // service, where the callback still runs.
  Ad::ShowInterstitial(rewarded, [&] { called = true; });
  Ad::ShowRewarded(interstitial, [&](bool) { called = true; });
  Step(2);
  EXPECT_FALSE(called);
  ASSERT_EQ(log.Problems().size(), 2u);
  EXPECT_EQ(log.Problems()[0], "Type mismatch on Ad.ShowInterstitial(lucky_again)!");
}

TEST_F(AdTest, ABannerHeightFromOutsideIsHeldToTheScreen) {
  // The fraction comes from the remote configuration: any number at all may arrive.
  struct Case {
    float fraction;
    int strip;
  };
  // The loop overwrites the shared configuration, so the value is kept here and restored at the
  // end for later readers.
  const float configured = Infrastructure::Config::AdPlaces().bannerHeight;
  // Half of 960 is 480; larger results stop at 960 and negative ones at 0, and NaN counts as 0.
  // Converting an out-of-range float to int is undefined in C++, so the limits have to apply
  // before the conversion.
  for (const Case& c : {Case{0.5f, 480}, Case{1e10f, 960}, Case{-0.25f, 0},
                        Case{std::numeric_limits<float>::infinity(), 960},
                        Case{-std::numeric_limits<float>::infinity(), 0},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    Infrastructure::Config::AdPlaces().bannerHeight = c.fraction;
    EXPECT_EQ(Ad::AdMono::StripHeight(960), c.strip) << "fraction " << c.fraction;
    EXPECT_EQ(Ad::AdMono::StripHeight(-5), 0) << "fraction " << c.fraction;
  }
  Infrastructure::Config::AdPlaces().bannerHeight = configured;
}

TEST_F(AdTest, TheBannerFollowsTheWishAndTheNoAdsRuleAskingTheSdkOnlyOnAChange) {
  Ad::AdMono* mono = &Platform::GameObject::Create("AdMono").AddComponent<Ad::AdMono>();
  ASSERT_NE(mono, nullptr);
  Ad::Banner() = true;
  // Setting the wish does not call the SDK by itself; this is long enough for the component's next
  // check to pick it up.
  StepSeconds(0.15);
  EXPECT_TRUE(Ad::bannerVisibility());
  // A black strip under the banner, a fraction of the screen high.
  EXPECT_EQ(Ad::AdMono::StripHeight(1920), 144);
  // Both heights come from a fraction of 0.075: 1920 * 0.075 = 144 and 1000 * 0.075 = 75.
  EXPECT_EQ(Ad::AdMono::StripHeight(1000), 75);
  ASSERT_NE(mono->strip(), nullptr);
  EXPECT_TRUE(mono->strip()->activeSelf());
  EXPECT_EQ(mono->strip()->rectTransform()->sizeDelta.y,
            static_cast<float>(Ad::AdMono::StripHeight(Platform::Screen::height())));
  ASSERT_EQ(fake->Calls("show").size(), 1u);
  EXPECT_EQ(fake->Calls("show")[0].args, (std::vector<std::string>{"banner", "main_banner"}));
  StepSeconds(0.5);
  EXPECT_EQ(fake->Calls("show").size(), 1u);  // not asked again

  // The wish stays true throughout. The rule overrides it, and once lifted the banner returns
  // without being asked for again.
  Infrastructure::Profile::SetNoAds(true);
  StepSeconds(0.15);
  EXPECT_FALSE(Ad::bannerVisibility());
  EXPECT_EQ(fake->Calls("hide").size(), 1u);
  EXPECT_FALSE(mono->strip()->activeSelf());
  Infrastructure::Profile::SetNoAds(false);
  StepSeconds(0.15);
  EXPECT_EQ(fake->Calls("show").size(), 2u);

  // Off and on again between two checks: nothing to tell the SDK.
  StepSeconds(0.05);
  Ad::Banner() = false;
  Step(1);
  Ad::Banner() = true;
  StepSeconds(0.3);
  EXPECT_EQ(fake->Calls("hide").size(), 1u);
  EXPECT_EQ(fake->Calls("show").size(), 2u);
}

}  // namespace
