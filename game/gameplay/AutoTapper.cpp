#include "game/gameplay/AutoTapper.h"

#include <algorithm>
#include <vector>

#include "game/config/PlayInfo.h"
#include "game/gameplay/PhysicsLayer.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

constexpr float kHorizon = 2.5f;
/// Somewhat less than a ball's radius, so grazing paths are not counted.
constexpr float kMargin = 0.1f;
/// The last stretch of a flight before a hoop, where rims and boards may stop it.
constexpr float kApproach = 0.4f;
/// A ball's radius, for what would stop it on the way.
constexpr float kBallRadius = 0.23f;

/// The lists a check fills, kept between checks: it runs every frame and should not allocate.
struct Scratch {
  std::vector<Platform::BoxCollider*> triggers;
  std::vector<std::pair<glm::mat4, const Platform::BoxCollider*>> boxes;
  std::vector<Platform::Collider*> touching;
};

Scratch& Lists() {
  static Scratch scratch;  // the game runs on one thread
  return scratch;
}

/// Whether a solid that a ball cannot knock away (ground, poles, boards, rims) stands at `p`.
bool Blocked(const glm::vec3& p) {
  const int mask = (1 << PhysicsLayer::Default()) | (1 << PhysicsLayer::Ground());
  std::vector<Platform::Collider*>& touching = Lists().touching;
  Platform::Physics::OverlapSphere(p, kBallRadius, touching, mask);
  for (const Platform::Collider* c : touching) {
    if (!c->isTrigger)
      return true;
  }
  return false;
}

}  // namespace

bool AutoTapper::WouldScore(const glm::vec3& from, const glm::vec3& velocity) {
  const glm::vec3 g = Platform::Physics::gravity();
  // The flight is looked at where the world would step it.
  const float step = Platform::Time::fixedDeltaTime();
  const int basket = PhysicsLayer::Basket();
  Scratch& lists = Lists();
  auto& boxes = lists.boxes;
  boxes.clear();
  Platform::Physics::ActiveTriggerBoxes(lists.triggers);
  for (const Platform::BoxCollider* box : lists.triggers) {
    if (box->gameObject().layer() == basket)
      boxes.emplace_back(box->transform().worldToLocalMatrix(), box);
  }
  if (boxes.empty())
    return false;
  // First where the flight meets a scoring box; only then whether anything stops it on the
  // way there (the costly part, so most frames never get to it).
  auto at = [&](float t) { return from + velocity * t + 0.5f * g * t * t; };
  float hit = -1.0f;
  for (float t = step; t <= kHorizon && hit < 0.0f; t += step) {
    const glm::vec3 p = at(t);
    for (const auto& [toLocal, box] : boxes) {
      const glm::vec3 local = glm::vec3(toLocal * glm::vec4(p, 1.0f)) - box->center;
      const glm::vec3 half = box->size * 0.5f + kMargin;
      if (glm::all(glm::lessThanEqual(glm::abs(local), half))) {
        hit = t;
        break;
      }
    }
  }
  if (hit < 0.0f)
    return false;
  // Blocks, glass and dynamite give way to throws; rims, boards and the ground do not. What
  // could stop the ball short of a hoop stands round the hoop. Nothing moves between these
  // questions, so the world is brought up to date once for all of them.
  const Platform::Physics::QueryBatch batch;
  for (float t = std::max(step, hit - kApproach); t <= hit; t += step) {
    if (Blocked(at(t)))
      return false;
  }
  return true;
}

void AutoTapper::Update() {
  Player* hero = Playground::player();
  if (hero == nullptr || hero->ball() == nullptr)
    return;
  if (hero->State() != Player::StateMode::Playing && hero->State() != Player::StateMode::Flying)
    return;
  const glm::vec2 v = Kel::PlayInfo::level().BallVelocity;
  if (WouldScore(hero->ball()->position(), glm::vec3(0.0f, v.y, v.x))) {
    hero->ShootBall();
    ++taps_;
  }
}
