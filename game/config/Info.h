// The records of the level being played: what the level is, who races, and the run's counters.
// The campaign and challenge logic fill them at each level start (through Kel::PlayInfo); the
// gameplay reads and counts in them.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/serialize/Json.h"

namespace Kel::Info {

struct Level {
  enum class Mode {
    Campaign = 0,
    /// Told apart only by the advertising places; no logic sets it.
    Bonus = 1,
    Challenging = 2,
  };

  Mode mode = Mode::Campaign;
  /// Campaign level number (from 1) or challenge index.
  int number = 0;
  /// The segment folder used is (theme + 1) modulo Gameplay().themes.y.
  int theme = 0;
  /// The track of the level's LevelConfig: x segment index in its theme folder, y basket id.
  std::vector<glm::ivec2> segments;
  /// Baskets of each built segment per racer, filled as segments start.
  std::vector<int> BasketCounts;
  /// The jump triple in force (see Gameplay().jump).
  glm::vec3 Jump{0.0f, 0.0f, 0.0f};
  /// The launch velocity in force (see Gameplay().ballVelocity).
  glm::vec2 BallVelocity{0.0f, 0.0f};
  KEL_FIELDS(mode, number, theme, segments, BasketCounts, Jump, BallVelocity)

  bool IsChallenging() const { return mode == Mode::Challenging; }
  /// "Campaign", "Bonus" or "Challenging", as analytics reports the mode.
  static const char* ModeName(Mode mode) {
    switch (mode) {
      case Mode::Bonus:
        return "Bonus";
      case Mode::Challenging:
        return "Challenging";
      case Mode::Campaign:
        break;
    }
    return "Campaign";
  }
};

/// One racer. Id 0 is the human player; 1 and up are driven by the computer.
struct Player {
  static constexpr int kHumanId = 0;

  int id = 0;
  /// Indices into the factory's ball, character and trampoline folders.
  int ballId = 0;
  int characterId = 0;
  int trampolineId = 0;
  /// Baskets scored on the current segment.
  int scores = 0;
  /// Baskets this racer must score on the current segment.
  int goals = 0;
  KEL_FIELDS(id, ballId, characterId, trampolineId, scores, goals)

  /// The one test of "the person at the screen races this": every rule that treats the human
  /// apart asks it.
  bool IsHuman() const { return id == kHumanId; }
};

/// Counters of the running level. The "available" fields are carried, not read.
struct Stats {
  int startScore = 0;
  int grabbedScore = 0;
  int availableScore = 0;
  int startGems = 0;
  int grabbedGems = 0;
  int availableGems = 0;
  int startCoins = 0;
  int grabbedCoins = 0;
  int availableCoins = 0;
  int startKeys = 0;
  int grabbedKeys = 0;
  int availableKeys = 0;
  /// Balls in hand; a challenge counts down from Gameplay().challengeStartingBalls.
  int currentBalls = 0;
  /// Balls of a challenge still in flight.
  int midAirBalls = 0;
  /// Segments completed over all racers: every racer's completion adds one.
  int currentSegmentIndex = 0;
  /// Forward coordinate of the finish line.
  float pathLength = 0.0f;
  /// Forward coordinate of the latest segment completion, by whichever racer.
  float pathPassed = 0.0f;
  /// Id of the first racer to finish; −1 until someone does.
  int winnerId = -1;
  KEL_FIELDS(startScore, grabbedScore, availableScore, startGems, grabbedGems, availableGems,
             startCoins, grabbedCoins, availableCoins, startKeys, grabbedKeys, availableKeys,
             currentBalls, midAirBalls, currentSegmentIndex, pathLength, pathPassed, winnerId)

  int TotalScore() const { return startScore + grabbedScore; }
  int TotalGems() const { return startGems + grabbedGems; }
  int TotalCoins() const { return startCoins + grabbedCoins; }
  int TotalKeys() const { return startKeys + grabbedKeys; }
};

/// The reward of a run; it has no content yet.
struct Reward {
  KEL_NO_FIELDS
};

}  // namespace Kel::Info
