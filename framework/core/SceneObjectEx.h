// Scene-object helpers: cloning, component lookup with children, and destroying an object so
// that it leaves the hierarchy at once.
//
// Cloning copies the object tree — names, active flags, layers, tags and transforms — but not
// components: the engine has no way yet to copy a live component's fields. Clone a prefab
// (Platform::Instantiate) when the components matter.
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
