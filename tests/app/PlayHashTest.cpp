// Play is pinned: a campaign level played by the scripted player through the real screens,
// booted as the executable boots, headless on the virtual clock with a fixed seed, ends in a
// stored hash of the world state. A change that alters play fails here on purpose; when it is
// meant to, the failure prints the new hash to store.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "LevelEndHash.h"
#include "ScratchFolder.h"
#include "app/AutoPlayer.h"
#include "app/Boot.h"
#include "app/replay/WorldHash.h"
#include "framework/screens/GameManager.h"
#include "game/screens/PlayingScreens.h"
#include "platform/engine/Engine.h"

namespace {

using KelTest::Hex;

// The state hash at the end of campaign level kLevel (seed kSeed). Update it only for a change
// that is meant to alter play; the failure message prints the new value.
constexpr uint64_t kLevelEndHash = 0xc08f7bfd7bfe403dull;

constexpr int kLevel = 3;  // a rival bot races, and a short track keeps the run quick
constexpr uint32_t kSeed = 7;
constexpr int64_t kFrameCap = 60 * 60 * 10;

TEST(PlayHash, ACampaignLevelPlayedByTheScriptedPlayerEndsInTheStoredStateHash) {
  KelTest::ScratchFolder data;
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = kSeed;
  boot.run.dataDir = data.path().string();
  boot.run.level = kLevel;
  boot.run.autoplay = 1;
  boot.echoLog = false;
  const App::BootResult booted = App::Boot(boot);
  ASSERT_TRUE(booted.session) << booted.error;
  Platform::Engine& engine = booted.session->engine();

  // The end of the level: the first frame after the playing screen gave way to the next one.
  bool played = false;
  bool ended = false;
  for (int64_t frame = 0; frame < kFrameCap && !ended && !engine.quitRequested(); ++frame) {
    engine.RunFrame();
    const bool playing =
        dynamic_cast<State_Playing*>(Corvix::GameManager::CurrentState()) != nullptr;
    ended = played && !playing;
    played = played || playing;
  }
  ASSERT_TRUE(ended) << "the level did not end within " << kFrameCap << " frames";
  const App::AutoPlayer* player = booted.session->autoPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->levels().size(), 1u);
  EXPECT_EQ(player->levels().front().number, kLevel);
  EXPECT_GT(player->levels().front().throws, 0);

  const App::WorldState end = App::HashWorld(engine.world());
  EXPECT_GT(end.bodies, 0u) << "no thrown ball left in the world to pin";
  EXPECT_EQ(end.hash, kLevelEndHash)
      << "Play has changed: campaign level " << kLevel
      << " played by the scripted player with seed " << kSeed << " now ends in state hash "
      << Hex(end.hash) << " (" << end.summary
      << "). If the change is meant to alter play, set kLevelEndHash in " << __FILE__ << " to "
      << Hex(end.hash) << "; if not, find what changed play.";
}

}  // namespace
