// One level's description: its track (segment and basket per step), the challenge reward and
// the campaign's optional jump and launch overrides. Campaign levels live under Game/Levels/,
// challenges under Game/Challenges/; the factory lists those folders and loads an entry with
// Platform::Resources::Load<LevelConfig>(path).
//
// A level file ends in ".level" (so levels are never mistaken for configuration files) and holds
// one JSON object with the fields below, any of which may be left out:
//
//   {
//     "reward": 0,
//     "overrideJump": false,
//     "jump": {"x": 0, "y": 0, "z": 0},
//     "overrideBallVelocity": false,
//     "ballVelocity": {"x": 0, "y": 0},
//     "segments": [{"x": 0, "y": 1}, {"x": 2, "y": 0}],
//     "rival": "rival-3"
//   }
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/serialize/Json.h"

class LevelConfig {
 public:
  static constexpr std::string_view kExtensions[] = {".level"};

  /// Gems won by finishing the level as a challenge; the campaign does not read it.
  int reward = 0;
  /// The campaign uses `jump` instead of Kel::Config::Gameplay().jump.
  bool overrideJump = false;
  /// Same meaning as Gameplay().jump: standing height, hop in place, hop to the next segment.
  glm::vec3 jump{0.0f, 0.0f, 0.0f};
  /// The campaign uses `ballVelocity` instead of Kel::Config::Gameplay().ballVelocity.
  bool overrideBallVelocity = false;
  /// Same meaning as Gameplay().ballVelocity: forward and upward launch speed.
  glm::vec2 ballVelocity{0.0f, 0.0f};
  /// The track from start to finish: x is the segment's index in its theme folder, y the basket
  /// id placed on it.
  std::vector<glm::ivec2> segments;
  /// The campaign's rival throws like a person of this skill (Configs/Skills); empty: at
  /// random, a try every 0.5 to 3 seconds.
  std::string rival;
  KEL_FIELDS(reward, overrideJump, jump, overrideBallVelocity, ballVelocity, segments, rival)

  /// Reads a level file; none (logged) when it is unreadable or not a JSON object. Fields of the
  /// wrong shape are logged and keep their defaults.
  static std::shared_ptr<LevelConfig> LoadFile(const std::filesystem::path& file,
                                               const std::string& resourcePath);
};
