/*
 * Gives a ball its physics, launches it and turns its contacts into scores, lost balls or blocks
 * knocked away. Shoot records the thrower and, in a challenge, counts the ball as in the air;
 * Release launches without a thrower and drops the script at once. Every path that ends the count
 * goes through PreDestory, and removed_ stops contacts and the expiry call from acting once the
 * ball is finished.
 */
#include "game/gameplay/Ball.h"

#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/PhysicsLayer.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "platform/scene/GameObject.h"

Ball* Ball::Setup() {
  auto& object = gameObject();
  if (object.GetComponent<Platform::SphereCollider>() == nullptr)
    object.AddComponent<Platform::SphereCollider>();
  Platform::Rigidbody* body = object.GetComponent<Platform::Rigidbody>();
  if (body == nullptr)
    body = &object.AddComponent<Platform::Rigidbody>();
  const glm::vec2 rigid = Kel::Config::Gameplay().ballRogid;
  body->mass = rigid.x;
  body->drag = rigid.y;
  body->interpolation = Platform::RigidbodyInterpolation::Interpolate;
  body->collisionDetectionMode = Platform::CollisionDetectionMode::Continuous;
  // The ball stays in the vertical plane of its lane.
  body->constraints = Platform::RigidbodyConstraints::FreezePositionX;
  rigid_ = body;
  // Kill checks removed_ first, so this call does nothing to a ball whose script was already given
  // up through Remove.
  DelayCall(kLifetime, [this] { Kill(); });
  return this;
}

Ball* Ball::Shoot(Player& thrower) {
  Setup();
  if (Kel::PlayInfo::level().IsChallenging()) {
    isMidAirBall_ = true;
    Kel::PlayInfo::AddMidAirBall();
    StartCoroutine(WaitThenCallFailBall());
  }
  player_ = &thrower;
  Launch();
  return this;
}

void Ball::Release() {
  Setup();
  Launch();
  Remove();
}

void Ball::Launch() {
  // The configured x is the speed along the track (world z) and y the upward speed: (6, 5) becomes
  // (0, 5, 6).
  const glm::vec2 v = Kel::PlayInfo::level().BallVelocity;
  if (rigid_)
    rigid_->setVelocity({0.0f, v.y, v.x});
}

void Ball::Kill() {
  if (removed_)
    return;
  PreDestory();
  if (HumanThrew())
    Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().ballPoof);
  removed_ = true;
  DestroyObject();
}

// The landing, the score, the timeout and the expiry can each call this for one ball; the flag
// makes sure the single AddMidAirBall is undone just once.
void Ball::PreDestory() {
  if (!isMidAirBall_)
    return;
  Kel::PlayInfo::RemoveMidAirBall();
  isMidAirBall_ = false;
}

Platform::Task<> Ball::WaitThenCallFailBall() {
  co_await Platform::WaitForSeconds(kMidAirSeconds);
  PreDestory();
}

void Ball::Remove() {
  removed_ = true;
  DestroyScript();
}

bool Ball::HumanThrew() const {
  return player_ && player_->IsHuman();
}

void Ball::OnTriggerEnter(Platform::Collider& other) {
  if (removed_ || !player_)
    return;
  Player& thrower = *player_;
  const bool humanInChallenge = Kel::PlayInfo::level().IsChallenging() && thrower.IsHuman();
  Platform::GameObject& hit = other.gameObject();
  if (hit.layer() == PhysicsLayer::Basket()) {
    // A shared basket settles the score by moving goals and stays in place, so the ordinary count
    // and the basket's removal below are skipped.
    if (InteractiveBasket(hit))
      return;
    thrower.Model().scores += 1;
    PreDestory();
    Platform::Destroy(&hit);
    Remove();
  }
  auto& model = thrower.Model();
  // Tested on every trigger that gets this far and ahead of the death zone, so a finished racer
  // dunks instead of losing. With 3 goals, the third score makes them equal.
  if (model.scores == model.goals) {
    thrower.Dunk();
    return;
  }
  if (humanInChallenge && hit.layer() == PhysicsLayer::DeathZone())
    thrower.Losing();
}

bool Ball::InteractiveBasket(Platform::GameObject& basket) {
  Rotation* rotation = basket.GetComponent<Rotation>();
  if (rotation == nullptr || !player_)
    return false;
  UpdateGoals();
  PreDestory();
  rotation->SetRotations();
  if (auto* net = basket.GetComponent<EffectOnDestroy>())
    net->ChangeNetColor(*player_);
  if (player_->Model().goals == 0)
    player_->Dunk();
  return true;
}

// With goals at 3 each, the thrower drops to 2 and a rival on the same road index rises to 4;
// racers on other roads keep theirs. A thrower without a Movement counts as being on road 0.
void Ball::UpdateGoals() {
  if (!player_)
    return;
  const Player& thrower = *player_;
  const int id = thrower.Model().id;
  const int road = thrower.Movement() ? thrower.Movement()->RoadIndex() : 0;
  for (const auto& racer : Playground::players()) {
    if (!racer)
      continue;
    if (racer->Model().id == id) {
      racer->Model().goals -= 1;
    } else if (racer->Movement() && racer->Movement()->RoadIndex() == road) {
      racer->Model().goals += 1;
    }
  }
}

void Ball::OnCollisionEnter(const Platform::Collision& collision) {
  if (removed_ || collision.gameObject == nullptr)
    return;
  const int layer = collision.gameObject->layer();
  // Touching the ground ends the count only when the ball is moving back along the track; one
  // still going forward may yet score.
  if (layer == PhysicsLayer::Ground() && rigid_ && rigid_->velocity().z < 0.0f)
    PreDestory();
  if (layer == PhysicsLayer::Block()) {
    // The block flies off the way the ball was going as they met.
    if (Platform::Rigidbody* block = collision.rigidbody) {
      // Constraints would hold the block in place, so they go before the velocity is set. The
      // block stays visible for one second before it is destroyed.
      block->constraints = Platform::RigidbodyConstraints::None;
      block->setVelocity(collision.relativeVelocity * 10.0f);
    }
    PreDestory();
    Platform::Destroy(collision.gameObject, 1.0f);
    if (HumanThrew())
      Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().ballHit);
    Remove();
    return;
  }
  if (HumanThrew())
    Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().ballHit);
}
