#include "framework/core/SceneObjectEx.h"

#include "framework/core/TransformEx.h"

namespace Corvix {
namespace {

/// Copies the subtree of `source` under `parent` with the same local values and flags.
void CopyChildren(const Platform::Transform& source, Platform::Transform& parent) {
  for (const Platform::Transform* child : source.children()) {
    const Platform::GameObject& from = child->gameObject();
    Platform::GameObject& copy = Platform::GameObject::Create(from.name(), &parent);
    copy.SetActive(from.activeSelf());
    copy.setLayer(from.layer());
    copy.setTag(from.tag());
    TransformEx::CopyValuesFrom(copy.transform(), *child);
    CopyChildren(*child, copy.transform());
  }
}

}  // namespace

Platform::GameObject& SceneObjectEx::Clone(const Platform::GameObject& source, bool copyParent,
                                           bool copyTransform) {
  const Platform::Transform& from = source.transform();
  Platform::GameObject& copy = Platform::GameObject::Create(source.name());
  copy.setLayer(source.layer());
  copy.setTag(source.tag());
  Platform::Transform& to = copy.transform();
  to.SetLocalPositionAndRotation(from.position(), from.rotation());
  to.localScale = from.localScale;
  CopyChildren(from, to);
  if (copyParent && from.parent() != nullptr)
    to.SetParent(from.parent(), false);
  if (copyTransform)
    TransformEx::CopyValuesFrom(to, from);
  copy.SetActive(source.activeSelf());
  return copy;
}

Platform::GameObject& SceneObjectEx::Clone(const Platform::GameObject& source,
                                           Platform::Transform* parent, bool worldPositionStays) {
  Platform::GameObject& copy = Clone(source, false, false);
  copy.transform().SetParent(parent, worldPositionStays);
  return copy;
}

void SceneObjectEx::DestroyNow(Platform::GameObject* object) {
  if (object == nullptr)
    return;
  object->transform().SetParent(nullptr);
  object->SetActive(false);
  Platform::Destroy(object);
}

}  // namespace Corvix
