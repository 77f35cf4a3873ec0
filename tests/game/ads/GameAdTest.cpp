/*
 * Checks which ad place each game mode asks for, and when the ad button pays out. The fixture
 * registers the services and puts a fake SDK behind them, which records the calls made to it and
 * replies with a prepared answer. Each test therefore sets up its state first, triggers the ad,
 * steps the scene so that the answer can come back, and only then looks at the result.
 */
#include "game/ads/Ad.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../services/sablefin/FakeServices.h"
#include "SceneFixture.h"
#include "game/config/PlayInfo.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"

namespace {

using Mode = Kel::Info::Level::Mode;

class GameAdTest : public KelTest::SceneFixture {
 protected:
  GameAdTest() {
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
  }
  std::shared_ptr<KelTest::FakeServices> fake;
};

TEST_F(GameAdTest, EachModeHasItsOwnPlacesAndABonusLevelCannotBeSkipped) {
  struct Case {
    Mode mode;
    std::string end, skip, win;
  };
  for (const Case& c :
       {Case{Mode::Campaign, "campaign_end", "campaign_skip", "campaign_win_claim"},
        Case{Mode::Bonus, "bonus_end", "", "bonus_win_claim"},
        Case{Mode::Challenging, "challenge_end", "challenge_skip", "challenge_win_claim"}}) {
    Kel::PlayInfo::level().mode = c.mode;
    // The fake keeps its calls from turn to turn; without clearing them the second mode would find
    // two "show" calls instead of one.
    fake->calls.clear();
    Kel::Ad::ShowLevelEnd();
    Step(2);
    ASSERT_EQ(fake->Calls("show").size(), 1u) << c.end;
    EXPECT_EQ(fake->Calls("show")[0].args, (std::vector<std::string>{"interstitial", c.end}));
    const auto* skip = Kel::Ad::Places::LevelSkip();
    // A mode without a skip place yields null, which is compared as the empty name of the Bonus
    // case.
    EXPECT_EQ(skip ? skip->name : "", c.skip);
    EXPECT_EQ(Kel::Ad::Places::LevelWinClaim()->name, c.win);
    bool called = false;
    // The flag records only that the callback ran, whatever its argument. For Bonus it must stay
    // unset, as there is no place to show.
    Kel::Ad::ShowLevelSkip([&](bool) { called = true; });
    Step(2);
    EXPECT_EQ(called, !c.skip.empty());
  }
  EXPECT_EQ(Kel::Ad::Places::luckyAgain().reward, 5);
}

TEST_F(GameAdTest, TheAdButtonWaitsForTheAdAndPaysOnlyWhenItWasWatched) {
  Platform::GameObject& o = Platform::GameObject::CreateUI("Watch");
  auto& button = o.AddComponent<Platform::Button>();
  auto& label = o.AddComponent<Platform::Text>();
  auto& ad = o.AddComponent<AdButton>();
  ad.watchAdButton = &button;
  ad.watchAdLabel = &label;
  int paid = 0;
  ad.Setup("SPIN\nAGAIN", Kel::Ad::Places::luckyAgain(), [&] { ++paid; });
  EXPECT_EQ(label.text, "SPIN\nAGAIN");

  // The watched ad pays first, so a payout for the unwatched one would raise the final count to 2.
  for (const bool watched : {true, false}) {
    fake->adAnswer = std::string(R"({"displayed":"true","reward_earned":")") +
                     (watched ? "true" : "false") + "\"}";
    button.onClick.Invoke();
    EXPECT_FALSE(button.interactable());  // one request at a time
    Step(2);
    EXPECT_TRUE(button.interactable());
  }
  EXPECT_EQ(paid, 1);
}

}  // namespace
