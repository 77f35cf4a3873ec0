// Copies a component's serialised fields (those its KEL_FIELDS lists) onto another of the same
// class, the way cloning an object copies what its prefab would have set. A reference to an
// object of the cloned tree is pointed at the matching object of the copy; references outside
// the tree and resources stay as they are. Run-time state is not copied.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace Platform {

/// The copy's object for a source object: the matching one when it lies in the cloned tree,
/// else the source itself.
using ObjectMapper = std::function<GameObject*(GameObject*)>;

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
void Remap(T& value, const ObjectMapper& map);

/// Visits a record and remaps the references in its fields.
struct RemapVisitor {
  const ObjectMapper& map;
  template <class T>
  void operator()(const char*, T& value) {
    Remap(value, map);
  }
};

template <class T>
void Remap(T& value, const ObjectMapper& map) {
  if constexpr (IsRef<T>::value) {
    using Target = std::remove_reference_t<decltype(*value.get())>;
    Target* target = value.get();
    if (target == nullptr)
      return;
    if constexpr (std::is_same_v<Target, GameObject>) {
      value = T(map(target));
    } else {
      GameObject* owner = map(&target->gameObject());
      if (owner == &target->gameObject())
        return;
      if constexpr (std::is_same_v<Target, Transform>)
        value = T(&owner->transform());
      else
        value = T(owner->GetComponent<Target>());
    }
  } else if constexpr (IsVector<T>::value) {
    for (auto& item : value)
      Remap(item, map);
  } else if constexpr (IsOptional<T>::value) {
    if (value)
      Remap(*value, map);
  } else if constexpr (VisitableRecord<T>) {
    RemapVisitor visitor{map};
    value.Visit(visitor);
  }
}

/// First pass: where each field of the source is.
struct FieldAddresses {
  std::vector<const void*> fields;
  template <class T>
  void operator()(const char*, const T& value) {
    fields.push_back(&value);
  }
};

/// Second pass over the copy: the same fields in the same order.
struct FieldAssigner {
  const std::vector<const void*>& from;
  const ObjectMapper& map;
  size_t next = 0;
  template <class T>
  void operator()(const char*, T& value) {
    const T& source = *static_cast<const T*>(from[next++]);
    if constexpr (std::is_copy_assignable_v<T>) {
      value = source;
      Remap(value, map);
    }
  }
};

}  // namespace detail

/// Copies the fields of `from` onto `to` (both of class T).
template <class T>
void CopyFields(const T& from, T& to, const ObjectMapper& map) {
  detail::FieldAddresses addresses;
  const_cast<T&>(from).Visit(addresses);  // Visit only reads through this visitor
  detail::FieldAssigner assigner{addresses.fields, map};
  to.Visit(assigner);
}

}  // namespace Platform
