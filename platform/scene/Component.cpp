/*
 * Passes a component's enabled changes and routine calls to the current world and works out its
 * live state and type name. With no world, flags still change but nobody is told, and a routine is
 * destroyed without running.
 */
#include "platform/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace Platform {

Transform& Component::transform() const {
  return gameObject_->transform();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  // Stored before the world is told, so isActiveAndEnabled already gives the new answer during
  // that call.
  enabled_ = enabled;
  if (gameObject_ == nullptr)
    return;  // not attached yet (a prefab setting its flags)
  if (World* world = World::Current())
    world->OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  // The null test must come before the two calls through gameObject_, as an unattached component
  // has none.
  return enabled_ && !destroyRequested_ && gameObject_ != nullptr &&
         gameObject_->activeInHierarchy() && !gameObject_->destroyRequested();
}

std::string Component::TypeName() const {
  if (std::string registered = ComponentRegistry::NameOf(*this); !registered.empty()) {
    return registered;
  }
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on failure
  // the mangled name is returned.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(*this).name());
}

RoutineHandle Component::StartCoroutine(Task<> routine) {
  World* world = World::Current();
  return world ? world->StartRoutine(std::move(routine), this) : RoutineHandle{};
}

void Component::StopCoroutine(const RoutineHandle& handle) {
  if (World* world = World::Current())
    world->StopRoutine(handle);
}

void Component::StopAllCoroutines() {
  if (World* world = World::Current())
    world->StopRoutinesOf(*this);
}

}  // namespace Platform
