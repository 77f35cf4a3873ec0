// The behaviour a ball gets when it leaves a racer's hand: a physical body, launched along the
// track, whose contacts decide a score, a shared basket taken from a rival, a block knocked
// away or a ball lost. It counts balls in the running level's record.
#pragma once

#include "framework/core/Base.h"
#include "platform/object/Ref.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/routines/Task.h"
#include "platform/serialize/Fields.h"

class Player;

class Ball : public Corvix::Base {
 public:
  KEL_NO_FIELDS

  /// A thrown ball lives this long at most.
  static constexpr float kLifetime = 5.0f;
  /// A challenge ball stops counting as in the air this long after the throw.
  static constexpr float kMidAirSeconds = 3.0f;

  /// Makes the ball a physical body and schedules its expiry.
  Ball* Setup();
  /// Launches a ball thrown by `thrower`.
  Ball* Shoot(Player& thrower);
  /// Launches a dropped ball and leaves it a plain body.
  void Release();
  /// Expires the ball.
  void Kill();
  /// The ball no longer counts as in the air.
  void PreDestory();
  /// A score in a shared basket; false when `basket` has no turning behaviour.
  bool InteractiveBasket(Platform::GameObject& basket);
  /// The thrower comes one goal nearer, every rival on its segment one further.
  void UpdateGoals();
  Platform::Task<> WaitThenCallFailBall();

  Player* player() const { return player_.get(); }
  Platform::Rigidbody* rigid() const { return rigid_.get(); }
  bool isMidAirBall() const { return isMidAirBall_; }

  void OnTriggerEnter(Platform::Collider& other) override;
  void OnCollisionEnter(const Platform::Collision& collision) override;

 private:
  void Launch();
  /// Removes the behaviour; the ball flies on as a plain body.
  void Remove();
  bool HumanThrew() const;

  Platform::Ref<Player> player_;
  Platform::Ref<Platform::Rigidbody> rigid_;
  bool isMidAirBall_ = false;
  bool removed_ = false;
};
