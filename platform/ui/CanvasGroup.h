// Alpha and input flags for a whole subtree. Groups multiply down the hierarchy until one that
// ignores its parents; a disabled group has no effect.
#pragma once

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Platform {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  /// False makes selectables below it non-interactable.
  bool interactable = true;
  /// False makes the subtree transparent to pointer raycasts.
  bool blocksRaycasts = true;
  /// Stops the groups above from having an effect here and below.
  bool ignoreParentGroups = false;
  KEL_FIELDS(alpha, interactable, blocksRaycasts, ignoreParentGroups)

  std::string TypeName() const override { return "CanvasGroup"; }

  /// The product of the alphas of the groups on `object` and above (clamped 0..1).
  static float GetEffectiveAlpha(const GameObject& object);
  static bool IsInteractable(const GameObject& object);
  static bool BlocksRaycasts(const GameObject& object);
};

}  // namespace Platform
