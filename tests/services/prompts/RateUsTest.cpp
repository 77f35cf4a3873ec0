/*
 * Exercises the rating prompt: the levels at which it asks, how the next asking level moves on,
 * what is reported and when the store flow starts. The fixture runs the start-up hooks to load
 * completion with the SDK online. Tests then either open the main menu at a chosen level or call
 * TestRateUs, and drive the popup with taps and passing time. The next level and the given rating
 * outlast a single popup, so within a test each opening depends on how the earlier ones ended.
 */
#include "services/prompts/RateUs.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PromptsFixture.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/native/Native.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::GameManager;

class RateUsTest : public KelTest::PromptsFixture {
 protected:
  // The base fixture leaves the fake offline, so it goes online here before the hooks run. The
  // frames let the queued fetch answer arrive.
  RateUsTest() {
    fake->online = true;
    RateUs::RuntimeInitialize();
    Infrastructure::Loader::OnRuntimeInitialize();
    Frame(3);
  }
  Popup_RateUs* Prompt() { return dynamic_cast<Popup_RateUs*>(GameManager::CurrentPopup()); }
  /// Taps star `n` (from 1) once the popup has shown itself, and waits for the send button.
  void Rate(Popup_RateUs& prompt, int n) {
    StepSeconds(1.0);
    // Stars count from 1 and the list from 0. An n of 0 would wrap to a huge index, which at()
    // answers with an exception.
    Tap(prompt.starButtons.at(static_cast<size_t>(n - 1))->gameObject());
    StepSeconds(1.0);
  }
  // Counts the lit stars without checking which ones they are.
  int Lit(const Popup_RateUs& prompt) {
    return static_cast<int>(std::count_if(prompt.stars.begin(), prompt.stars.end(),
                                          [](const auto& s) { return s->activeSelf(); }));
  }
  // Calls matches by method name alone, and the fake's ad object has a show as well. Compare the
  // count before and after a step rather than relying on its absolute value.
  size_t StoreFlows() const { return fake->Calls("show").size(); }
};

TEST(RateUsSteps, TheNextLevelGrowsByTheStepsAndNeverStaysBehindThePlayer) {
  struct Case {
    int level, next, moved;
  };
  // Asked on time, the next level goes from 2 to 4, then 8, then on by 4. A player at 20 whose
  // next level is still 2 gets 24, beyond the current level. INT_MAX stays as it is, because
  // adding a step would overflow.
  const std::vector<Case> cases = {
      {2, 2, 4},
      {4, 4, 8},
      {8, 8, 12},
      {12, 12, 16},
      {16, 16, 20},
      {3, 2, 6},
      {5, 4, 8},
      {9, 8, 12},
      {20, 2, 24},
      {2, 1, 4},
      {13, 12, 16},
      {6, 2, 10},
      {INT_MAX, 7, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RateUs::NextLevelAfter(c.level, c.next), c.moved) << c.level << " " << c.next;
}

TEST_F(RateUsTest, AskedAtTheStepsUntilTwoStarsAreGiven) {
  struct Case {
    const char* what;
    int stars;  // 0: closed without a rating
    std::vector<int> asked;
  };
  const std::vector<Case> cases = {
      {"closed each time", 0, {2, 4, 8, 12, 16, 20, 24}},
      {"one star each time", 1, {2, 4, 8, 12, 16, 20, 24}},
      {"two stars", 2, {2}},
  };
  for (const Case& c : cases) {
    // Clears the stored next level and rating, so each case starts as a new player.
    Platform::Prefs::DeleteAll();
    std::vector<int> asked;
    for (int level = 1; level <= 25; ++level) {
      // Every level is visited twice, so a prompt that asked again at the same level would show up
      // as a duplicate in the list.
      for (int visit = 0; visit < 2; ++visit) {
        Open(level);
        Popup_RateUs* prompt = Prompt();
        if (prompt == nullptr)
          continue;
        asked.push_back(level);
        if (c.stars > 0) {
          Rate(*prompt, c.stars);
          Tap(prompt->sendButton->gameObject());
        } else {
          // The popup gets a second to show itself before its close button is tapped.
          StepSeconds(1.0);
          Tap(prompt->closeButton->gameObject());
        }
        EXPECT_EQ(Prompt(), nullptr) << c.what;
      }
    }
    EXPECT_EQ(asked, c.asked) << c.what;
  }
}

TEST_F(RateUsTest, APlayerFarPastTheNextLevelIsAskedOnceThenFourLevelsOn) {
  Platform::Prefs::SetInt(RateUs::kNextLevelKey, 2);
  std::vector<int> asked;
  // With 2 stored, the visit at 20 asks and moves the next level to 24, so the second visit at 20
  // and those at 21 to 23 stay quiet. The first visit at 24 asks again and moves it to 28.
  for (int level : {20, 20, 21, 22, 23, 23, 24, 24}) {
    Open(level);
    if (Popup_RateUs* prompt = Prompt()) {
      asked.push_back(level);
      prompt->Back();
      StepSeconds(1.0);
    }
  }
  EXPECT_EQ(asked, (std::vector<int>{20, 24}));
  EXPECT_EQ(RateUs::NextLevel(), 28);
}

TEST_F(RateUsTest, OnlyTheMainMenuAsks) {
  Open(2, false);
  EXPECT_EQ(Prompt(), nullptr);
  // Level 2 was due, but the shop must not use up the turn; the main menu visit below still asks.
  EXPECT_EQ(RateUs::NextLevel(), 2) << "nothing moves on";
  Open(2);
  EXPECT_NE(Prompt(), nullptr);
}

TEST_F(RateUsTest, TheRatingIsReportedAndFromThreeStarsTheStoreFlowOpens) {
  struct Case {
    int stars;  // 0: closed without a rating
    bool store;
  };
  const std::vector<Case> cases = {{0, false}, {1, false}, {2, false}, {3, true}, {5, true}};
  for (const Case& c : cases) {
    // Opens the prompt without regard to the level, so the cases need no stored progress.
    RateUs::TestRateUs();
    Popup_RateUs* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    Frame();
    EXPECT_EQ(Lit(*prompt), 0);
    EXPECT_FALSE(prompt->sendButton->gameObject().activeSelf()) << "nothing to send yet";
    // One fake serves all cases and its calls pile up, so each case measures against the counts
    // taken here.
    const size_t flows = StoreFlows();
    const size_t reports = fake->Events("rate_us").size();
    if (c.stars == 0) {
      PressBack();
    } else {
      Rate(*prompt, c.stars);
      EXPECT_EQ(Lit(*prompt), c.stars);
      EXPECT_TRUE(prompt->sendButton->gameObject().activeSelf());
      EXPECT_EQ(prompt->closeButton->gameObject().GetComponentInChildren<Platform::Text>()->text,
                "LATER");
      Tap(prompt->sendButton->gameObject());
    }
    EXPECT_EQ(Prompt(), nullptr) << c.stars;
    const auto sent = fake->Events("rate_us");
    // Closing without a rating is reported too, with a result of 0.
    ASSERT_EQ(sent.size(), reports + 1) << c.stars;
    EXPECT_EQ(sent.back(), "{\"rate_result\":" + std::to_string(c.stars) + "}");
    EXPECT_EQ(fake->Calls("logEvent").back().args.at(0), "firebase,yandex");
    // The limit lies between 2 and 3 stars: 2 adds no store call, 3 adds one.
    EXPECT_EQ(StoreFlows(), flows + (c.store ? 1 : 0)) << c.stars;
    EXPECT_EQ(RateUs::CurrentRate(), c.stars);
    StepSeconds(1.0);
  }
}

TEST_F(RateUsTest, TheStoreAnswerReachesOnlyAPopupStillThere) {
  struct Case {
    const char* what;
    double wait;  // seconds between send and answer
    bool logged;
  };
  const std::vector<Case> cases = {{"while it fades out", 0.0, true},
                                   {"after it has gone", 3.0, false}};
  for (const Case& c : cases) {
    RateUs::TestRateUs();
    Popup_RateUs* prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    Rate(*prompt, 4);
    Tap(prompt->sendButton->gameObject());
    // Right after sending, the popup is no longer current but still exists while it fades, so it
    // can take the answer. Three seconds later it is gone and the answer must pass without a log
    // line.
    StepSeconds(c.wait);
    // Started only now, so that just the lines caused by the answer are counted.
    const KelTest::LogCapture log;
    Platform::Native::SendMessage("Sablefin", "OnRateAppResult", "true");
    Frame(2);
    const auto lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Show RateUs : True"), c.logged ? 1 : 0)
        << c.what;
    StepSeconds(3.0);
  }
}

TEST_F(RateUsTest, TheConsoleOpensThePromptWhateverWasGiven) {
  const Corvix::ConsoleCommand* command = Corvix::ConsoleCommands::Find("rateus", "show");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->help, ": Display RateUs window for test.");
  // A rating of 5 would end the normal asking; the command opens the prompt all the same and sets
  // the rating back to 0.
  RateUs::SetCurrentRate(5);
  command->invoke({});
  EXPECT_NE(Prompt(), nullptr);
  EXPECT_EQ(RateUs::CurrentRate(), 0);
}

TEST_F(RateUsTest, TheRemoteFirstLevelIsReadAtLoadCompletion) {
  // The constructor has already loaded without remote values, so the world is rebuilt and the
  // start-up repeated with the key present. Boot installs a new fake that is offline, hence the
  // second switch to online.
  RestartUi(DefaultOptions());
  Boot({{"rateus_level", "5"}});
  fake->online = true;
  RateUs::RuntimeInitialize();
  Infrastructure::Loader::OnRuntimeInitialize();
  Frame(3);
  EXPECT_EQ(RateUs::MinLevel(), 5);
  Open(4);
  EXPECT_EQ(Prompt(), nullptr);
  Open(5);
  EXPECT_NE(Prompt(), nullptr);
  // Asked at 5, the next level moves on by 4.
  EXPECT_EQ(RateUs::NextLevel(), 9);
}

}  // namespace
