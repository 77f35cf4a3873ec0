/*
 * Runs a state machine over the controller's tables. Ready copies the defaults whenever the
 * controller pointer changes, and the methods that read those tables go through it first. values_
 * runs parallel to the controller's parameters and bound_ to its states, so one index serves both
 * sides. Each tick advances the state's time, takes at most one transition, samples the present
 * clip and fires the events passed. Setters only store values; a switch they cause waits for the
 * next tick, whereas Play enters its state at once.
 */
#include "platform/animation/Animator.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace Platform {

using ParameterType = AnimatorController::ParameterType;
using ConditionMode = AnimatorController::ConditionMode;

// Const because the getters call it too, which is why the state it resets is mutable. False means
// no controller or one without states; in the second case values_ is still filled, so parameters
// can be set and read.
bool Animator::Ready() const {
  if (controller.get() != built_) {
    // A new controller: start it from its defaults.
    built_ = controller.get();
    values_.clear();
    bound_.clear();
    state_ = -1;
    time_ = 0.0;
    firstTick_ = true;
    if (built_ != nullptr) {
      for (const auto& p : built_->parameters)
        values_.push_back(p.defaultValue);
      for (const auto& s : built_->states)
        bound_.emplace_back(s.clip);
      state_ = built_->defaultState;
    }
  }
  return built_ != nullptr && state_ >= 0;
}

// Gives the index into values_, or -1 when the name is unknown or has another type. Each name is
// reported once per animator, so a call made every frame does not flood the log; Rebind does not
// clear that memory.
int Animator::Parameter(const std::string& name, ParameterType type) const {
  if (!Ready() && built_ == nullptr) {
    if (warned_.insert("#none").second)
      Log::Warning("[Animation] \"" + gameObject().name() + "\": animator has no controller");
    return -1;
  }
  const int index = built_->FindParameter(name);
  if (index < 0 || built_->parameters[static_cast<size_t>(index)].type != type) {
    if (warned_.insert(name).second) {
      Log::Warning("[Animation] \"" + gameObject().name() + "\": controller \"" + built_->name +
                   "\" has no " + (type == ParameterType::Trigger ? "trigger" : "integer") +
                   " parameter \"" + name + "\"");
    }
    return -1;
  }
  return index;
}

void Animator::SetTrigger(const std::string& name) {
  // A trigger is a flag, not a count: setting it twice before a tick still allows one transition.
  if (const int p = Parameter(name, ParameterType::Trigger); p >= 0)
    values_[static_cast<size_t>(p)] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
  if (const int p = Parameter(name, ParameterType::Trigger); p >= 0)
    values_[static_cast<size_t>(p)] = 0;
}

bool Animator::GetTrigger(const std::string& name) const {
  const int p = Parameter(name, ParameterType::Trigger);
  return p >= 0 && values_[static_cast<size_t>(p)] != 0;
}

void Animator::SetInteger(const std::string& name, int value) {
  if (const int p = Parameter(name, ParameterType::Int); p >= 0)
    values_[static_cast<size_t>(p)] = value;
}

int Animator::GetInteger(const std::string& name) const {
  const int p = Parameter(name, ParameterType::Int);
  return p >= 0 ? values_[static_cast<size_t>(p)] : 0;
}

bool Animator::Play(const std::string& stateName) {
  const int s = Ready() ? built_->FindState(stateName) : -1;
  if (s < 0) {
    Log::Warning("[Animation] \"" + gameObject().name() + "\": no animator state \"" + stateName +
                 "\"");
    return false;
  }
  Enter(s);
  return true;
}

void Animator::Rebind() {
  // Makes the controller look new to Ready, which then does the reset.
  built_ = nullptr;
  Ready();
}

std::string Animator::currentStateName() const {
  return Ready() ? built_->states[static_cast<size_t>(state_)].name : std::string();
}

// Needs a valid state index. Parameters are left alone, so triggers already set can still act in
// the new state.
void Animator::Enter(int state) {
  state_ = state;
  time_ = 0.0;
  firstTick_ = true;
  bound_[static_cast<size_t>(state)].Invalidate();
}

// Tells whether a transition may be taken now: its exit time must be reached and all its
// conditions must hold. It clears no trigger, so a transition that fails on another condition does
// not use one up.
bool Animator::Holds(const AnimatorController::Transition& t) const {
  if (t.from == AnimatorController::kAnyState && t.to == state_ && !t.canTransitionToSelf)
    return false;
  if (t.exitTime) {
    const auto& clip = built_->states[static_cast<size_t>(state_)].clip;
    // Counts passes through the clip from unwrapped time: with a 2 second clip, an exit time of
    // 1.5 is reached at 3 seconds. A state without a clip counts as one pass done, so an exit time
    // of 1 holds at once and 1.5 never does.
    const double passes = clip && clip->length > 0.0f ? time_ / clip->length : 1.0;
    if (passes < *t.exitTime)
      return false;
  }
  for (const auto& c : t.conditions) {
    const int v = values_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::Trigger:
        ok = v != 0;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
    }
    if (!ok)
      return false;
  }
  return true;
}

void Animator::AnimationTick(float scaled, float unscaled) {
  if (!Ready())
    return;
  const double frame = (unscaledTime ? unscaled : scaled) * static_cast<double>(speed);
  double from = time_;
  bool atStart = firstTick_;
  // The first tick in a state does not advance, so the clip is shown from time 0 whatever the
  // frame's length.
  if (!firstTick_)
    time_ += frame * built_->states[static_cast<size_t>(state_)].speed;
  firstTick_ = false;

  // One transition a frame: any-state ones first, then the present state's, in file order.
  const AnimatorController::Transition* taken = nullptr;
  for (const int pass : {AnimatorController::kAnyState, state_}) {
    for (const auto& t : built_->transitions) {
      if (t.from == pass && Holds(t)) {
        taken = &t;
        break;
      }
    }
    if (taken != nullptr)
      break;
  }
  if (taken != nullptr) {
    // Only the triggers this transition tested are used up; others stay set for later frames.
    for (const auto& c : taken->conditions) {
      if (c.mode == ConditionMode::Trigger)
        values_[static_cast<size_t>(c.parameter)] = 0;
    }
    // The old state's events up to the switch still fire.
    FireStateEvents(state_, from, time_, atStart);
    // Time past the switch is not carried over: leaving at 1.03 seconds still starts the new state
    // at 0. This tick samples that start, so firstTick_ is cleared to let the next one advance.
    Enter(taken->to);
    from = 0.0;
    atStart = true;
    firstTick_ = false;
  }

  const auto& state = built_->states[static_cast<size_t>(state_)];
  if (state.clip) {
    const WrapMode mode = state.loop ? WrapMode::Loop : WrapMode::Once;
    bound_[static_cast<size_t>(state_)].Sample(
        gameObject(), WrapClipTime(static_cast<float>(time_), state.clip->length, mode));
  }
  FireStateEvents(state_, from, time_, atStart);
}

void Animator::FireStateEvents(int state, double from, double to, bool atStart) {
  // Copied: a receiver may switch states or controllers.
  const std::shared_ptr<const AnimationClip> clip = built_->states[static_cast<size_t>(state)].clip;
  if (!clip)
    return;
  if (built_->states[static_cast<size_t>(state)].loop) {
    FireClipEvents(*clip, gameObject(), from, to, WrapMode::Loop, atStart);
  } else {
    // A state that does not loop holds its last frame: its events fire on the first pass only.
    const double end = clip->length;
    // With a 1 second clip, a frame from 0.98 to 1.03 covers 0.98 to 1.0, and later frames cover
    // only 1.0 to 1.0.
    FireClipEvents(*clip, gameObject(), std::min(from, end), std::min(to, end), WrapMode::Once,
                   atStart);
  }
}

void Animator::OnEnable() {
  Animations::AddPlayer(*this, *this);
}

void Animator::OnDisable() {
  Animations::RemovePlayer(*this);
  // Still active in the hierarchy means only the component was switched off. Deactivating a parent
  // counts as deactivating the object.
  if (!keepStateOnDisable && !gameObject().activeInHierarchy())
    Rebind();
}

}  // namespace Platform
