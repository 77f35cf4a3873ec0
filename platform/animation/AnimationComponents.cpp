/*
 * Ties each player component type to a literal string key, so renaming a class leaves its key
 * unchanged.
 */
#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/prefab/ComponentRegistry.h"

namespace Platform {

void RegisterAnimationComponents() {
  ComponentRegistry::Register<Animation>("Animation");
  ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace Platform
