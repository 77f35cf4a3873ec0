// A headless race on content of its own: a catalogue (first among the resource roots) of one
// character with a hand, one ball with a celebration effect, one trampoline, three baskets
// (plain, twin, shared) and one straight segment with ground, plus a finish with four podium
// places. Levels are built through the playground as the game builds them.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "framework/FrameworkModule.h"
#include "game/GameModule.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "platform/physics/Colliders.h"
#include "platform/serialize/Json.h"

namespace KelTest {

class RaceFixture : public SceneFixture {
 protected:
  // Basket ids of the catalogue.
  static constexpr int kPlain = 0;
  static constexpr int kTwin = 1;
  static constexpr int kShared = 2;
  /// Where a segment's baskets stand, ahead of its trampolines.
  static constexpr float kBasketZ = 4.5f;
  static constexpr float kSegmentLength = 14.0f;

  RaceFixture() {
    const auto root = scratch.path();
    Write("Parts/Racer_0",
          R"({"name": "Racer", "layer": 11, "components": [
               {"component": "Player", "animator": {"ref": ""}, "movement": {"ref": ""},
                "ballSpawnPoint": {"ref": "Hand"}},
               {"component": "PlayerMovement"},
               {"component": "Corvix.SimpleAnimation", "target": {"ref": ""}},
               {"component": "Animation"}],
             "children": [{"name": "Hand", "position": {"x": 0, "y": 1.1, "z": 0.35}}]})");
    Write("Parts/Ball_0",
          R"({"name": "Ball", "layer": 9, "scale": {"x": 0.45, "y": 0.45, "z": 0.45},
             "children": [{"name": "Sparks", "active": false,
                           "components": [{"component": "ParticleSystem"}]}]})");
    Write("Parts/Spring_0", R"({"name": "Spring", "components": [{"component": "Trampoline"}]})");
    // Scoring boxes 3 up, ahead of the trampoline; the twin has two, the shared one a turning
    // box as wide as two lanes on each side of the middle.
    Write("Parts/Hoop_0", R"({"name": "Hoop", "children": [)" + Box("Score", 0, 3) + "]}");
    Write("Parts/Twin_1", R"({"name": "Twin", "children": [)" + Box("ScoreA", 0, 3) + "," +
                              Box("ScoreB", 0, 5) + "]}");
    Write("Parts/Shared_2", R"({"name": "Shared", "children": [{"name": "Arm", "children": [
               {"name": "Hoop", "children": [)" +
                                SharedBox("Left", 1) + "," + SharedBox("Right", -1) + "]}]}]}");
    const std::string segment = R"({"name": "Road", "components": [
        {"component": "Segment", "trampoline": {"ref": "Trampolines"}, "basket": {"ref": "Baskets"},
         "next": {"ref": "Next"}}],
      "children": [
        {"name": "Trampolines"},
        {"name": "Baskets", "position": {"x": 0, "y": 0, "z": 4.5}},
        {"name": "Next", "position": {"x": 0, "y": 0, "z": 14}},
        {"name": "Ground", "layer": 8, "position": {"x": 0, "y": -0.5, "z": 7},
         "components": [{"component": "BoxCollider", "size": {"x": 10, "y": 1, "z": 14}}]}]})";
    Write("Parts/Road_0", segment);
    Write("Game/Segments/Theme_1/End", R"({"name": "End", "components": [
        {"component": "Segment", "isEnd": true,
         "rankPlaces": [{"ref": "P0"}, {"ref": "P1"}, {"ref": "P2"}, {"ref": "P3"}]}],
      "children": [
        {"name": "P0", "position": {"x": 0, "y": 1.5, "z": 6}},
        {"name": "P1", "position": {"x": 0, "y": 1.0, "z": 4.5}},
        {"name": "P2", "position": {"x": 0, "y": 0.7, "z": 7.5}},
        {"name": "P3", "position": {"x": 0, "y": 0.4, "z": 3}}]})");
    Write("Game/Hud/RacerLabel", R"({"name": "Label", "components": [{"component": "Hud"}]})");

    Platform::Json files = Platform::Json::array();
    auto add = [&files](const std::string& path, const std::string& dire, int id) {
      const std::string name = path.substr(path.rfind('/') + 1);
      files.push_back({{"path", path},
                       {"dire", dire},
                       {"name", name},
                       {"tags", Platform::Json::array()},
                       {"ids", {id}}});
    };
    add("Parts/Racer_0", "Game/Players/", 0);
    add("Parts/Ball_0", "Game/Balls/", 0);
    add("Parts/Spring_0", "Game/Trampolines/", 0);
    add("Parts/Hoop_0", "Game/Baskets/", 0);
    add("Parts/Twin_1", "Game/Baskets/", 1);
    add("Parts/Shared_2", "Game/Baskets/", 2);
    add("Parts/Road_0", "Game/Segments/Theme_1/", 0);
    std::filesystem::create_directories(root / "Configs");
    std::ofstream(root / "Configs" / "ResourceFiles.json")
        << Platform::Json{{"Corvix.ResourceFiles", {{"files", files}}}}.dump();

    Platform::EngineOptions options = DefaultOptions();
    options.resourceRoots.insert(options.resourceRoots.begin(), root);
    Restart(options);
    Corvix::RegisterModule();
    Kel::RegisterModule();
  }

  /// Builds a level of `baskets.size()` segments (basket id per segment) for `racers` racers
  /// and lets the segments furnish themselves; racers are not started.
  void Build(int racers, const std::vector<int>& baskets,
             Kel::Info::Level::Mode mode = Kel::Info::Level::Mode::Campaign) {
    Kel::PlayInfo::Reset();
    auto& level = Kel::PlayInfo::level();
    level.mode = mode;
    level.Jump = {1.0f, 3.0f, 7.0f};
    level.BallVelocity = {4.5f, 5.5f};
    for (int basket : baskets)
      level.segments.push_back({0, basket});
    for (int i = 0; i < racers; ++i) {
      Kel::Info::Player record;
      record.id = i;
      Kel::PlayInfo::players().push_back(record);
    }
    Playground::Instance().Load();
    Step(1);
  }

  Player& Racer(int id) { return *Playground::players().at(static_cast<size_t>(id)); }

  /// Computer racers stop throwing, so a test decides every score.
  void StopBots() {
    for (const auto& racer : Playground::players()) {
      if (Bot* bot = racer->gameObject().GetComponent<Bot>())
        Platform::DestroyImmediate(bot);
    }
  }
  /// Thrown balls so far leave the level before they can score or land.
  void RemoveThrownBalls() {
    const std::vector<Platform::Transform*> children =
        Playground::Instance().transform().children();
    for (Platform::Transform* child : children) {
      if (child->gameObject().GetComponent<Platform::Rigidbody>() != nullptr)
        Platform::DestroyImmediate(&child->gameObject());
    }
  }

  ScratchFolder scratch;

 private:
  void Write(const std::string& path, const std::string& text) {
    const auto file = scratch.path() / (path + ".prefab");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  static std::string Box(const std::string& name, float x, float y) {
    return R"({"name": ")" + name + R"(", "layer": 10, "position": {"x": )" + std::to_string(x) +
           R"(, "y": )" + std::to_string(y) + R"(, "z": 0}, "components": [
             {"component": "BoxCollider", "isTrigger": true, "size": {"x": 1, "y": 0.6, "z": 1}},
             {"component": "EffectOnDestroy"}]})";
  }
  static std::string SharedBox(const std::string& name, float x) {
    return R"({"name": ")" + name + R"(", "layer": 10, "position": {"x": )" + std::to_string(x) +
           R"(, "y": 3, "z": 0}, "components": [
             {"component": "BoxCollider", "isTrigger": true, "size": {"x": 2, "y": 0.6, "z": 1}},
             {"component": "Rotation", "pivot": {"ref": "Arm"}, "basket": {"ref": "Arm/Hoop"},
              "trigger": {"ref": "Arm/Hoop/)" +
           name + R"("}},
             {"component": "EffectOnDestroy"}]})";
  }
};

}  // namespace KelTest
