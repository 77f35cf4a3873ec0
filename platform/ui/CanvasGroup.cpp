/*
 * Answers three questions about a scene object by folding the enabled groups found on it and on
 * its ancestors: a product for alpha, a logical "and" for the two input flags. Nothing is cached,
 * so each query walks the parent chain again.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace Platform {

namespace {

/// Calls `f` for each enabled group from `object` upwards, until one that ignores its parents.
template <class F>
void ForEachGroup(const GameObject& object, F&& f) {
  for (const GameObject* o = &object; o != nullptr;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    bool stop = false;
    for (const auto& owned : o->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(owned.get());
      if (g == nullptr || owned->destroyed() || !g->enabled())
        continue;
      f(*g);
      // The stop takes effect only after the whole component list is visited, so a second group on
      // the same object still counts.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop)
      return;
  }
}

}  // namespace

float CanvasGroup::GetEffectiveAlpha(const GameObject& object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
  return alpha;
}

bool CanvasGroup::IsInteractable(const GameObject& object) {
  bool result = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { result = result && g.interactable; });
  return result;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  bool result = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { result = result && g.blocksRaycasts; });
  return result;
}

}  // namespace Platform
