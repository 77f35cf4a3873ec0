// Curve motions: widgets that move, turn or scale a target by three easing curves (one per axis)
// from the pose it had when played. The "Always" members act every frame, the "OnView" members
// only when a camera is about to draw the object; UiAutoMove moves a UI element's anchored
// position. Each kind has its own broadcast registry.
#pragma once

#include <algorithm>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "framework/motion/Broadcastable.h"
#include "framework/motion/Pose.h"
#include "framework/motion/SceneEvent.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/object/Ref.h"
#include "platform/render/RenderScene.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"

namespace Corvix {

/// The shared pattern: play captures the target's pose, each action adds the curves' values at
/// the time since play, and clamped curves stop (and restore the pose) once past their end.
template <class T>
class AutoMotionBase : public BroadcastableBase<T>, public ISceneCallable {
 public:
  bool autoStart = true;
  /// What moves; its own object when none is set.
  Platform::Ref<Platform::Transform> target;
  Platform::AnimationCurve rangeX;
  Platform::AnimationCurve rangeY;
  Platform::AnimationCurve rangeZ;
  /// Seconds since play started.
  float timer = 0.0f;
  /// The largest last-key time of the three curves.
  float curvesMaxTimeLenght = 0.0f;
  /// All three curves hold their end value after it.
  bool curvesAreClamped = false;

  template <class V>
  void Visit(V& v) {
    KEL_FIELDS_ALL(autoStart, target, rangeX, rangeY, rangeZ)
  }

  void Play(bool reset) override {
    if (!IsReferenceAvailable())
      return;
    SetIsPlaying(true);
    BeforAction();
    this->setEnabled(true);
    if (reset)
      timer = 0.0f;
  }
  void Stop() override {
    if (!playing_)
      return;
    SetIsPlaying(false);
    this->setEnabled(false);
    if (IsReferenceAvailable())
      AfterAction();
  }
  virtual bool IsPlaying() const { return playing_; }
  virtual void SetIsPlaying(bool playing) { playing_ = playing; }
  virtual void Reset() { timer = 0.0f; }
  bool IsReferenceAvailable() const { return target != nullptr; }

  bool OnSceneCall(const std::string& call, float argument) override {
    if (call == "Play")
      Play(argument != 0.0f);
    else if (call == "Stop")
      Stop();
    else
      return false;
    return true;
  }

 protected:
  void Awake() override {
    if (target == nullptr)
      target = &this->transform();
  }
  void Start() override {
    curvesMaxTimeLenght = std::max({rangeX.endTime(), rangeY.endTime(), rangeZ.endTime()});
    curvesAreClamped = Clamped(rangeX) && Clamped(rangeY) && Clamped(rangeZ);
    this->Register();
    if (autoStart)
      Play(false);
    else if (!playing_)
      this->setEnabled(false);
  }
  /// Captures what the action changes.
  virtual void BeforAction() = 0;
  /// One step: advance the timer and apply the curves.
  virtual void Action() {
    timer += Platform::Time::deltaTime();
    Apply(glm::vec3(rangeX.Evaluate(timer), rangeY.Evaluate(timer), rangeZ.Evaluate(timer)));
    if (curvesAreClamped && timer > curvesMaxTimeLenght)
      Stop();
  }
  /// Rewinds and puts back what BeforAction captured.
  virtual void AfterAction() { timer = 0.0f; }
  /// Places the target for the curves' values now.
  virtual void Apply(const glm::vec3& value) = 0;

  static bool Clamped(const Platform::AnimationCurve& c) {
    return c.postWrapMode == Platform::WrapMode::Once ||
           c.postWrapMode == Platform::WrapMode::ClampForever;
  }

 private:
  bool playing_ = false;
};

/// Acts every frame.
template <class Base>
class EveryFrame : public Base {
 protected:
  void Update() override {
    if (this->IsReferenceAvailable())
      this->Action();
  }
};

/// Acts once for each camera about to draw the object, so it moves only while seen.
template <class Base>
class WhileSeen : public Base, public Platform::IViewWatcher {
 public:
  void OnWillRenderObject(Platform::Camera&) override {
    if (this->IsReferenceAvailable())
      this->Action();
  }

 protected:
  void OnEnable() override {
    Base::OnEnable();
    ++Platform::RenderScene::Get().viewWatchers;
  }
  void OnDisable() override {
    --Platform::RenderScene::Get().viewWatchers;
    Base::OnDisable();
  }
};

// ---- moving ----------------------------------------------------------------------------------

class AutoMoveBase : public AutoMotionBase<AutoMoveBase> {
 public:
  Space space = Space::Self;
  KEL_FIELDS_DERIVED(AutoMotionBase<AutoMoveBase>, space)

  AutoMoveBase() { rangeX = rangeY = rangeZ = Platform::AnimationCurve::Constant(0.0f, 1.0f, 0); }

 protected:
  void BeforAction() override { start_ = Pose::Position(*target, space); }
  void AfterAction() override {
    AutoMotionBase::AfterAction();
    Pose::SetPosition(*target, space, start_);
  }
  void Apply(const glm::vec3& value) override { Pose::SetPosition(*target, space, start_ + value); }

 private:
  glm::vec3 start_{0.0f};
};

class AutoMoveAlways final : public EveryFrame<AutoMoveBase> {};
class AutoMoveOnView final : public WhileSeen<AutoMoveBase> {};

// ---- turning ---------------------------------------------------------------------------------

class AutoRotateBase : public AutoMotionBase<AutoRotateBase> {
 public:
  Space space = Space::Self;
  /// Turn by the curves' values in degrees per second instead of setting the angles.
  bool additive = false;
  KEL_FIELDS_DERIVED(AutoMotionBase<AutoRotateBase>, space, additive)

  AutoRotateBase() {
    rangeX = rangeY = rangeZ = Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 360.0f);
  }

 protected:
  void BeforAction() override {
    if (!additive)
      start_ = Pose::Rotation(*target, space);
  }
  void AfterAction() override {
    AutoMotionBase::AfterAction();
    if (!additive)
      Pose::SetRotation(*target, space, start_);
  }
  void Apply(const glm::vec3& value) override {
    if (!additive) {
      Pose::SetRotation(*target, space, Pose::Euler(value));
      return;
    }
    const glm::quat step = Pose::Euler(value * Platform::Time::deltaTime());
    if (space == Space::Self)
      target->localRotation = target->localRotation * step;
    else
      target->setRotation(step * target->rotation());
  }

 private:
  glm::quat start_{1.0f, 0.0f, 0.0f, 0.0f};
};

class AutoRotateAlways final : public EveryFrame<AutoRotateBase> {};
class AutoRotateOnView final : public WhileSeen<AutoRotateBase> {};

// ---- scaling ---------------------------------------------------------------------------------

class AutoScaleBase : public AutoMotionBase<AutoScaleBase> {
 public:
  AutoScaleBase() { rangeX = rangeY = rangeZ = Platform::AnimationCurve::Constant(0.0f, 1.0f, 0); }

 protected:
  void BeforAction() override { start_ = target->localScale; }
  void AfterAction() override {
    AutoMotionBase::AfterAction();
    target->localScale = start_;
  }
  void Apply(const glm::vec3& value) override { target->localScale = start_ + value; }

 private:
  glm::vec3 start_{1.0f};
};

class AutoScaleAlways final : public EveryFrame<AutoScaleBase> {};
class AutoScaleOnView final : public WhileSeen<AutoScaleBase> {};

// ---- UI --------------------------------------------------------------------------------------

/// Moves a UI element's anchored position by the x and y curves, every frame; it keeps going past
/// the curves' end until stopped.
class UiAutoMove final : public AutoMotionBase<UiAutoMove> {
 public:
  UiAutoMove() { rangeX = rangeY = rangeZ = Platform::AnimationCurve::Constant(0.0f, 1.0f, 0); }

 protected:
  void Update() override {
    if (IsReferenceAvailable())
      Action();
  }
  void Action() override {
    timer += Platform::Time::deltaTime();
    Apply(glm::vec3(rangeX.Evaluate(timer), rangeY.Evaluate(timer), 0.0f));
  }
  void BeforAction() override {
    if (auto* rect = Rect())
      start_ = rect->anchoredPosition();
  }
  void AfterAction() override {
    AutoMotionBase::AfterAction();
    if (auto* rect = Rect())
      rect->setAnchoredPosition(start_);
  }
  void Apply(const glm::vec3& value) override {
    if (auto* rect = Rect())
      rect->setAnchoredPosition(start_ + glm::vec2(value));
  }

 private:
  Platform::RectTransform* Rect() const {
    return dynamic_cast<Platform::RectTransform*>(target.get());
  }
  glm::vec2 start_{0.0f};
};

/// The broadcasters: the move one also reaches UI moves.
class AutoMoveBroadcaster final : public Broadcaster<AutoMoveBase, UiAutoMove> {};
class AutoRotateBroadcaster final : public Broadcaster<AutoRotateBase> {};
class AutoScaleBroadcaster final : public Broadcaster<AutoScaleBase> {};

}  // namespace Corvix
