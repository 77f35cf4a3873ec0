// Plays an AnimatorController on its object: one state at a time, switched by transitions
// when game code sets triggers and integers. Ticked by Animations::Tick after late update on
// game time (real time with `unscaledTime`). Disabling the component freezes the pose where it
// is and keeps state and parameters; deactivating the object resets both, unless
// `keepStateOnDisable`.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animations.h"
#include "platform/animation/AnimatorController.h"
#include "platform/prefab/PrefabFields.h"
#include "platform/scene/Component.h"

namespace Platform {

class Animator : public Component, public IAnimationPlayer {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1.0f;
  bool unscaledTime = false;
  bool keepStateOnDisable = false;
  KEL_FIELDS(controller, speed, unscaledTime, keepStateOnDisable)

  /// Stays set until a transition that tests it is taken, or ResetTrigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;

  /// Jumps to a state by name, from its start; false (logged) when there is none.
  bool Play(const std::string& stateName);
  /// Back to the default state with every parameter at its default.
  void Rebind();
  /// The present state's name; empty without a controller.
  std::string currentStateName() const;
  bool IsInState(const std::string& stateName) const { return currentStateName() == stateName; }
  /// Seconds spent in the present state (times its speed).
  float stateTime() const { return static_cast<float>(time_); }

  void AnimationTick(float scaled, float unscaled) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Resets when the controller field has been changed.
  bool Ready() const;
  int Parameter(const std::string& name, AnimatorController::ParameterType type) const;
  bool Holds(const AnimatorController::Transition& t) const;
  void Enter(int state);
  void FireStateEvents(int state, double from, double to, bool atStart);

  mutable const AnimatorController* built_ = nullptr;
  mutable std::vector<int> values_;
  mutable std::vector<BoundClip> bound_;
  mutable int state_ = -1;
  mutable double time_ = 0.0;
  mutable bool firstTick_ = true;
  mutable std::set<std::string> warned_;
};

}  // namespace Platform
