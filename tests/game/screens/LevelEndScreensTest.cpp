// The win and lose screens built by hand (no templates): what each pays, when it closes, and
// what it shows.
#include "game/screens/LevelEndScreens.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../../services/sablefin/FakeServices.h"
#include "../gameplay/RaceFixture.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "framework/widgets/UIProgressBar.h"
#include "game/ads/Ad.h"
#include "game/config/PlayInfo.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/ServicesModule.h"
#include "services/analytics/Analytics.h"
#include "services/profile/Profile.h"

namespace {

using Mode = Kel::Info::Level::Mode;
using Platform::GameObject;
using Profile = Infrastructure::Profile;

GameObject& Child(GameObject& parent, const std::string& name) {
  return GameObject::CreateUI(name, &parent.transform());
}

/// A watch-ad button whose click plays a rewarded ad.
AdButton& MakeAdButton(GameObject& parent, Platform::Button*& click) {
  GameObject& o = Child(parent, "Ad");
  // The button is also handed back through the reference, so a test can click it later without
  // searching the screen.
  click = &o.AddComponent<Platform::Button>();
  auto& ad = o.AddComponent<AdButton>();
  ad.watchAdButton = click;
  return ad;
}

// Gives both end screens faked services and a clean PlayInfo. Rewards are checked from two sides,
// the profile's balance and the earnings reported to analytics, so a payment that is credited but
// not reported, or reported twice, is noticed.
class LevelEndScreensTest : public KelTest::SceneFixture {
 protected:
  LevelEndScreensTest() {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
    // PlayInfo is shared state, so what earlier tests left is cleared first. The 7 then shows up
    // in the level labels.
    Kel::PlayInfo::Reset();
    Kel::PlayInfo::level().number = 7;
  }

  /// The gem earnings reported since the last call, as (place_item, value).
  std::vector<std::pair<std::string, int>> Earnings() {
    // Earnings are held back until a flush, so without it the newest ones would be missing from
    // the events.
    Infrastructure::Analytics::Resources::Flush();
    const std::vector<std::string> events = fake->Events("earn_virtual_currency");
    std::vector<std::pair<std::string, int>> found;
    // Starts behind the events seen before. After two old events and one new one, just the third
    // is returned.
    for (size_t i = seenEarnings; i < events.size(); ++i) {
      const auto json = Platform::Json::parse(events[i]);
      if (json["currency"] == "gems")
        found.emplace_back(json["item_category"].get<std::string>(), json["value"].get<int>());
    }
    // Moves past all events, including those in other currencies, so nothing is looked at twice.
    seenEarnings = events.size();
    return found;
  }

  std::shared_ptr<KelTest::FakeServices> fake;
  // Index of the first earning event that Earnings has not looked at yet.
  size_t seenEarnings = 0;
};

// ---- Win ---------------------------------------------------------------------------------

class WinScreenTest : public LevelEndScreensTest {
 protected:
  State_Win& Build(int32_t winAmount) {
    GameObject& root = GameObject::CreateUI("State_Win");
    State_Win& win = root.AddComponent<State_Win>();
    win.levelLabel = &Child(root, "Level").AddComponent<Platform::Text>();
    win.winGemReward = &Child(root, "Reward").AddComponent<Platform::Text>();
    win.gemRewardImage = &Child(root, "Gem").AddComponent<Platform::Image>();
    win.adButton = &MakeAdButton(root, adClick);
    win.noButton = &Child(root, "No").AddComponent<Platform::Button>();
    win.nextButton = &Child(root, "Next").AddComponent<Platform::Button>();
    // Comes after the parts are assigned, because Setup fills the labels and connects the buttons.
    // The handler counts how often the screen closes.
    win.Setup([this] { ++closes; }, winAmount);
    Step(1);
    return win;
  }
  /// Plays the claim ad to its end and records every number the reward shows until it settles.
  std::vector<std::string> PayAdAndWatchCount(State_Win& win) {
    std::vector<std::string> shown;
    adClick->onClick.Invoke();
    // 120 frames leave room for the ad and the whole count. A number is noted when it differs from
    // the last one noted, or from the plain amount at the start, so frames without a change add
    // nothing.
    for (int frame = 0; frame < 120; ++frame) {
      Step(1);
      if (win.winGemReward->text !=
          (shown.empty() ? std::to_string(win.winAmount()) : shown.back()))
        shown.push_back(win.winGemReward->text);
    }
    return shown;
  }
  static bool Shown(const Platform::Component* part) { return part->gameObject().activeSelf(); }

  // Belongs to the screen built last and is replaced by the next Build.
  Platform::Button* adClick = nullptr;
  // Calls of the mode's handler. A test that builds several screens sets it back to 0 for each.
  int closes = 0;
};

TEST_F(WinScreenTest, TheLabelNamesTheLevelAndOnlyTheChoiceButtonsShow) {
  State_Win& win = Build(20);
  EXPECT_EQ(win.levelLabel->text, "LEVEL 7\nCOMPLETED");
  EXPECT_EQ(win.winGemReward->text, "20");
  EXPECT_TRUE(Shown(win.adButton.get()));
  EXPECT_TRUE(Shown(win.noButton.get()));
  // Next appears once a choice is made; until then the player has to pick the ad or the plain
  // reward.
  EXPECT_FALSE(Shown(win.nextButton.get()));
}

TEST_F(WinScreenTest, TheClaimAdPaysTheMultipliedRewardAndCountsUpToIt) {
  struct Case {
    Mode mode;
    std::string adItem, winItem;
  };
  for (const Case& c :
       {Case{Mode::Campaign, "level_campaign_win_claim", "level_win"},
        Case{Mode::Challenging, "challenge_challenge_win_claim", "challenge_win"}}) {
    SCOPED_TRACE(c.adItem);
    // The mode decides the names under which the earnings are reported, so it is set before the
    // screen is built.
    Kel::PlayInfo::level().mode = c.mode;
    Earnings();  // earlier reports out of the way
    closes = 0;
    const int gems = Profile::Gems();
    State_Win& win = Build(20);
    StepSeconds(4.5);  // the screen is in and the level-end ad asked

    // The ad makes 20 into 20 x 5 = 100. The 80 added are counted in steps of 9: eight steps reach
    // 92, and the ninth would give 101 and is held at 100.
    EXPECT_EQ(PayAdAndWatchCount(win),
              (std::vector<std::string>{"29", "38", "47", "56", "65", "74", "83", "92", "100"}));
    EXPECT_EQ(Profile::Gems(), gems + 100);
    // The two reports add up to the 100 credited: 80 for what the ad adds and 20 for the plain
    // reward.
    EXPECT_EQ(Earnings(),
              (std::vector<std::pair<std::string, int>>{{c.adItem, 80}, {c.winItem, 20}}));
    EXPECT_FALSE(Shown(win.adButton.get()));
    EXPECT_FALSE(Shown(win.noButton.get()));
    EXPECT_TRUE(Shown(win.nextButton.get()));
    // The money is already credited here. The flag turns true with the press on next, so it does
    // not tell whether the reward was paid.
    EXPECT_FALSE(win.alreadyGotReward());

    // Next sends the gems flying first and closes when they are in; nothing more is paid.
    win.nextButton->onClick.Invoke();
    EXPECT_TRUE(win.alreadyGotReward());
    // Still open after 2.3 seconds and closed after 2.7, so the close waits for the flight of the
    // gems.
    StepSeconds(2.3);
    EXPECT_EQ(closes, 0);
    StepSeconds(0.4);
    EXPECT_EQ(closes, 1);
    win.nextButton->onClick.Invoke();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Profile::Gems(), gems + 100);
    // Destroyed at once, so the old screen cannot react to anything the next case does.
    Platform::DestroyImmediate(&win.gameObject());
  }
}

TEST_F(WinScreenTest, AZeroRewardEndsTheCountAtOnceAndCreditsNothing) {
  const int gems = Profile::Gems();
  State_Win& win = Build(0);
  Earnings();
  // Five times zero is still zero, so the shown number does not change and nothing is recorded.
  EXPECT_TRUE(PayAdAndWatchCount(win).empty());
  EXPECT_EQ(win.winGemReward->text, "0");
  EXPECT_EQ(Profile::Gems(), gems);
  EXPECT_TRUE(Earnings().empty());
  // Next must still appear, or the player would have no button to leave by.
  EXPECT_TRUE(Shown(win.nextButton.get()));
}

TEST_F(WinScreenTest, ThePlainRewardPaysOnceAndASecondPressClosesAtOnce) {
  // The second press comes from the no button itself or from next, shown meanwhile.
  for (const bool secondOnNext : {false, true}) {
    SCOPED_TRACE(secondOnNext);
    Earnings();
    closes = 0;
    const int gems = Profile::Gems();
    State_Win& win = Build(20);
    win.noButton->onClick.Invoke();
    // The plain reward is credited at the press and not at the later close.
    EXPECT_EQ(Profile::Gems(), gems + 20);
    EXPECT_EQ(Earnings(), (std::vector<std::pair<std::string, int>>{{"level_win", 20}}));
    // The button is disabled for the player, but Invoke calls its listeners directly, so it can
    // still deliver the second press below.
    EXPECT_FALSE(win.noButton->interactable());
    EXPECT_FALSE(Shown(win.adButton.get()));
    EXPECT_TRUE(Shown(win.nextButton.get()));
    EXPECT_EQ(closes, 0);
    adClick->onClick.Invoke();  // an ad answer arriving now pays nothing more
    Step(3);
    EXPECT_EQ(Profile::Gems(), gems + 20);

    (secondOnNext ? win.nextButton : win.noButton)->onClick.Invoke();
    EXPECT_EQ(closes, 1);
    StepSeconds(3.0);  // the delayed close finds the screen closed
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Profile::Gems(), gems + 20);
    // The second press and the delayed close must not report the reward again either.
    EXPECT_TRUE(Earnings().empty());
    Platform::DestroyImmediate(&win.gameObject());
  }
}

TEST_F(WinScreenTest, EveryWayOutBeforeAChoicePaysThePlainRewardOnce) {
  struct Case {
    const char* name;
    std::function<void(State_Win&)> leave;
    int closes;  // the mode's handler runs only for the screen's own close
  };
  for (const Case& c : {
           Case{"the back key's close", [](State_Win& w) { w.Back(); }, 1},
           Case{"closed by the screen manager", [](State_Win& w) { w.PreClose(); }, 0},
           Case{"the game quits", [this](State_Win&) { world().SendApplicationQuit(); }, 0},
           Case{"the game goes to the background",
                [this](State_Win&) {
                  // The reward is due when the game is paused, since a game in the background may
                  // not come back. Resuming must not pay it again.
                  engine().SetPaused(true);
                  engine().SetPaused(false);
                },
                0},
       }) {
    SCOPED_TRACE(c.name);
    closes = 0;
    const int gems = Profile::Gems();
    State_Win& win = Build(20);
    // Drops what was reported before, so that only the way out is measured.
    Earnings();
    StepSeconds(2.5);  // shown, the level-end ad not yet
    c.leave(win);
    EXPECT_EQ(Profile::Gems(), gems + 20);
    EXPECT_EQ(Earnings(), (std::vector<std::pair<std::string, int>>{{"level_win", 20}}));
    // Back closes through the screen itself and runs the handler. The other three pay without
    // running it.
    EXPECT_EQ(closes, c.closes);

    // Whatever follows pays nothing more: the other ways out, and the plain reward's button.
    win.Back();
    win.PreClose();
    world().SendApplicationQuit();
    win.noButton->onClick.Invoke();
    StepSeconds(4.0);
    // One call in total for each case: Back made it at once, and after the other ways out it comes
    // from the calls just above.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Profile::Gems(), gems + 20);
    EXPECT_TRUE(Earnings().empty());
    Platform::DestroyImmediate(&win.gameObject());
  }
}

TEST_F(WinScreenTest, AfterTheBackKeyTheClaimAdPaysNothingMore) {
  const int gems = Profile::Gems();
  State_Win& win = Build(20);
  // Pressed before the screen is up, so it is ignored: nothing is paid and the screen stays open.
  win.Back();
  EXPECT_FALSE(win.alreadyGotReward()) << "the screen has not come up yet";
  StepSeconds(2.5);
  win.Back();
  EXPECT_TRUE(win.alreadyGotReward());
  // The ad still plays to its end, but the reward was settled with the plain 20 and its payout is
  // refused.
  PayAdAndWatchCount(win);
  EXPECT_EQ(Profile::Gems(), gems + 20);
}

TEST_F(WinScreenTest, TheGameGoingToTheBackgroundDuringTheClaimAdStillEndsAtTheMultipliedReward) {
  // A phone pauses the game while a rewarded ad plays: the plain reward is paid then, and the
  // ad's payout adds only what the multiplier adds.
  fake->adAnswer.reset();  // the ad stays up until the test answers it
  const int gems = Profile::Gems();
  State_Win& win = Build(20);
  Earnings();
  adClick->onClick.Invoke();
  // Lets the ad come up, so that the pause falls in the middle of it.
  Step(2);
  engine().SetPaused(true);
  EXPECT_EQ(Profile::Gems(), gems + 20);
  engine().SetPaused(false);
  fake->AnswerAd(R"({"displayed":"true","reward_earned":"true"})");
  StepSeconds(2.0);
  EXPECT_EQ(Profile::Gems(), gems + 100);
  // The plain 20 is reported first, because the pause paid it. The ad then adds 100 - 20 = 80, so
  // the total is the same as without a pause.
  EXPECT_EQ(Earnings(), (std::vector<std::pair<std::string, int>>{
                            {"level_win", 20}, {"level_campaign_win_claim", 80}}));
  win.Back();
  EXPECT_EQ(Profile::Gems(), gems + 100);
}

TEST_F(WinScreenTest, AScreenWithNoPartsStillPaysAndClosesOnce) {
  const int gems = Profile::Gems();
  // No label, button or image is assigned, so each use of a part has to cope with its absence.
  State_Win& win = GameObject::CreateUI("State_Win").AddComponent<State_Win>();
  win.Setup([this] { ++closes; }, 20);
  StepSeconds(4.5);
  // The click handlers are called directly, as there are no buttons to press.
  win.OnLoseItClick();
  EXPECT_EQ(Profile::Gems(), gems + 20);
  // The plain reward is already paid, so a press on next closes at once and does not wait for the
  // delayed close.
  win.OnAdNextClick();
  EXPECT_EQ(closes, 1);
  StepSeconds(3.0);
  // The delayed close from the first press comes due in these three seconds and must not run the
  // handler again.
  EXPECT_EQ(closes, 1);
}

// ---- Lose --------------------------------------------------------------------------------

TEST(LoseProgress, PercentIsRoundedHalfToEvenClampedAndZeroWithoutALength) {
  // Stands for progress that cannot be computed, which has to read as 0 and not as some arbitrary
  // number.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float passed, length;
    int percent;
  };
  // Halves go to the even neighbour: 48.5 gives 48 and 49.5 gives 50, and 97 of 200 is 48.5
  // percent and so gives 48. A length of 0 or below gives 0, and results outside 0 to 100 are cut
  // to the nearer end.
  for (const Case& c : {Case{10, 0, 0}, Case{10, -5, 0}, Case{48.5f, 100, 48}, Case{49.5f, 100, 50},
                        Case{97, 200, 48}, Case{1, 3, 33}, Case{2, 3, 67}, Case{150, 100, 100},
                        Case{-3, 100, 0}, Case{nan, 100, 0}, Case{100, 100, 100}}) {
    SCOPED_TRACE(std::to_string(c.passed) + " of " + std::to_string(c.length));
    EXPECT_EQ(State_Lose::ProgressPercent(c.passed, c.length), c.percent);
  }
}

// Builds the lose screen by hand and records its answers. Each close adds one entry, true for a
// skip and false for another try, so the list shows both how often and in which way the screen
// closed.
class LoseScreenTest : public LevelEndScreensTest {
 protected:
  State_Lose& Build() {
    GameObject& root = GameObject::CreateUI("State_Lose");
    State_Lose& lose = root.AddComponent<State_Lose>();
    lose.levelLabel = &Child(root, "Level").AddComponent<Platform::Text>();
    lose.progressLabel = &Child(root, "Progress").AddComponent<Platform::Text>();
    GameObject& bar = Child(root, "Bar");
    // With a width of 400 one percent is 4 units, so the filled part can be read off as a width.
    bar.rectTransform()->sizeDelta = {400, 20};
    lose.progressBar = &bar.AddComponent<Corvix::UIProgressBar>();
    lose.tryAgainButton = &Child(root, "TryAgain").AddComponent<Platform::Button>();
    lose.adButton = &MakeAdButton(root, adClick);
    lose.Setup([this](bool isSkip) { answers.push_back(isSkip); });
    Step(1);
    return lose;
  }
  void PressBack() {
    // The key goes in as real input and needs frames to travel through the manager to the screen.
    Platform::Input::InjectKey(Platform::KeyCode::Escape);
    Step(2);
  }

  Platform::Button* adClick = nullptr;
  // One entry per call of the screen's handler; an empty list means that the screen has not
  // closed.
  std::vector<bool> answers;
};

TEST_F(LoseScreenTest, WithoutAHumanRacerTheSharedCounterGivesTheProgressAndTheBarAgrees) {
  struct Case {
    float length, passed;
    const char* label;
    float barWidth;  // of 400
  };
  // 97 of 200 is 48.5 percent and is shown as 48. The bar uses the rounded number too: 400 x 0.48
  // = 192, where the exact share would give 194.
  for (const Case c : {Case{200, 97, "48% Completed!", 192}, Case{0, 0, "0% Completed!", 0},
                       Case{100, 100, "100% Completed!", 400}}) {
    SCOPED_TRACE(c.label);
    // The counters are filled before Build, because Setup reads them to fill the label and the
    // bar.
    Kel::PlayInfo::stats().pathLength = c.length;
    Kel::PlayInfo::stats().pathPassed = c.passed;
    State_Lose& lose = Build();
    EXPECT_EQ(lose.levelLabel->text, "LEVEL 7\nFAILED!");
    EXPECT_EQ(lose.progressLabel->text, c.label);
    EXPECT_FLOAT_EQ(lose.progressBar->gameObject().rectTransform()->rect().width, c.barWidth);
    Platform::DestroyImmediate(&lose.gameObject());
  }
}

TEST_F(LoseScreenTest, TryAgainAndTheBackKeyCloseOnceWithoutSkipping) {
  // The back key is handed out by the manager to its current state, so the test needs a manager
  // and makes the hand-built screen current.
  Platform::GameObject::Create("Game").AddComponent<Corvix::GameManager>();
  for (const bool byBackKey : {false, true}) {
    SCOPED_TRACE(byBackKey);
    answers.clear();
    State_Lose& lose = Build();
    Corvix::GameManager::SetCurrentState(&lose);
    // Two presses must give one answer: the first closes the screen and the second finds it
    // closed.
    for (int press = 0; press < 2; ++press) {
      if (byBackKey)
        PressBack();
      else
        lose.tryAgainButton->onClick.Invoke();
    }
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(lose.tryAgainButton->interactable());
    Platform::DestroyImmediate(&lose.gameObject());
  }
}

TEST_F(LoseScreenTest, TheSkipAdSkipsOnceAndLaterPressesDoNothing) {
  // An ad broken off early must leave the screen usable, so the same button can be tried again
  // below.
  fake->adAnswer = R"({"displayed":"true","reward_earned":"false"})";
  State_Lose& lose = Build();
  adClick->onClick.Invoke();
  Step(3);
  EXPECT_TRUE(answers.empty());  // closed early: no skip

  fake->adAnswer = R"({"displayed":"true","reward_earned":"true"})";
  adClick->onClick.Invoke();
  Step(3);
  EXPECT_EQ(answers, std::vector<bool>{true});
  // After the skip neither a second ad nor the other button may add an answer, for the mode would
  // then handle the end of the level twice.
  adClick->onClick.Invoke();
  Step(3);
  lose.tryAgainButton->onClick.Invoke();
  EXPECT_EQ(answers, std::vector<bool>{true});
}

// The human's own progress, not the leader's: the level is built as the game builds it.
class LoseProgressRaceTest : public KelTest::RaceFixture {};

TEST_F(LoseProgressRaceTest, TheHumanRacersOwnProgressIsShown) {
  Build(2, {kPlain, kPlain});
  ASSERT_NE(Playground::player(), nullptr);
  // The human stands at 14 of 28, which is 50 percent. The bot and the shared counter are both at
  // 28, so a screen that used either of them would show 100.
  Playground::player()->Movement()->lastPosition.z = 14;
  Racer(1).Movement()->lastPosition.z = 28;
  Kel::PlayInfo::stats().pathLength = 28;
  Kel::PlayInfo::stats().pathPassed = 28;  // the bot is ahead

  GameObject& root = GameObject::CreateUI("State_Lose");
  State_Lose& lose = root.AddComponent<State_Lose>();
  lose.progressLabel = &Child(root, "Progress").AddComponent<Platform::Text>();
  // No handler is needed, since the test does not close the screen. Only the progress label is
  // assigned; the other parts stay empty.
  lose.Setup(nullptr);
  Step(1);
  EXPECT_EQ(lose.progressLabel->text, "50% Completed!");
}

}  // namespace
