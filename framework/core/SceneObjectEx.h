// Scene-object helpers: cloning, component lookup with children, refreshing materials, and
// destroying an object so that it leaves the hierarchy at once.
//
// Cloning copies the object tree — names, active flags, layers, tags, transforms and UI
// rectangles — and every registered component with its serialised fields, as a prefab would
// have set them; references into the cloned tree point into the copy. Run-time state (what a
// component computed after it woke) is not copied, and a component of a class the registry
// does not know is left out with a warning.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Corvix {

class SceneObjectEx {
 public:
  /// A copy of `source` and its subtree (without components, see above), at the scene root with
  /// the source's world position and rotation and its local scale. With `copyParent` it goes
  /// under the source's parent keeping those values as local ones; with `copyTransform` it
  /// takes the source's local values.
  static Platform::GameObject& Clone(const Platform::GameObject& source, bool copyParent = false,
                                     bool copyTransform = false);
  /// Clones without the parent, then attaches the copy to `parent`.
  static Platform::GameObject& Clone(const Platform::GameObject& source,
                                     Platform::Transform* parent, bool worldPositionStays);
  /// The copy's T matching `source` (the first T of the copy's root object).
  template <class T>
  static T* Clone(const T& source, bool copyParent = false, bool copyTransform = false) {
    return Clone(source.gameObject(), copyParent, copyTransform).template GetComponent<T>();
  }
  template <class T>
  static T* Clone(const T& source, Platform::Transform* parent, bool worldPositionStays) {
    return Clone(source.gameObject(), parent, worldPositionStays).template GetComponent<T>();
  }

  /// Points every renderer's and image's texture (inactive objects too) at the one loaded now
  /// under the same resource name, for objects built before the resources were reloaded.
  /// Materials and images without a texture, or with one that was never loaded by name, stay.
  /// The renderer picks its shader program from the material itself, so there is none to swap.
  static void RefreshMaterials(Platform::GameObject& object);

  /// Its own T or, with `includeChildren`, the first T below it (inactive objects too with
  /// `includeInactive`).
  template <class T>
  static T* GetComponent(const Platform::GameObject& object, bool includeChildren,
                         bool includeInactive = false) {
    if (T* own = object.GetComponent<T>())
      return own;
    if (!includeChildren)
      return nullptr;
    for (Platform::Transform* child : object.transform().children()) {
      if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive))
        return found;
    }
    return nullptr;
  }
  template <class T>
  static T* GetComponent(const Platform::Component& component, bool includeChildren,
                         bool includeInactive = false) {
    return GetComponent<T>(component.gameObject(), includeChildren, includeInactive);
  }

  /// Detaches from the parent and deactivates now, and destroys at the end of the frame; so the
  /// parent's children and counts are right at once. Nothing for none.
  static void DestroyNow(Platform::GameObject* object);
};

}  // namespace Corvix
