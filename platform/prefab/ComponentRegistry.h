// Maps component class names ("Corvix.Http") to factories and their serialised fields, so
// prefabs and scene files are data. Each layer registers its components at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/prefab/PrefabFields.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace Platform {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using FieldReader = std::function<void(Component&, JsonReader&)>;

  /// Registers T under `name`; fields are those its KEL_FIELDS lists, if any.
  template <class T>
  static void Register(const std::string& name) {
    FieldReader reader;
    if constexpr (VisitableRecord<T>) {
      reader = [](Component& c, JsonReader& r) { static_cast<T&>(c).Visit(r); };
    }
    Add(
        name, std::type_index(typeid(T)), [] { return std::make_unique<T>(); }, std::move(reader));
  }

  static bool Has(const std::string& name);
  /// The registered name of a component's class, or empty.
  static const std::string& NameOf(const Component& component);
  /// Builds a registered component with its fields read from `fields`; nullptr when the name is
  /// unknown (logged).
  static std::unique_ptr<Component> Create(const std::string& name, const Json& fields,
                                           ReferenceResolver* resolver, const std::string& where);

 private:
  static void Add(const std::string& name, std::type_index type, Factory factory,
                  FieldReader reader);
};

}  // namespace Platform
