/*
 * Fires an event wired in a scene: listeners added by code run first, then the stored calls in
 * list order, each offered to the live components of its target.
 */
#include "framework/motion/SceneEvent.h"

#include "platform/log/Log.h"

namespace Corvix {

void SceneEvent::Invoke() {
  listeners.SafeInvoke();
  for (const SceneCall& call : calls) {
    Platform::GameObject* target = call.target.get();
    if (target == nullptr)
      continue;
    bool known = false;
    // A call may destroy its target's components: index, and check the target each time.
    const Platform::Ref<Platform::GameObject> alive(target);
    for (size_t i = 0; alive && i < target->components().size(); ++i) {
      Platform::Component* c = target->components()[i].get();
      if (c == nullptr || c->destroyed())
        continue;
      // The handler stands before `|| known`, so a component that knew the call does not keep
      // later ones from getting it.
      if (auto* callable = dynamic_cast<ISceneCallable*>(c))
        known = callable->OnSceneCall(call.call, call.argument) || known;
    }
    if (!known && !warned_) {
      warned_ = true;
      Platform::Log::Warning("[Widgets] no component of \"" + target->name() + "\" knows \"" +
                             call.call + "\"");
    }
  }
}

}  // namespace Corvix
