// A scene object: name, active flag, layer, tag, one Transform and its components. The world
// owns every object; code holds Ref<GameObject> across frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object/KnownCast.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Platform {

class World;

class GameObject final : public Object {
 public:
  /// A new active object at the scene root (or under `parent`) in the current world.
  static GameObject& Create(std::string name, Transform* parent = nullptr);
  /// A new UI element (its transform is a RectTransform).
  static GameObject& CreateUI(std::string name, Transform* parent = nullptr);
  /// The first active object with this name, or nullptr.
  static GameObject* Find(const std::string& name);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  /// The UI rectangle, or nullptr when this is not a UI element.
  class RectTransform* rectTransform() const;

  /// Adds a component; on an active object it wakes and enables at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    Attach(std::move(owned));
    return component;
  }
  /// Adds an already built component (used by the prefab loader).
  Component& Attach(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = KnownCast<T>(c.get()); t != nullptr && !c->destroyed())
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = KnownCast<T>(c.get()); t != nullptr && !c->destroyed())
        found.push_back(t);
    }
    return found;
  }
  /// The live components of type T as a range that makes no list, for loops that only look
  /// (they run while laying out and hit-testing the interface every frame). The loop must not
  /// add or remove components of this object; use GetComponents for that.
  template <class T>
  class ComponentRange {
   public:
    using Owned = std::vector<std::unique_ptr<Component>>::const_iterator;
    class iterator {
     public:
      iterator(Owned at, Owned end) : at_(at), end_(end) { Settle(); }
      T* operator*() const { return KnownCast<T>(at_->get()); }
      iterator& operator++() {
        ++at_;
        Settle();
        return *this;
      }
      bool operator!=(const iterator& other) const { return at_ != other.at_; }

     private:
      void Settle() {
        while (at_ != end_ && (KnownCast<T>(at_->get()) == nullptr || (*at_)->destroyed()))
          ++at_;
      }
      Owned at_, end_;
    };
    explicit ComponentRange(const std::vector<std::unique_ptr<Component>>& owned) : owned_(owned) {}
    iterator begin() const { return {owned_.begin(), owned_.end()}; }
    iterator end() const { return {owned_.end(), owned_.end()}; }

   private:
    const std::vector<std::unique_ptr<Component>>& owned_;
  };
  template <class T>
  ComponentRange<T> EachComponent() const {
    return ComponentRange<T>(components_);
  }
  /// Own component first, then the subtree depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_)
      return nullptr;
    if (T* own = GetComponent<T>())
      return own;
    for (Transform* child : transform_->children()) {
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive))
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }
  /// Own component first, then the ancestors; inactive objects only when asked.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o != nullptr;
         o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr) {
      if (!includeInactive && !o->activeInHierarchy_)
        continue;
      if (T* t = o->GetComponent<T>())
        return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Changes whenever a component of this object is added, removed, enabled or disabled, or the
  /// object is switched on or off: a component looked up on it before may be stale. Never 0.
  uint64_t componentsVersion() const { return componentsVersion_; }

  /// Kept when the scene changes.
  bool persistent() const { return persistent_; }
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string name);
  void ComponentsChanged();

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
      return;
    for (T* t : GetComponents<T>())
      found.push_back(t);
    for (Transform* child : transform_->children()) {
      child->gameObject().CollectInChildren(found, includeInactive);
    }
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool destroyRequested_ = false;
  size_t worldIndex_ = 0;
  uint64_t componentsVersion_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Destroys an object or a component at the end of the frame, or after `delay` seconds.
void Destroy(Object* target, float delay = 0.0f);
/// Destroys at once; for tools and tear-down, never from the target's own callbacks.
void DestroyImmediate(Object* target);
/// Keeps a root object (and its subtree) across scene changes.
void DontDestroyOnLoad(GameObject& object);

}  // namespace Platform
