// When the scripted person throws. Each frame it looks `anticipation` seconds ahead along the
// racer's hop (where the ball in hand will be) and asks whether a throw from there would score;
// when a scoring window comes into view it has the hand pick the moment of the tap. A perfect
// player reads nothing ahead and taps a reaction after the window opens.
#pragma once

#include <glm/glm.hpp>

#include "game/gameplay/Skill.h"

class Player;

namespace Kel {

class ThrowPlanner {
 public:
  /// The longest window measured ahead when the hand aims inside it.
  static constexpr float kLongestWindow = 1.5f;

  void Setup(const Skill& skill, uint32_t seed) { hand_ = Hand(skill, seed); }
  const Skill& skill() const { return hand_.skill(); }
  /// A new level, or the racer left the segment: nothing planned, nothing seen.
  void Forget();
  /// Whether the tap lands this frame; called every frame the racer may throw.
  bool Update(const Player& hero, float now);

  /// Where the ball in hand will be `ahead` seconds from now, as the racer hops on.
  static glm::vec3 BallAhead(const Player& hero, float ahead);

 private:
  bool Chance(const Player& hero, float ahead) const;

  Hand hand_;
  float tapAt_ = -1.0f;
  bool sawChance_ = false;
  int road_ = -1;
};

}  // namespace Kel
