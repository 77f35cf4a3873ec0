// Play is pinned: a campaign level played by the scripted player through the real screens,
// booted as the executable boots, headless on the virtual clock with a fixed seed, ends in a
// stored hash of the world state. A change that alters play fails here on purpose; when it is
// meant to, the failure prints the new hash to store.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "app/AutoPlayer.h"
#include "app/Boot.h"
#include "framework/screens/GameManager.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/screens/PlayingScreens.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Colliders.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "services/profile/Profile.h"

namespace {

// The state hash at the end of campaign level kLevel (seed kSeed). Update it only for a change
// that is meant to alter play; the failure message prints the new value.
constexpr uint64_t kLevelEndHash = 0xe8420d81a15dcbaaull;

constexpr int kLevel = 3;  // a rival bot races, and a short track keeps the run quick
constexpr uint32_t kSeed = 7;
constexpr int64_t kFrameCap = 60 * 60 * 10;

/// FNV-1a over the world's numbers, floats rounded to 1e-4 so that compilers and optimisation
/// levels that differ in the last bits still agree.
class StateHash {
 public:
  void Add(int64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= static_cast<uint64_t>(value >> (8 * i)) & 0xffu;
      hash_ *= 0x100000001b3ull;
    }
  }
  void Add(float value) {
    Add(static_cast<int64_t>(std::llround(static_cast<double>(value) * 1e4)));
  }
  void Add(const glm::vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const std::string& text) {
    Add(static_cast<int64_t>(text.size()));
    for (const char c : text)
      Add(static_cast<int64_t>(c));
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(value));
  return text;
}

/// What the level left: every rigid body's name, position and velocity, every racer's place,
/// state and scores, the level's counters and the player's gems.
struct LevelEnd {
  uint64_t hash = 0;
  int64_t frame = 0;
  size_t bodies = 0;
  std::string summary;
};

LevelEnd Take(Platform::World& world) {
  StateHash h;
  LevelEnd end;
  end.frame = Platform::Time::frameCount();
  h.Add(end.frame);
  for (Platform::GameObject* object : world.AllObjects()) {
    const auto* body = object->GetComponent<Platform::Rigidbody>();
    if (body == nullptr)
      continue;
    ++end.bodies;
    h.Add(object->name());
    h.Add(body->position());
    h.Add(body->velocity());
    h.Add(body->angularVelocity());
  }
  end.summary =
      "frame " + std::to_string(end.frame) + ", " + std::to_string(end.bodies) + " rigid bodies";
  for (const auto& racer : Playground::players()) {
    if (!racer)
      continue;
    const Kel::Info::Player& model = racer->Model();
    h.Add(static_cast<int64_t>(model.id));
    h.Add(racer->transform().position());
    h.Add(static_cast<int64_t>(racer->State()));
    h.Add(static_cast<int64_t>(racer->Movement()->RoadIndex()));
    h.Add(static_cast<int64_t>(model.scores));
    h.Add(static_cast<int64_t>(model.goals));
    end.summary += "; racer " + std::to_string(model.id) + " on road " +
                   std::to_string(racer->Movement()->RoadIndex()) + ", " +
                   std::to_string(model.scores) + " scored";
  }
  const Kel::Info::Stats& stats = Kel::PlayInfo::stats();
  h.Add(static_cast<int64_t>(stats.winnerId));
  h.Add(static_cast<int64_t>(stats.currentBalls));
  h.Add(static_cast<int64_t>(stats.currentSegmentIndex));
  h.Add(static_cast<int64_t>(stats.grabbedGems));
  h.Add(stats.pathPassed);
  h.Add(static_cast<int64_t>(Infrastructure::Profile::Gems()));
  end.summary += "; winner " + std::to_string(stats.winnerId) + ", " +
                 std::to_string(Infrastructure::Profile::Gems()) + " gems";
  end.hash = h.value();
  return end;
}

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

  const LevelEnd end = Take(engine.world());
  EXPECT_GT(end.bodies, 0u) << "no thrown ball left in the world to pin";
  EXPECT_EQ(end.hash, kLevelEndHash)
      << "Play has changed: campaign level " << kLevel
      << " played by the scripted player with seed " << kSeed << " now ends in state hash "
      << Hex(end.hash) << " (" << end.summary
      << "). If the change is meant to alter play, set kLevelEndHash in " << __FILE__ << " to "
      << Hex(end.hash) << "; if not, find what changed play.";
}

}  // namespace
