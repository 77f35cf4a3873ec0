// CPU cost of a frame of play on the heaviest campaign track (campaign level 30 plays the
// hardest level file): two racers, the rival driven by its bot, the player's racer throwing
// every ball it gets, and at least ten balls kept in the air. Logic, physics and UI
// run; nothing is drawn. Besides the time per frame it counts heap allocations per frame.
// Run with: cmake --preset bench && cmake --build --preset bench &&
// build/bench/bench/kel-level-bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "CountingAllocator.h"
#include "app/Boot.h"
#include "game/config/Info.h"
#include "game/gameplay/Ball.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/modes/LevelSetup.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/scene/GameObject.h"

namespace {

constexpr int kLevel = 30;
constexpr int kBallsInTheAir = 10;

/// Keeps the air full of the player's balls, as a frantic tapper would.
class BallFountain : public Platform::Component {
 public:
  int live = 0;
  int airborne = 0;

 protected:
  void Update() override {
    Player* hero = Playground::player();
    if (hero == nullptr)
      return;
    hero->ShootBall();  // whenever it holds one
    // In the air: a thrown ball still above the ground, whatever rules it still follows.
    live = 0;
    for (Platform::Transform* child : Playground::Instance().transform().children()) {
      const Platform::GameObject& o = child->gameObject();
      if (o.layer() == 9 && o.GetComponent<Platform::Rigidbody>() != nullptr &&
          child->position().y > 0.5f)
        ++live;
    }
    airborne = live;  // before this frame's refill
    for (; live < kBallsInTheAir + 4; ++live) {
      auto& ball = Platform::GameObject::Create("Ball", &Playground::Instance().transform());
      ball.setLayer(9);
      ball.transform().setPosition(hero->transform().position() + glm::vec3(0, 1.1f, 0.35f));
      ball.transform().localScale = glm::vec3(0.45f);
      ball.AddComponent<Ball>().Shoot(*hero);
    }
  }
};

App::BootOptions Options() {
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = (std::filesystem::temp_directory_path() / "kel-level-bench").string();
  boot.echoLog = false;
  boot.watchStartUp = false;
  return boot;
}

struct Race {
  std::unique_ptr<App::Session> session;
  Platform::Engine* engine = nullptr;
  BallFountain* fountain = nullptr;

  Race() : session(App::Boot(Options()).session), engine(&session->engine()) {
    Kel::LevelSetup::Campaign(kLevel, Kel::Info::Player{});
    Playground::Instance().Load();
    engine->RunFrame();
    Playground::Play();
    auto& driver = Platform::GameObject::Create("Driver");
    fountain = &driver.AddComponent<BallFountain>();
    // Into the race: balls in the air, both racers under way.
    for (int i = 0; i < 600; ++i)
      engine->RunFrame();
  }
};

void BM_LevelFrame(benchmark::State& state) {
  Race race;
  int64_t frames = 0;
  int64_t minBalls = 1 << 30;
  const int64_t before = Bench::Allocations();
  for (auto _ : state) {
    race.engine->RunFrame();
    ++frames;
    minBalls = std::min<int64_t>(minBalls, race.fountain->airborne);
  }
  state.counters["allocs/frame"] =
      static_cast<double>(Bench::Allocations() - before) / static_cast<double>(frames);
  state.counters["balls(min)"] = static_cast<double>(minBalls);
}

}  // namespace

BENCHMARK(BM_LevelFrame)
    ->Iterations(1200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
