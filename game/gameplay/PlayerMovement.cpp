/*
 * Carries a racer along the road as a chain of arcs, each running from lastPosition to
 * nextposition while time goes from 0 to pi. Update advances the arc for the current state, and
 * CheckTrigger decides at its end whether the racer bounces again or has finished. Dunk cuts an
 * arc short and starts the flight to the next segment. Setup must bind the record before Start,
 * which looks up the lane by that record's id.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Segment.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

void RacerRecord::Bind(Kel::Info::Player& model) {
  auto& list = Kel::PlayInfo::players();
  // The match is by address, not id. A record in the shared list is kept as an index, which
  // outlives a reallocation; any other is copied into own_, so later changes to the original are
  // not seen.
  const auto at = std::find_if(list.begin(), list.end(),
                               [&model](const Kel::Info::Player& p) { return &p == &model; });
  if (at != list.end()) {
    index_ = static_cast<int>(at - list.begin());
  } else {
    index_ = -1;
    own_ = model;
  }
}

Kel::Info::Player& RacerRecord::get() {
  auto& list = Kel::PlayInfo::players();
  if (index_ >= 0 && index_ < static_cast<int>(list.size()))
    return list[static_cast<size_t>(index_)];
  return own_;
}

PlayerMovement* PlayerMovement::Setup(Kel::Info::Player& model) {
  model_.Bind(model);
  gameplay_ = Kel::Config::Gameplay();
  return this;
}

void PlayerMovement::Start() {
  ResetPosition();
  time = Platform::Random::Range(0.0f, 0.5f);  // racers do not bounce in step
  lastPosition = nextposition;
  transform().setPosition(nextposition);
}

void PlayerMovement::Update() {
  const glm::vec3& jump = Kel::PlayInfo::level().Jump;
  switch (state_) {
    case StateMode::Jumping:
      Jump(gameplay_.speed.x, jump.y);
      break;
    case StateMode::Flying:
    case StateMode::Finishing:
      Jump(gameplay_.speed.y, jump.z);
      break;
    case StateMode::Finished:
      break;
  }
}

void PlayerMovement::Jump(float speed, float jumpHeight) {
  const float pi = glm::pi<float>();
  // The clamp ends the arc at exactly pi, which CheckTrigger tests for. At speed 2 an arc lasts
  // about 1.57 seconds, and halfway through it the racer is midway and at full jumpHeight.
  time = std::clamp(time + Platform::Time::deltaTime() * speed, 0.0f, pi);
  const glm::vec3 base = glm::mix(lastPosition, nextposition, time / pi);
  transform().setPosition({base.x, base.y + std::abs(std::sin(time)) * jumpHeight, base.z});
  CheckTrigger();
}

void PlayerMovement::CheckTrigger() {
  if (time < glm::pi<float>())
    return;
  const int id = model_.get().id;
  if (state_ == StateMode::Finishing) {
    SetState(StateMode::Finished);
    // A quarter turn about up takes the forward axis (+z) to +x.
    transform().setRotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f)));
    const auto& stats = Kel::PlayInfo::stats();
    if (stats.winnerId == id && model_.get().IsHuman() && Kel::PlayInfo::level().IsChallenging())
      Segment::PlayGemParticle(roadIndex);
    return;
  }
  Segment::PlayTrampoline(roadIndex, id);
  time = 0.0f;
  OnTouchGround.SafeInvoke();
  lastPosition = nextposition;
  // A forced finish waits for a landing, then reaches the podium in one arc from the segment just
  // touched.
  if (forceFinish) {
    forceFinish = false;
    const int count = static_cast<int>(Segment::all().size());
    while (roadIndex < count - 1 && !Segment::IsEnd(roadIndex))
      ++roadIndex;
    ResetPosition();
    SetState(StateMode::Finishing);
    return;
  }
  if (state_ == StateMode::Flying)
    SetState(StateMode::Jumping);
  if (model_.get().IsHuman() && state_ == StateMode::Jumping)
    Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().jump);
}

// On the finish segment each call uses up a podium place, so call it once per arrival.
void PlayerMovement::ResetPosition() {
  nextposition = Segment::GetTrampoline(roadIndex, model_.get().id);
}

void PlayerMovement::Dunk() {
  if (state_ == StateMode::Finishing || state_ == StateMode::Finished)
    return;
  time = 0.0f;
  ++roadIndex;
  OnTouchGround.SafeInvoke();
  // The flight starts where the racer is now, even partway through a bounce, so its position does
  // not jump.
  lastPosition = transform().position();
  auto& stats = Kel::PlayInfo::stats();
  stats.pathPassed = lastPosition.z;
  stats.currentSegmentIndex += 1;
  ResetPosition();
  SetState(Segment::IsEnd(roadIndex) ? StateMode::Finishing : StateMode::Flying);
}

void PlayerMovement::SetState(StateMode state) {
  state_ = state;
  OnStateChanged.SafeInvoke(state);
}
