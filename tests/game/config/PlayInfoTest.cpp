// The running-level record: a reset gives a fresh level whatever the last one left behind,
// keeps the racer list object, and the state belongs to one engine run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "game/config/PlayInfo.h"

namespace {

using Kel::PlayInfo;

class PlayInfoTest : public KelTest::SceneFixture {
 protected:
  /// Everything a played level leaves in the record.
  static void FillAsAfterALevel() {
    // Each value set here differs from its default, otherwise a reset that skipped the field would
    // go unnoticed. A new field in the record should get a value here too.
    PlayInfo::stats().grabbedGems = 4;
    PlayInfo::stats().currentBalls = 2;
    PlayInfo::stats().winnerId = 1;
    PlayInfo::stats().pathPassed = 12.5f;
    PlayInfo::level().mode = Kel::Info::Level::Mode::Challenging;
    PlayInfo::level().number = 7;
    PlayInfo::level().segments = {{1, 2}, {0, 1}};
    PlayInfo::level().BasketCounts = {1, 2};
    PlayInfo::level().Jump = {1.0f, 3.0f, 7.0f};
    PlayInfo::player().goals = 3;
    // The list starts empty, so it has to grow before racer 1 can be reached.
    PlayInfo::players().resize(2);
    PlayInfo::players()[1].id = 1;
    // The hooks are only stored here, not run; the reset has to drop them.
    PlayInfo::onLeave() = [](PlayInfo::BoolCallback done) { done(true); };
    PlayInfo::onLosing() = [](PlayInfo::BoolCallback done) { done(false); };
    PlayInfo::onLosed() = [](PlayInfo::BoolCallback done) { done(true); };
    PlayInfo::onWin() = [](PlayInfo::Callback done) { done(); };
  }

  static void ExpectFresh() {
    // Comparing the JSON text covers every field the record writes, including ones added later,
    // without a comparison operator.
    EXPECT_EQ(Platform::ToJson(PlayInfo::stats()).dump(),
              Platform::ToJson(Kel::Info::Stats{}).dump());
    // Stated by value too, because the comparison above would still hold if the default itself
    // changed. -1 stands apart from racer ids such as 0 and 1.
    EXPECT_EQ(PlayInfo::stats().winnerId, -1);
    EXPECT_EQ(Platform::ToJson(PlayInfo::level()).dump(),
              Platform::ToJson(Kel::Info::Level{}).dump());
    EXPECT_EQ(Platform::ToJson(PlayInfo::player()).dump(),
              Platform::ToJson(Kel::Info::Player{}).dump());
    EXPECT_TRUE(PlayInfo::players().empty());
    // A hook that is not set tests as false.
    EXPECT_FALSE(PlayInfo::onLeave());
    EXPECT_FALSE(PlayInfo::onLosing());
    EXPECT_FALSE(PlayInfo::onLosed());
    EXPECT_FALSE(PlayInfo::onWin());
  }
};

TEST_F(PlayInfoTest, StartsFreshAndResetClearsALevelsLeftovers) {
  ExpectFresh();
  FillAsAfterALevel();
  // The address of the list object, not of its elements: code that keeps a reference to the list
  // must still see the current racers after a reset.
  const std::vector<Kel::Info::Player>* list = &PlayInfo::players();

  PlayInfo::Reset();
  ExpectFresh();
  EXPECT_EQ(&PlayInfo::players(), list);
}

// The hook receives the callback and decides when to call it. Here it does so at once, so
// "stopped" is recorded before the win hook starts.
TEST_F(PlayInfoTest, HooksHandTheirCallbackOn) {
  std::vector<std::string> calls;
  PlayInfo::onLosing() = [&](PlayInfo::BoolCallback keepMoving) {
    calls.push_back("losing");
    keepMoving(false);
  };
  PlayInfo::onWin() = [&](PlayInfo::Callback close) {
    calls.push_back("win");
    close();
  };
  PlayInfo::onLosing()([&](bool moving) { calls.push_back(moving ? "moving" : "stopped"); });
  PlayInfo::onWin()([&] { calls.push_back("closed"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"losing", "stopped", "win", "closed"}));
}

// Stock and balls in the air are counted separately: 5 - 1 leaves 4 in stock, and 2 - 1 leaves 1
// in the air.
TEST_F(PlayInfoTest, BallCounters) {
  PlayInfo::AddBall(5);
  PlayInfo::RemoveBall();
  EXPECT_EQ(PlayInfo::stats().currentBalls, 4);
  PlayInfo::AddMidAirBall();
  PlayInfo::AddMidAirBall();
  PlayInfo::RemoveMidAirBall();
  EXPECT_EQ(PlayInfo::stats().midAirBalls, 1);

  // A stock of 0 goes below zero; the lose checks compare with <= 0.
  PlayInfo::Reset();
  PlayInfo::RemoveBall();
  EXPECT_EQ(PlayInfo::stats().currentBalls, -1);
  // The shortfall is made up first: -1 + 3 gives 2.
  PlayInfo::AddBall(3);
  EXPECT_EQ(PlayInfo::stats().currentBalls, 2);
}

// Reset() is not called here, so the fresh record can only come from the new engine.
TEST_F(PlayInfoTest, EachEngineRunHasItsOwnRecord) {
  FillAsAfterALevel();
  Restart(DefaultOptions());
  ExpectFresh();
}

}  // namespace
