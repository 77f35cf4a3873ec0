// Two headless runs with the same seed play the same game, however fast the machine runs them:
// the scripted player goes through the real screens from a fresh data folder, and one of the two
// runs stalls on the machine's clock for longer than the first daily reward takes to come due.
// Anything in play that reads the machine's time instead of the virtual clock (a countdown, a
// date, a wait for a thread) makes the runs part here.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LevelEndHash.h"
#include "ScratchFolder.h"
#include "app/AutoPlayer.h"
#include "app/Boot.h"
#include "platform/engine/Engine.h"

namespace {

constexpr uint32_t kSeed = 7;
constexpr int kLevels = 3;
constexpr int64_t kFrameCap = 60 * 60 * 30;
// Longer than the first daily reward's countdown, in the machine's seconds, spent inside the
// first level: a countdown on the machine's clock is due by the next menu in this run only.
constexpr double kStallSeconds = 10.5;
constexpr int64_t kStallFrame = 300;

struct Played {
  std::vector<std::string> levels;
  bool quit = false;
  KelTest::LevelEnd end;
};

Played Play(double stallSeconds) {
  KelTest::ScratchFolder data;
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = kSeed;
  boot.run.dataDir = data.path().string();
  boot.run.level = 1;
  boot.run.autoplay = kLevels;
  boot.echoLog = false;
  Played played;
  const App::BootResult booted = App::Boot(boot);
  EXPECT_TRUE(booted.session) << booted.error;
  if (!booted.session)
    return played;
  Platform::Engine& engine = booted.session->engine();
  for (int64_t frame = 0; frame < kFrameCap && !engine.quitRequested(); ++frame) {
    if (frame == kStallFrame && stallSeconds > 0.0)
      std::this_thread::sleep_for(std::chrono::duration<double>(stallSeconds));
    engine.RunFrame();
  }
  played.quit = engine.quitRequested();
  if (const App::AutoPlayer* player = booted.session->autoPlayer()) {
    for (const App::AutoPlayer::Level& level : player->levels())
      played.levels.push_back(App::AutoPlayer::Line(level));
  }
  played.end = KelTest::Take(engine.world());
  return played;
}

TEST(SameGameTwice, ARunThatStallsOnTheMachinesClockPlaysTheSameLevelsAndEndsInTheSameState) {
  const Played quick = Play(0.0);
  const Played stalled = Play(kStallSeconds);
  ASSERT_TRUE(quick.quit) << "the scripted player did not finish within " << kFrameCap << " frames";
  ASSERT_TRUE(stalled.quit);
  ASSERT_EQ(quick.levels.size(), static_cast<size_t>(kLevels));
  EXPECT_EQ(stalled.levels, quick.levels);
  EXPECT_EQ(stalled.end.hash, quick.end.hash)
      << "quick: " << quick.end.summary << "\nstalled: " << stalled.end.summary;
}

}  // namespace
