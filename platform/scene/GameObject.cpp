/*
 * Creates scene objects through the current world and tells it about activation, new components
 * and destruction. Create and CreateUI need a world to exist; the other calls that use one do
 * nothing, or give nullptr, without it.
 */
#include "platform/scene/GameObject.h"

#include "platform/log/Log.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/World.h"

namespace Platform {

namespace {
/// Component versions come from one counter, so an object's new version is never an old one.
uint64_t g_componentsVersion = 0;
}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {
  ComponentsChanged();
}

void GameObject::ComponentsChanged() {
  // Incremented before use, so the first version is 1. If two objects take 1 and 2, a later change
  // to the first gives it 3.
  componentsVersion_ = ++g_componentsVersion;
}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
  return World::Current()->CreateObject(std::move(name), parent);
}

GameObject& GameObject::CreateUI(std::string name, Transform* parent) {
  return World::Current()->CreateObject(std::move(name), parent, true);
}

RectTransform* GameObject::rectTransform() const {
  return dynamic_cast<RectTransform*>(transform_);
}

GameObject* GameObject::Find(const std::string& name) {
  World* world = World::Current();
  return world ? world->Find(name) : nullptr;
}

void GameObject::SetActive(bool active) {
  // Compares the object's own flag, so a child under an inactive parent can still be switched.
  if (activeSelf_ == active)
    return;
  activeSelf_ = active;
  if (World* world = World::Current())
    world->OnActiveChanged(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  // Taken before the move empties the pointer; the component stays at its heap address even when
  // the vector grows.
  Component& c = *component;
  // The back pointer and the list entry are set before the world hears of the component, so code
  // run from there can use gameObject() and find it by GetComponent.
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (World* world = World::Current())
    world->OnComponentAttached(c);
  return c;
}

void Destroy(Object* target, float delay) {
  World* world = World::Current();
  if (target == nullptr || world == nullptr)
    return;
  world->RequestDestroy(*target, delay);
}

void DestroyImmediate(Object* target) {
  World* world = World::Current();
  if (target == nullptr || world == nullptr)
    return;
  world->DestroyNow(*target);
}

void DontDestroyOnLoad(GameObject& object) {
  if (World* world = World::Current())
    world->MarkPersistent(object);
}

}  // namespace Platform
