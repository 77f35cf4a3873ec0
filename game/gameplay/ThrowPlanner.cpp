#include "game/gameplay/ThrowPlanner.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/AutoTapper.h"
#include "game/gameplay/Player.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Kel {

void ThrowPlanner::Forget() {
  tapAt_ = -1.0f;
  sawChance_ = false;
  road_ = -1;
}

glm::vec3 ThrowPlanner::BallAhead(const Player& hero, float ahead) {
  const Platform::Transform* ball = hero.ball();
  const PlayerMovement* m = hero.Movement();
  if (ball == nullptr || m == nullptr || ahead <= 0.0f)
    return ball != nullptr ? ball->position() : glm::vec3(0.0f);
  // The hop as PlayerMovement steps it: phase from 0 to pi at the state's speed, a sine of the
  // state's height over the line between the hop's ends; a flight lands into hops in place.
  const glm::vec2 speed = Kel::Config::Gameplay().speed;
  const glm::vec3& jump = Kel::PlayInfo::level().Jump;
  const float pi = glm::pi<float>();
  auto at = [&](float phase, bool flying, const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 base = glm::mix(from, to, phase / pi);
    return glm::vec3(base.x, base.y + std::abs(std::sin(phase)) * (flying ? jump.z : jump.y),
                     base.z);
  };
  using Mode = PlayerMovement::StateMode;
  bool flying = m->state() == Mode::Flying || m->state() == Mode::Finishing;
  const glm::vec3 now = at(m->time, flying, m->lastPosition, m->nextposition);
  float phase = m->time;
  glm::vec3 from = m->lastPosition;
  float left = ahead;
  for (int hops = 0; hops < 8; ++hops) {
    const float rate = flying ? speed.y : speed.x;
    if (rate <= 0.0f)
      break;
    const float toLanding = (pi - phase) / rate;
    if (left < toLanding || m->state() == Mode::Finishing) {
      phase = std::min(pi, phase + left * rate);
      break;
    }
    left -= toLanding;
    phase = 0.0f;
    from = m->nextposition;
    flying = false;
  }
  // The ball rides with the racer; the hand's own sway is left out.
  return ball->position() + at(phase, flying, from, m->nextposition) - now;
}

bool ThrowPlanner::Chance(const Player& hero, float ahead) const {
  const glm::vec2 v = Kel::PlayInfo::level().BallVelocity;
  return AutoTapper::WouldScore(BallAhead(hero, ahead), glm::vec3(0.0f, v.y, v.x));
}

bool ThrowPlanner::Update(const Player& hero, float now) {
  const int road = hero.Movement() != nullptr ? hero.Movement()->RoadIndex() : 0;
  if (road != road_) {
    // The racer flew on: what was planned for the last basket is dropped.
    Forget();
    road_ = road;
  }
  if (tapAt_ >= 0.0f) {
    if (now < tapAt_)
      return false;
    tapAt_ = -1.0f;
    return true;
  }
  const Skill& skill = hand_.skill();
  const float ahead = skill.anticipation;
  const bool chance = Chance(hero, ahead);
  if (chance && !sawChance_ && hand_.Skips()) {
    sawChance_ = chance;
    return false;
  }
  if (chance && !sawChance_) {
    const float opens = now + ahead;
    float closes = opens;
    if (skill.aimPoint > 0.0f) {
      // Aiming inside the window needs its end: followed out from where it opens.
      const float step = Platform::Time::fixedDeltaTime();
      for (float t = ahead + step; t <= ahead + kLongestWindow && Chance(hero, t); t += step)
        closes = now + t;
    }
    tapAt_ = hand_.TapTime(now, opens, closes);
    sawChance_ = chance;
    if (now >= tapAt_) {
      tapAt_ = -1.0f;
      return true;
    }
    return false;
  }
  sawChance_ = chance;
  return false;
}

}  // namespace Kel
