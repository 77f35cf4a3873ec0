// The running scene: owns every object, keeps the per-frame lists in execution order, runs the
// lifecycle and the routine scheduler, and carries out deferred destruction at the end of the
// frame. One world is current at a time (the engine's).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/routines/Task.h"
#include "platform/scene/GameObject.h"

namespace Platform {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of the running engine; nullptr when there is none.
  static World* Current();

  /// A new object; with `ui` its transform is a RectTransform.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr, bool ui = false);
  GameObject* Find(const std::string& name) const;
  /// Every object that is not being destroyed (roots and children), in no set order.
  std::vector<GameObject*> AllObjects() const;
  std::vector<GameObject*> RootObjects() const;
  size_t objectCount() const { return objects_.size(); }

  void RequestDestroy(Object& target, float delay);
  void DestroyNow(Object& target);
  void MarkPersistent(GameObject& object);
  /// Destroys every object that does not survive scene changes (at once).
  void UnloadScene();

  /// While a batch is open, new objects and components wait to be woken; closing the outermost
  /// batch wakes whatever is active (prefabs set their fields first, as the editor would).
  void BeginActivationBatch();
  void EndActivationBatch();

  // Frame steps, in the loop's order.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunRoutines();
  void RunLateUpdate();
  void RunEndOfFrame(double now);
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  /// Starts a routine now; with an owner it dies with the owner or its object's deactivation.
  RoutineHandle StartRoutine(Task<> task, Component* owner);
  void StopRoutine(const RoutineHandle& handle);
  void StopRoutinesOf(const Component& owner);
  size_t routineCount() const { return routines_.size(); }

  /// Changes whenever an object or component is added or removed, an object is moved in the
  /// hierarchy or switched on or off, or a component is enabled or disabled: what was looked up
  /// in the hierarchy before may be stale.
  uint64_t structureVersion() const { return structureVersion_; }

  // Used by GameObject and Component.
  void OnComponentAttached(Component& component);
  void OnActiveChanged(GameObject& object);
  void OnEnabledChanged(Component& component);
  void OnParentChanged(GameObject& object);
  void Unregister(Component& component);

 private:
  void Activate(GameObject& object, bool wasActive);
  void WakeComponent(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void Register(Component& c);
  void MergePending();
  void Compact();
  void DestroyObjectTree(GameObject& object);
  void DestroyComponent(Component& c);
  void ResumeSlot(RoutineSlot& slot);
  bool SlotOwnerAlive(const RoutineSlot& slot) const;
  template <class Fn>
  void ForEachBehaviour(Fn&& fn);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;
  std::vector<Component*> pendingBehaviours_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<std::shared_ptr<RoutineSlot>> routines_;
  struct Delayed {
    Ref<Object> target;
    double at;
  };
  std::vector<Delayed> delayed_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<GameObject*> batchRoots_;
  int batchDepth_ = 0;
  bool iterating_ = false;
  bool needsCompact_ = false;
  uint64_t nextSequence_ = 1;
  uint64_t structureVersion_ = 1;
};

}  // namespace Platform
