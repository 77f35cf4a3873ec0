/*
 * Copies object trees in passes and offers some upkeep for live ones. Clone builds the root and
 * CopyChildren the objects below it, noting each source with its copy as a pair. CopyComponents
 * then walks those pairs, creating the components and afterwards filling their fields. An
 * activation batch encloses all of this. Reloading textures and destroying objects stand apart
 * from cloning.
 */
#include "framework/core/SceneObjectEx.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/TransformEx.h"
#include "platform/log/Log.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/World.h"
#include "platform/ui/Image.h"

namespace Corvix {
namespace {

using Pairs = std::vector<std::pair<const Platform::GameObject*, Platform::GameObject*>>;

Platform::GameObject& NewLike(const Platform::GameObject& from, Platform::Transform* parent) {
  // A UI source needs a UI copy: Clone later writes the rectangle through the copy's
  // rectTransform() without a null test.
  Platform::GameObject& copy = from.rectTransform() != nullptr
                                   ? Platform::GameObject::CreateUI(from.name(), parent)
                                   : Platform::GameObject::Create(from.name(), parent);
  copy.setLayer(from.layer());
  copy.setTag(from.tag());
  return copy;
}

/// Copies the subtree of `source` under `parent` with the same local values and flags.
void CopyChildren(const Platform::Transform& source, Platform::Transform& parent, Pairs& pairs) {
  for (const Platform::Transform* child : source.children()) {
    const Platform::GameObject& from = child->gameObject();
    Platform::GameObject& copy = NewLike(from, &parent);
    copy.SetActive(from.activeSelf());
    TransformEx::CopyValuesFrom(copy.transform(), *child);
    // Noted for inactive objects as well, so that their components are copied and references to
    // them can be redirected.
    pairs.emplace_back(&from, &copy);
    CopyChildren(*child, copy.transform(), pairs);
  }
}

/// Every component first (so references between them can find their copies), then the fields.
void CopyComponents(const Pairs& pairs) {
  std::unordered_map<const Platform::GameObject*, Platform::GameObject*> copies;
  for (const auto& [from, to] : pairs)
    copies.emplace(from, to);
  // A reference to an object outside the cloned tree has no entry here and is returned as it is,
  // so source and copy both point at that same object.
  const Platform::ObjectMapper map = [&copies](Platform::GameObject* source) {
    auto it = copies.find(source);
    return it != copies.end() ? it->second : source;
  };
  std::vector<std::pair<const Platform::Component*, Platform::Component*>> made;
  for (const auto& [from, to] : pairs) {
    for (const auto& component : from->components()) {
      // The transform is in the component list too, but the copy already has its own, filled in by
      // Clone or CopyChildren.
      if (component.get() == &from->transform() || component->destroyed())
        continue;
      std::unique_ptr<Platform::Component> copy =
          Platform::ComponentRegistry::CreateLike(*component);
      if (!copy) {
        Platform::Log::Warning("[Clone] " + from->name() + ": a " + component->TypeName() +
                               " is not a registered component and is left out of the copy");
        continue;
      }
      // The target object takes over ownership; only plain pointers are kept for the field pass
      // below.
      made.emplace_back(component.get(), &to->Attach(std::move(copy)));
    }
  }
  for (const auto& [from, to] : made)
    Platform::ComponentRegistry::CopyFields(*from, *to, map);
}

// Swaps an asset for the one now loaded under its name. When the load yields nothing the old asset
// stays, so the object keeps its picture.
template <class Asset>
void Reload(std::shared_ptr<const Asset>& asset) {
  if (!asset || asset->name.empty())
    return;
  if (std::shared_ptr<const Asset> live = Platform::Resources::Load<Asset>(asset->name))
    asset = std::move(live);
}

}  // namespace

Platform::GameObject& SceneObjectEx::Clone(const Platform::GameObject& source, bool copyParent,
                                           bool copyTransform) {
  Platform::World& world = *Platform::World::Current();
  // Nothing wakes before every field is copied, as when a prefab is made.
  world.BeginActivationBatch();
  const Platform::Transform& from = source.transform();
  Platform::GameObject& copy = NewLike(source, nullptr);
  Platform::Transform& to = copy.transform();
  // The copy has no parent yet, so its local values are its world values and the source's world
  // placement can be written directly.
  to.SetLocalPositionAndRotation(from.position(), from.rotation());
  to.localScale = from.localScale;
  if (const Platform::RectTransform* rect = source.rectTransform()) {
    // A rectangle's shape is part of the object, wherever the copy is placed.
    Platform::RectTransform& shape = *copy.rectTransform();
    shape.anchorMin = rect->anchorMin;
    shape.anchorMax = rect->anchorMax;
    shape.pivot = rect->pivot;
    shape.sizeDelta = rect->sizeDelta;
  }
  Pairs pairs{{&source, &copy}};
  CopyChildren(from, to, pairs);
  CopyComponents(pairs);
  // The local values are kept, not the world ones. A source at world x 5 under an unscaled,
  // unrotated parent at x 3 gives a copy at world x 8; with `copyTransform` the next step puts
  // back the local 2, and the copy lands at 5.
  if (copyParent && from.parent() != nullptr)
    to.SetParent(from.parent(), false);
  if (copyTransform)
    TransformEx::CopyValuesFrom(to, from);
  copy.SetActive(source.activeSelf());
  world.EndActivationBatch();
  return copy;
}

Platform::GameObject& SceneObjectEx::Clone(const Platform::GameObject& source,
                                           Platform::Transform* parent, bool worldPositionStays) {
  // This call closes its activation batch before it returns, so the move to `parent` happens
  // outside that batch.
  Platform::GameObject& copy = Clone(source, false, false);
  copy.transform().SetParent(parent, worldPositionStays);
  return copy;
}

void SceneObjectEx::RefreshMaterials(Platform::GameObject& object) {
  for (Platform::MeshRenderer* renderer :
       object.GetComponentsInChildren<Platform::MeshRenderer>(true)) {
    Reload(renderer->material.texture);
  }
  for (Platform::Image* image : object.GetComponentsInChildren<Platform::Image>(true)) {
    Reload(image->sprite);
    // Another sprite can need other texture coordinates, so the image's vertices are marked for
    // rebuilding.
    image->SetVerticesDirty();
  }
  for (Platform::RawImage* image : object.GetComponentsInChildren<Platform::RawImage>(true)) {
    Reload(image->texture);
    image->SetVerticesDirty();
  }
}

void SceneObjectEx::DestroyNow(Platform::GameObject* object) {
  if (object == nullptr)
    return;
  // Detached before it is deactivated, so callbacks that run on disabling already find the parent
  // without this child.
  object->transform().SetParent(nullptr);
  object->SetActive(false);
  Platform::Destroy(object);
}

}  // namespace Corvix
