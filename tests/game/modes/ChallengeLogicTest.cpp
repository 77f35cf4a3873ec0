// The challenge rules through the real screens and content: which win unlocks the next
// challenge, the ball stock and its continue, and the progress surviving a reload.
#include "game/modes/ChallengeLogic.h"

#include <vector>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "framework/screens/GameManager.h"
#include "game/ads/Ad.h"
#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/profile/Profile.h"
#include "game/screens/ChallengeScreens.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/State_Main.h"
#include "platform/routines/WhenAll.h"
#include "services/profile/Profile.h"

namespace {

using Corvix::GameManager;
using Kel::ChallengeLogic;
using Kel::PlayInfo;

// gtest builds a new fixture object for every TEST_F, so the game is started again before each
// test body runs. The loops inside a test, however, share one running game, which is why Play goes
// back to the main menu each time.
class ChallengeLogicTest : public KelTest::GameContentFixture {
 protected:
  ChallengeLogicTest() { StartGame<Corvix::GameManager>(); }

  /// Challenge `index` on the playing screen, from the main menu.
  void Play(int index) {
    // An ASSERT that fails in this helper leaves only Play, not the test that called it, so the
    // tests check for themselves what they need from the screen or the hooks afterwards.
    ASSERT_NE(GameManager::OpenState<State_Main>(true), nullptr);
    StepSeconds(1.0);
    // The order matters: ResetGame chooses the challenge and reports whether it could, and
    // StartGame, which takes no index, then runs what was chosen.
    ASSERT_TRUE(ChallengeLogic::ResetGame(index));
    ChallengeLogic::StartGame();
    StepSeconds(1.0);
    ASSERT_NE(dynamic_cast<State_Playing*>(GameManager::CurrentState()), nullptr);
  }
};

TEST_F(ChallengeLogicTest, OnlyWinningTheHighestUnlockedChallengeUnlocksTheNext) {
  // Progress is the index of the highest unlocked challenge, counted from 0. Winning challenge 1
  // at progress 1 gives 2, while winning challenge 0 at progress 2 leaves 2, so a replay neither
  // raises nor lowers it.
  struct Case {
    const char* what;
    int progress;
    int played;
    bool won;
    int progressAfter;
  };
  for (const Case c :
       {Case{"won the current one", 1, 1, true, 2},
        Case{"won the first, current one", 0, 0, true, 1},
        Case{"won an earlier one", 2, 0, true, 2}, Case{"lost the current one", 1, 1, false, 1}}) {
    SCOPED_TRACE(c.what);
    Kel::Profile::SetChallenge(c.progress);
    Play(c.played);
    // Read after Play, so that the comparison on the losing path covers only what the loss itself
    // does.
    const int gemsBefore = Infrastructure::Profile::Gems();
    if (c.won) {
      // Calling the mode's own hook ends the run at once, without throwing a ball. The empty
      // callback is there because the hook takes a continuation that this test has no use for.
      const PlayInfo::Hook hook = PlayInfo::onWin();
      ASSERT_TRUE(hook);
      hook([] {});
    } else {
      const PlayInfo::BoolHook hook = PlayInfo::onLosed();
      ASSERT_TRUE(hook);
      hook([](bool) {});
    }
    StepSeconds(0.5);
    EXPECT_EQ(Kel::Profile::Challenge(), c.progressAfter);
    auto* win = dynamic_cast<State_Win*>(GameManager::CurrentState());
    if (c.won) {
      ASSERT_NE(win, nullptr);
      // The reward shown belongs to the challenge that was played, not to the one it unlocks, and
      // replaying an earlier challenge still shows its reward.
      const auto config = Kel::Factory::Challenges::Get(c.played);
      ASSERT_NE(config, nullptr);
      EXPECT_EQ(win->winAmount(), config->reward);
    } else {
      EXPECT_EQ(win, nullptr);
      EXPECT_NE(dynamic_cast<State_Main*>(GameManager::CurrentState()), nullptr)
          << "no lose screen in this mode";
      EXPECT_EQ(Infrastructure::Profile::Gems(), gemsBefore);
    }
  }
}

TEST_F(ChallengeLogicTest, AChallengeIsBuiltFromItsCatalogueEntryWithTheStartingBalls) {
  const auto& gameplay = Kel::Config::Gameplay();
  // The theme count is used below as a divisor and to form an index, so zero has to stop the test
  // here.
  ASSERT_GT(gameplay.themes.x, 0);
  // Past the catalogue's end the entry wraps round, while number and theme follow the index.
  for (const int index : {1, gameplay.themes.x + 1}) {
    SCOPED_TRACE(index);
    Play(index);
    const auto config = Kel::Factory::Challenges::Get(index);
    ASSERT_NE(config, nullptr);
    const auto& level = PlayInfo::level();
    EXPECT_TRUE(level.IsChallenging());
    EXPECT_EQ(level.number, index);
    // Integer division gives one theme to each run of themes.x challenges. With 5 themes, index 1
    // would give theme 0 and index 6 would give theme 1.
    EXPECT_EQ(level.theme, index / gameplay.themes.x);
    EXPECT_EQ(level.segments.size(), config->segments.size());
    EXPECT_EQ(ChallengeLogic::currentChallengeIndex(), index);
    EXPECT_EQ(ChallengeLogic::winRewardAmount(), config->reward);
    EXPECT_EQ(PlayInfo::players().size(), 1u) << "a challenge is run alone";
    EXPECT_EQ(PlayInfo::stats().currentBalls, gameplay.challengeStartingBalls);
  }
}

TEST_F(ChallengeLogicTest, RunningOutOfBallsAndDecliningMoreEndsTheChallengeOnTheMainMenu) {
  Kel::Profile::SetChallenge(0);
  Play(0);
  Player* hero = Playground::player();
  ASSERT_NE(hero, nullptr);
  hero->Play();
  StepSeconds(1.0);
  // One ball left cannot finish the track: the second chance is offered, and declined.
  PlayInfo::stats().currentBalls = 1;
  bool offered = false;
  // Each round either declines the offer or taps to throw, and the loop ends once the playing
  // screen is gone. The limit of six rounds makes a challenge that does not end fail the checks
  // below instead of looping forever.
  for (int tap = 0; tap < 6 && dynamic_cast<State_Playing*>(GameManager::CurrentState()) != nullptr;
       ++tap) {
    if (dynamic_cast<Popup_Challenge_Prelose*>(GameManager::CurrentPopup()) != nullptr) {
      offered = true;
      // Back on the offer counts as declining it.
      PressBack();
    } else {
      Tap(GameManager::CurrentState()->gameObject());
    }
    StepSeconds(2.0);
  }
  EXPECT_TRUE(offered);
  EXPECT_LE(PlayInfo::stats().currentBalls, 0);
  EXPECT_NE(dynamic_cast<State_Main*>(GameManager::CurrentState()), nullptr);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_EQ(Kel::Profile::Challenge(), 0);
}

TEST_F(ChallengeLogicTest, EachThrowTakesABallFromTheStock) {
  Play(0);
  const int start = PlayInfo::stats().currentBalls;
  ASSERT_GT(start, 1);
  Player* hero = Playground::player();
  ASSERT_NE(hero, nullptr);
  // Play is called before each throw so that the hero holds a ball again. The stock then reads
  // start - 1 after the first tap and start - 2 after the second.
  for (int thrown = 1; thrown <= 2; ++thrown) {
    hero->Play();
    StepSeconds(1.0);
    ASSERT_NE(hero->ball(), nullptr) << "throw " << thrown;
    Tap(GameManager::CurrentState()->gameObject());
    StepSeconds(0.1);
    EXPECT_EQ(PlayInfo::stats().currentBalls, start - thrown);
  }
}

TEST_F(ChallengeLogicTest, TheContinueAddsTheLosingPlacesBallsOnlyWhenAccepted) {
  struct Case {
    const char* what;
    bool accepted;
    int ballsAdded;
  };
  const int placeReward = Kel::Ad::Places::challengeLosing().reward;
  ASSERT_EQ(placeReward, 5) << "the default place reward";
  for (const Case c : {Case{"accepted", true, placeReward}, Case{"declined", false, 0}}) {
    SCOPED_TRACE(c.what);
    // The continue rule needs no playing screen: a reset challenge with its stock forced to 0 is
    // enough, so StartGame is left out.
    ASSERT_TRUE(ChallengeLogic::ResetGame(0));
    PlayInfo::stats().currentBalls = 0;
    // Collecting the answers in a list checks the number of calls as well as the value, since a
    // second call would make the list longer than the single expected entry.
    std::vector<bool> answers;
    ChallengeLogic::Continue(c.accepted,
                             [&answers](bool keepMove) { answers.push_back(keepMove); });
    EXPECT_EQ(PlayInfo::stats().currentBalls, c.ballsAdded);
    EXPECT_EQ(answers, std::vector<bool>{c.accepted});
  }
}

TEST_F(ChallengeLogicTest, ProgressSurvivesAProfileReload) {
  Kel::Profile::SetChallenge(0);
  Play(0);
  const PlayInfo::Hook hook = PlayInfo::onWin();
  ASSERT_TRUE(hook);
  hook([] {});
  ASSERT_EQ(Kel::Profile::Challenge(), 1);
  ASSERT_TRUE(Infrastructure::Profile::Save());
  // Swapping in an empty record puts progress back to 0, which the next line confirms. The 1 read
  // at the end can then only have come from the saved data.
  Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();  // a fresh record
  ASSERT_EQ(Kel::Profile::Challenge(), 0);
  Platform::RunTask(Infrastructure::Profile::Load());
  Step(1);
  EXPECT_EQ(Kel::Profile::Challenge(), 1);
}

}  // namespace
