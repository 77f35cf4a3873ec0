// How prefab fields refer to things: {"ref": "Child/Path"} names an object of the same prefab
// (relative to its root, "" for the root) and fills a Ref<GameObject>, Ref<Transform> or a
// Ref to the first component of that type there; a string names a resource for an asset field
// (std::shared_ptr<const Prefab>, <const TextAsset> …).
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/object/Ref.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace Platform {

template <class T>
bool ReadSpecial(JsonReader& reader, const Json& json, Ref<T>& value, const std::string& path) {
  if (json.is_null()) {
    value.Reset();
    return true;
  }
  if (!json.is_object() || !json.contains("ref") || !json["ref"].is_string()) {
    Log::Warning("[Prefab] " + path + ": expected {\"ref\": \"path\"}");
    return false;
  }
  if (reader.resolver() == nullptr) {
    Log::Warning("[Prefab] " + path + ": object references only work inside a prefab");
    return false;
  }
  reader.resolver()->Defer(json["ref"].get<std::string>(), [&value](GameObject* object) {
    if (object == nullptr) {
      value.Reset();
    } else if constexpr (std::is_same_v<T, GameObject>) {
      value = Ref<T>(object);
    } else if constexpr (std::is_same_v<T, Transform>) {
      value = Ref<T>(&object->transform());
    } else {
      value = Ref<T>(object->GetComponent<T>());
    }
  });
  return true;
}

template <class A>
requires requires {
  A::kExtensions;
}
bool ReadSpecial(JsonReader&, const Json& json, std::shared_ptr<const A>& value,
                 const std::string& path) {
  if (json.is_null()) {
    value.reset();
    return true;
  }
  if (!json.is_string()) {
    Log::Warning("[Prefab] " + path + ": expected a resource path");
    return false;
  }
  value = Resources::Load<A>(json.get<std::string>());
  if (!value)
    Log::Warning("[Prefab] " + path + ": no resource \"" + json.get<std::string>() + "\"");
  return value != nullptr;
}

}  // namespace Platform
