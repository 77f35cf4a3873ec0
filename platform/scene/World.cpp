/*
 * Owns the scene's objects and drives their components through waking, enabling, starting, frame
 * calls and destruction. Activity changes flow down the tree through Activate, which wakes and
 * enables components; enabling queues them for RunStarts and registers those that use the frame
 * loop. Callbacks may add, disable or destroy things, so much of the code works on swapped or
 * copied lists, or nulls entries, and checks state again after a call. RequestDestroy marks and
 * queues its target, and RunEndOfFrame carries it out. Routines are resumed by RunRoutines, or by
 * RunEndOfFrame when they wait for the end of the frame.
 */
#include "platform/scene/World.h"

#include "platform/object/ScratchList.h"
#include "platform/object/SmallSort.h"
#include "platform/scene/Guarded.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {

World* g_current = nullptr;

bool Before(const Component* a, const Component* b) {
  const int oa = a->ExecutionOrder();
  const int ob = b->ExecutionOrder();
  if (oa != ob)
    return oa < ob;
  return a->InstanceId() < b->InstanceId();
}

bool WaitSatisfied(const WaitState& wait) {
  switch (wait.kind) {
    case WaitState::Kind::None:
      return true;
    case WaitState::Kind::Frame:
      // Strictly greater, so a wait that holds frame 10 is met from frame 11 on and not again
      // within the same frame.
      return Time::frameCount() > wait.frame;
    case WaitState::Kind::GameTime:
      return Time::time() >= wait.until;
    case WaitState::Kind::RealTime:
      return Time::realtimeSinceStartup() >= wait.until;
    case WaitState::Kind::Predicate:
      return !wait.predicate || wait.predicate();
    case WaitState::Kind::EndOfFrame:
      return false;  // resumed by the end-of-frame step only
  }
  return true;
}

// Parents come before their descendants; DestroyObjectTree relies on this when it walks the list
// backwards to free children first.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.transform().children())
    CollectSubtree(child->gameObject(), out);
}

}  // namespace

World::World() {
  g_current = this;
}

World::~World() {
  routines_.clear();
  for (GameObject* root : RootObjects())
    DestroyObjectTree(*root);
  routines_.clear();
  objects_.clear();
  if (g_current == this)
    g_current = nullptr;
}

World* World::Current() {
  return g_current;
}

GameObject& World::CreateObject(std::string name, Transform* parent, bool ui) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject& object = *owned;
  object.worldIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  std::unique_ptr<Transform> transform =
      ui ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
  object.transform_ = transform.get();
  transform->gameObject_ = &object;
  transform->awakened_ = true;
  object.components_.push_back(std::move(transform));
  // SetParent reports to the current world itself, which ends in Activate; a root makes no such
  // call and has to be activated here.
  if (parent != nullptr) {
    object.transform_->SetParent(parent, false);
  } else {
    OnActiveChanged(object);
  }
  return object;
}

GameObject* World::Find(const std::string& name) const {
  for (const auto& o : objects_) {
    if (o->activeInHierarchy_ && !o->destroyRequested_ && o->name_ == name)
      return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> all;
  all.reserve(objects_.size());
  for (const auto& o : objects_) {
    if (!o->destroyRequested_)
      all.push_back(o.get());
  }
  return all;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (o->transform_->parent() == nullptr)
      roots.push_back(o.get());
  }
  return roots;
}

// ---- activation ----------------------------------------------------------------------------

void World::BeginActivationBatch() {
  ++batchDepth_;
}

void World::EndActivationBatch() {
  // An unmatched call is ignored, and an inner close leaves the waking to the outermost one. The
  // depth is 0 by the time callbacks run, so what they create is no longer deferred.
  if (batchDepth_ == 0 || --batchDepth_ > 0)
    return;
  // Awake or OnEnable of one object may destroy another in the list, so each is held by a Ref and
  // checked when its turn comes.
  std::vector<Ref<GameObject>> touched;
  touched.reserve(batchRoots_.size());
  for (GameObject* o : batchRoots_)
    touched.emplace_back(o);
  batchRoots_.clear();
  for (const Ref<GameObject>& ref : touched) {
    GameObject* o = ref.get();
    if (o == nullptr || !o->activeInHierarchy_ || o->destroyRequested_)
      continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      WakeComponent(c);
      if (c.enabled_ && o->activeInHierarchy_)
        EnableComponent(c);
    }
  }
}

void World::OnComponentAttached(Component& c) {
  ++structureVersion_;
  GameObject& o = c.gameObject();
  o.ComponentsChanged();
  if (batchDepth_ > 0) {
    batchRoots_.push_back(&o);
    return;
  }
  if (!o.activeInHierarchy_)
    return;
  WakeComponent(c);
  // Awake may have disabled the component, switched the object off or asked for destruction, so
  // all three are checked after it.
  if (c.enabled_ && o.activeInHierarchy_ && !c.destroyRequested_)
    EnableComponent(c);
}

void World::OnActiveChanged(GameObject& o) {
  ++structureVersion_;
  Transform* parent = o.transform_->parent();
  const bool parentActive = parent == nullptr || parent->gameObject().activeInHierarchy_;
  Activate(o, parentActive);
}

void World::OnParentChanged(GameObject& o) {
  OnActiveChanged(o);
}

void World::Activate(GameObject& o, bool parentActive) {
  const bool now = o.activeSelf_ && parentActive;
  // Besides their own switch, children depend on this value alone, so an unchanged one ends the
  // descent. With activeSelf_ true under an inactive parent, now is false.
  if (now == o.activeInHierarchy_)
    return;
  o.activeInHierarchy_ = now;
  o.ComponentsChanged();
  if (batchDepth_ > 0) {
    batchRoots_.push_back(&o);
  } else if (now) {
    // Size and activity are read anew each round: a callback may add a component, or switch the
    // object off, and then the remaining components must not be enabled.
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
      Component& c = *o.components_[i];
      WakeComponent(c);
      if (c.enabled_ && o.activeInHierarchy_ && !c.destroyRequested_)
        EnableComponent(c);
    }
  } else {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      DisableComponent(c);
      StopRoutinesOf(c);
    }
  }
  ScratchList<Transform*> children;  // a callback may change the children
  *children = o.transform_->children();
  for (Transform* child : *children)
    Activate(child->gameObject(), o.activeInHierarchy_);
}

void World::OnEnabledChanged(Component& c) {
  ++structureVersion_;
  c.gameObject().ComponentsChanged();
  // A component not yet woken, or on an inactive object, gets its OnEnable later, when the object
  // is activated.
  if (batchDepth_ > 0 || !c.awakened_ || !c.gameObject().activeInHierarchy_)
    return;
  if (c.enabled_) {
    EnableComponent(c);
  } else {
    DisableComponent(c);
  }
}

void World::WakeComponent(Component& c) {
  if (c.awakened_)
    return;
  c.awakened_ = true;
  Guarded(c, "Awake", [&] { c.Awake(); });
}

void World::EnableComponent(Component& c) {
  if (c.enableCalled_)
    return;
  c.enableCalled_ = true;
  // Registration outlives disabling: DisableComponent leaves it in place, and ForEachBehaviour
  // skips the component while it is off.
  if (!c.registered_ && c.ReceivesFrameCalls() && c.UsesFrameLoop())
    Register(c);
  // Switching off and on before the first start queues the component twice; RunStarts drops the
  // duplicate.
  if (!c.started_)
    startQueue_.emplace_back(&c);
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::DisableComponent(Component& c) {
  if (!c.enableCalled_)
    return;
  c.enableCalled_ = false;
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

// ---- per-frame lists -----------------------------------------------------------------------

void World::Register(Component& c) {
  c.registered_ = true;
  // Not put into behaviours_ directly, since inserting during a pass would shift the entries under
  // the running index; it joins when the next pass begins.
  pendingBehaviours_.push_back(&c);
}

void World::Unregister(Component& c) {
  if (!c.registered_)
    return;
  c.registered_ = false;
  for (auto* list : {&behaviours_, &pendingBehaviours_}) {
    auto it = std::find(list->begin(), list->end(), &c);
    // Nulled instead of erased, so a running pass keeps its index; Compact closes the gaps
    // afterwards.
    if (it != list->end())
      *it = nullptr;
  }
  needsCompact_ = true;
}

void World::MergePending() {
  if (pendingBehaviours_.empty())
    return;
  // A component unregistered before its first merge left a null here, which Before would
  // dereference.
  std::erase(pendingBehaviours_, nullptr);
  for (Component* c : pendingBehaviours_) {
    auto at = std::upper_bound(behaviours_.begin(), behaviours_.end(), c,
                               [](const Component* a, const Component* b) {
                                 if (b == nullptr)
                                   return true;
                                 return Before(a, b);
                               });
    behaviours_.insert(at, c);
  }
  pendingBehaviours_.clear();
}

void World::Compact() {
  if (!needsCompact_ || iterating_)
    return;
  std::erase(behaviours_, nullptr);
  needsCompact_ = false;
}

template <class Fn>
void World::ForEachBehaviour(Fn&& fn) {
  MergePending();
  Compact();
  iterating_ = true;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    // Requiring started_ keeps Update and the other frame calls from coming before Start.
    if (c != nullptr && c->started_ && c->isActiveAndEnabled())
      fn(*c);
  }
  iterating_ = false;
  Compact();
}

void World::RunStarts() {
  // Start may create or enable more components; the loop goes on until the queue is empty, so they
  // start in this same call.
  while (!startQueue_.empty()) {
    // Kept lists: objects are made during play, and starting them should not allocate.
    ScratchList<Ref<Component>> batch;
    batch->swap(startQueue_);
    ScratchList<Component*> ready;
    for (const Ref<Component>& ref : *batch) {
      Component* c = ref.get();
      if (c != nullptr && !c->started_ &&
          std::find(ready->begin(), ready->end(), c) == ready->end()) {
        ready->push_back(c);
      }
    }
    SmallStableSort(ready->begin(), ready->end(), Before);
    ScratchList<Ref<Component>> refs;
    refs->assign(ready->begin(), ready->end());
    for (const Ref<Component>& ref : *refs) {
      Component* c = ref.get();
      if (c == nullptr || c->started_ || !c->isActiveAndEnabled())
        continue;
      c->started_ = true;
      Guarded(*c, "Start", [&] { c->Start(); });
    }
  }
}

void World::RunFixedUpdate() {
  ForEachBehaviour([](Component& c) { Guarded(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
}

void World::RunUpdate() {
  ForEachBehaviour([](Component& c) { Guarded(c, "Update", [&] { c.Update(); }); });
}

void World::RunLateUpdate() {
  ForEachBehaviour([](Component& c) { Guarded(c, "LateUpdate", [&] { c.LateUpdate(); }); });
}

void World::SendApplicationPause(bool paused) {
  ForEachBehaviour([paused](Component& c) {
    Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
  });
}

void World::SendApplicationQuit() {
  ForEachBehaviour(
      [](Component& c) { Guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Task<> task, Component* owner) {
  if (!task.valid())
    return {};
  if (owner != nullptr && !owner->gameObject().activeInHierarchy()) {
    Log::Warning("Routine not started: " + owner->TypeName() + " on \"" +
                 owner->gameObject().name() + "\" is inactive");
    return {};
  }
  auto slot = std::make_shared<RoutineSlot>();
  slot->task = std::move(task);
  slot->task.handle().promise().slot = slot.get();
  slot->leaf = slot->task.handle();
  if (owner != nullptr) {
    slot->owner = owner->lifeline();
    slot->hasOwner = true;
  }
  // Listed before the first step, so code in that step that stops the owner's routines also finds
  // this one.
  routines_.push_back(slot);
  ResumeSlot(*slot);
  return RoutineHandle(slot);
}

void World::ResumeSlot(RoutineSlot& slot) {
  // The old wait is dropped before resuming; if the step sets no new one, the routine is due again
  // at the next RunRoutines.
  slot.wait = {};
  // While this is set, RunRoutines neither resumes the slot again nor erases it, which could free
  // a coroutine frame still in execution.
  slot.running = true;
  slot.leaf.resume();
  slot.running = false;
  if (slot.done) {
    if (auto& error = slot.task.handle().promise().exception) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Log::Exception(std::string("Unhandled exception in a routine: ") + e.what());
      } catch (...) {
        Log::Exception("Unhandled exception in a routine");
      }
      error = nullptr;
    }
  }
}

bool World::SlotOwnerAlive(const RoutineSlot& slot) const {
  if (!slot.hasOwner)
    return true;
  if (!slot.owner || slot.owner->target == nullptr)
    return false;
  const auto* owner = static_cast<const Component*>(slot.owner->target);
  return !owner->destroyed() && !owner->gameObject().destroyRequested();
}

void World::RunRoutines() {
  // Fixed up front: a routine started during this pass has already run its first step in
  // StartRoutine and must not get a second one here.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy of the pointer, as a push_back from the resumed routine may move the vector's
    // storage.
    std::shared_ptr<RoutineSlot> slot = routines_[i];
    if (slot->done || slot->cancelled || slot->running)
      continue;
    if (!SlotOwnerAlive(*slot)) {
      slot->cancelled = true;
      continue;
    }
    if (WaitSatisfied(slot->wait))
      ResumeSlot(*slot);
  }
  std::erase_if(routines_, [](const std::shared_ptr<RoutineSlot>& s) {
    return (s->done || s->cancelled) && !s->running;
  });
}

void World::StopRoutine(const RoutineHandle& handle) {
  if (auto slot = handle.slot())
    slot->cancelled = true;
}

void World::StopRoutinesOf(const Component& owner) {
  for (const auto& slot : routines_) {
    // Only flagged, since this may be called from inside the loop in RunRoutines; the erase at the
    // end of that function removes the slot.
    if (slot->hasOwner && slot->owner == owner.lifeline())
      slot->cancelled = true;
  }
}

// ---- destruction ---------------------------------------------------------------------------

void World::RequestDestroy(Object& target, float delay) {
  if (delay > 0.0f) {
    // On the double clock the frame loop keeps, not the float one scripts read: a deadline of
    // whole seconds then falls on the frame that reaches it, not the one after.
    delayed_.push_back({Ref<Object>(&target), Time::state().time + delay});
    return;
  }
  if (auto* o = dynamic_cast<GameObject*>(&target)) {
    if (o->destroyRequested_)
      return;
    // The whole subtree stops taking part in the frame now; it goes at the end of the frame.
    std::vector<GameObject*> tree;
    CollectSubtree(*o, tree);
    for (GameObject* member : tree)
      member->destroyRequested_ = true;
  } else if (auto* c = dynamic_cast<Component*>(&target)) {
    if (c->destroyRequested_)
      return;
    if (dynamic_cast<Transform*>(c) != nullptr) {
      Log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
      return;
    }
    c->destroyRequested_ = true;
  }
  destroyQueue_.emplace_back(&target);
}

void World::RunEndOfFrame(double now) {
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<RoutineSlot> slot = routines_[i];
    if (slot->done || slot->cancelled || slot->running)
      continue;
    if (slot->wait.kind != WaitState::Kind::EndOfFrame)
      continue;
    if (!SlotOwnerAlive(*slot)) {
      slot->cancelled = true;
      continue;
    }
    ResumeSlot(*slot);
  }
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    // The small slack absorbs rounding in the double sum: a request at 3.5 with delay 2 is due at
    // 5.5 and still counts if now falls a hair short. Expired entries are queued before the loop
    // below, so they go this frame.
    if (it->at <= now + 1e-9 || it->target == nullptr) {
      if (Object* t = it->target.get()) {
        it = delayed_.erase(it);
        RequestDestroy(*t, 0.0f);
        continue;
      }
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  // OnDestroy may request more destruction, so the queue is swapped out and drained until none is
  // left. A Ref turns null if an earlier entry took its target along.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> queue;
    queue.swap(destroyQueue_);
    for (const Ref<Object>& ref : queue) {
      if (Object* t = ref.get())
        DestroyNow(*t);
    }
  }
}

void World::DestroyNow(Object& target) {
  if (auto* o = dynamic_cast<GameObject*>(&target)) {
    DestroyObjectTree(*o);
  } else if (auto* c = dynamic_cast<Component*>(&target)) {
    DestroyComponent(*c);
  }
}

void World::DestroyComponent(Component& c) {
  if (dynamic_cast<Transform*>(&c) != nullptr)
    return;
  ++structureVersion_;
  c.gameObject().ComponentsChanged();
  c.destroyRequested_ = true;
  DisableComponent(c);
  if (c.awakened_)
    Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  StopRoutinesOf(c);
  Unregister(c);
  // Looked up after the callbacks, which may have changed the list. The erase frees c, so
  // Unregister has to come first: the frame lists hold raw pointers.
  auto& list = c.gameObject().components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end())
    list.erase(it);
}

void World::DestroyObjectTree(GameObject& root) {
  ++structureVersion_;
  ScratchList<GameObject*> list;
  std::vector<GameObject*>& tree = *list;
  CollectSubtree(root, tree);
  // The tree is marked, then disabled, then given OnDestroy in separate passes, so these callbacks
  // run before this function frees any object of the tree.
  for (GameObject* o : tree) {
    o->destroyRequested_ = true;
    for (auto& c : o->components_)
      c->destroyRequested_ = true;
  }
  for (GameObject* o : tree) {
    for (size_t i = 0; i < o->components_.size(); ++i)
      DisableComponent(*o->components_[i]);
  }
  for (GameObject* o : tree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awakened_ && c.ReceivesFrameCalls())
        Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
      StopRoutinesOf(c);
      Unregister(c);
    }
  }
  // Callbacks may have created children under the dying tree; they go with it.
  tree.clear();
  CollectSubtree(root, tree);
  // Otherwise the surviving parent would keep a pointer to the freed root among its children.
  root.transform_->DetachFromParent();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* o = *it;
    for (auto& c : o->components_)
      Unregister(*c);
    const size_t index = o->worldIndex_;
    if (index >= objects_.size() || objects_[index].get() != o)
      continue;
    // The last object moves into the freed place. With A, B, C, D and B dying, D goes to index 1
    // and its worldIndex_ follows; without that D would not be found at its own removal. B is
    // freed at the end of this round, when objects_ is consistent again.
    std::unique_ptr<GameObject> dying = std::move(objects_[index]);
    if (index + 1 != objects_.size()) {
      objects_[index] = std::move(objects_.back());
      objects_[index]->worldIndex_ = index;
    }
    objects_.pop_back();
  }
}

void World::MarkPersistent(GameObject& object) {
  // UnloadScene looks at roots only, so the flag goes on the root, and the whole tree survives
  // with it.
  object.transform().root().gameObject().persistent_ = true;
}

void World::UnloadScene() {
  for (GameObject* root : RootObjects()) {
    if (!root->persistent_)
      DestroyObjectTree(*root);
  }
}

}  // namespace Platform
