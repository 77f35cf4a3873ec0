// The base of everything attached to a scene object, with the engine's lifecycle: awake,
// enable, start (before the first update), update, late update, fixed update, disable, destroy,
// application pause and quit. Routines started here belong to the component and die with it.
#pragma once

#include <string>

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"

namespace Platform {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyRequested_; }

  /// The class's place in every per-frame list; smaller runs first (ties: creation order).
  virtual int ExecutionOrder() const { return 0; }
  /// The registered class name, for logs and lookups.
  virtual std::string TypeName() const;

  /// Runs the routine now until its first wait; it then belongs to this component.
  RoutineHandle StartCoroutine(Task<> routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

 protected:
  Component() = default;

  friend class GameObject;
  friend class World;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 public:
  // Delivered by the physics step (never by the world) to every enabled component of both
  // objects of a new contact pair.
  virtual void OnTriggerEnter(class Collider& /*other*/) {}
  virtual void OnCollisionEnter(const struct Collision& /*collision*/) {}

 private:
  /// False for components the per-frame lists never need (the Transform).
  virtual bool ReceivesFrameCalls() const { return true; }
  /// False for final component types with no update of any kind and no application messages
  /// (colliders, mesh renderers): a level holds hundreds, and the per-frame lists skip them.
  virtual bool UsesFrameLoop() const { return true; }

  GameObject* gameObject_ = nullptr;
  uint64_t sequence_ = 0;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
  bool destroyRequested_ = false;
  bool registered_ = false;
};

}  // namespace Platform
