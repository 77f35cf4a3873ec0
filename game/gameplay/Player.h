// A racer: the character that bounces on its trampoline, holds one ball, throws it at the
// segment's basket, and once it has met the segment's goal flies on to the next one; after the
// last track segment it flies to a podium place. Player holds the ball, the racer state and the
// clips; PlayerMovement computes the hop every frame (kinematic, never physics); a Bot throws
// for computer-driven racers.
#pragma once

#include <glm/glm.hpp>

#include "framework/widgets/SimpleAnimation.h"
#include "game/config/DynamicModel.h"
#include "game/config/Info.h"
#include "game/gameplay/ThrowPlanner.h"
#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

/// A racer's record: the entry of Kel::PlayInfo's racer list it was set up with, looked up on
/// every use so that the list may grow or be refilled without leaving a racer pointing at freed
/// memory; a record from elsewhere is copied and kept.
class RacerRecord {
 public:
  void Bind(Kel::Info::Player& model);
  Kel::Info::Player& get();
  const Kel::Info::Player& get() const { return const_cast<RacerRecord*>(this)->get(); }

 private:
  int index_ = -1;
  Kel::Info::Player own_;
};

class PlayerMovement : public Platform::Component {
 public:
  enum class StateMode { Jumping = 0, Flying = 1, Finishing = 2, Finished = 3 };

  KEL_NO_FIELDS

  PlayerMovement* Setup(Kel::Info::Player& model);

  /// Advances the hop by one frame: `speed` radians of phase per second, peaking `jumpHeight`
  /// above the line between the hop's end points.
  void Jump(float speed, float jumpHeight);
  /// Lands when the hop is over.
  void CheckTrigger();
  /// The standing point becomes this racer's place on its current segment.
  void ResetPosition();
  /// The segment is done: fly to the next one (or to the podium).
  void Dunk();
  /// The next landing sends the racer straight to the finish.
  void Finished() { forceFinish = true; }

  const glm::vec3& Position() const { return nextposition; }
  int RoadIndex() const { return roadIndex; }
  StateMode state() const { return state_; }

  /// Hop phase in radians, 0 to pi.
  float time = 0.0f;
  int roadIndex = 0;
  bool forceFinish = false;
  glm::vec3 nextposition{0.0f};
  glm::vec3 lastPosition{0.0f};

  /// Every landing and every segment completion.
  Platform::Event<> OnTouchGround;
  Platform::Event<StateMode> OnStateChanged;

 protected:
  void Start() override;
  void Update() override;

 private:
  void SetState(StateMode state);
  RacerRecord model_;
  Kel::Model::Gameplay gameplay_;
  StateMode state_ = StateMode::Jumping;
};

class Player : public Platform::Component {
 public:
  enum class StateMode {
    Ready = 0,
    Playing = 1,
    Losing = 2,
    Flying = 3,
    Finishing = 4,
    Finished = 5
  };

  Platform::Ref<Corvix::SimpleAnimation> animator;
  Platform::Ref<PlayerMovement> movement;
  Platform::Ref<Platform::Transform> ballSpawnPoint;
  KEL_FIELDS(animator, movement, ballSpawnPoint)

  /// Binds the racer to its record.
  Player* Setup(Kel::Info::Player& model);

  void Play() { SetState(StateMode::Playing); }
  void PausePlaying() { SetState(StateMode::Ready); }
  void ContinuePlaying() { SetState(StateMode::Playing); }
  void Losing() { SetState(StateMode::Losing); }
  void Finished();

  /// Throws the ball in hand, when there is one and the racer is playing or flying.
  void ShootBall();
  /// The goal of this segment is met.
  void Dunk();
  /// A new ball in hand, when the racer has none and may take one.
  void SpawnBall();
  /// Drops the ball in hand as a loose ball.
  void ReleaseBall();
  /// The winning human's celebration ball, moved by `spawnPointOffset`; in 60 % of wins.
  void ReleaseRandomBall(const glm::vec3& spawnPointOffset);
  bool CheckForLoseInChallenge();
  bool CheckForEmptyBall() const;

  StateMode State() const { return state_; }
  /// The person at the screen races this one (its record is the human's).
  bool IsHuman() const { return Model().IsHuman(); }
  /// The racer record; a blank one until Setup.
  Kel::Info::Player& Model() { return model_.get(); }
  const Kel::Info::Player& Model() const { return model_.get(); }
  glm::vec3 Position() const { return movement ? movement->Position() : glm::vec3(0.0f); }
  PlayerMovement* Movement() const { return movement.get(); }
  Platform::Transform* ball() const { return ball_.get(); }

  Platform::Event<StateMode> OnStateChanged;

 private:
  void SetState(StateMode state);
  void OnMovementState(PlayerMovement::StateMode state);
  void PlayRandom(int group);

  Platform::Ref<Platform::Transform> ball_;
  StateMode state_ = StateMode::Ready;
  RacerRecord model_;
};

/// Drives a computer racer: a throw every 0.5 to 3 seconds, or, when the level names a rival
/// skill, a throw timed as a person of that skill would.
class Bot : public Platform::Component {
 public:
  KEL_NO_FIELDS

  static constexpr float kStep = 0.5f;

  /// The skill it throws with; none for the random thrower.
  const Kel::Skill* skill() const { return aiming_ ? &planner_.skill() : nullptr; }

  // After the racers have moved this frame, as the scripted player.
  int ExecutionOrder() const override { return 100; }

 protected:
  void Start() override;
  void Update() override;

 private:
  Platform::Task<> Drive();
  Platform::Ref<Player> player_;
  Kel::ThrowPlanner planner_;
  bool aiming_ = false;
};
