// Maps component class names ("Corvix.Http") to factories and their serialised fields, so
// prefabs and scene files are data. Each layer registers its components at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/prefab/FieldCopy.h"
#include "platform/prefab/PrefabFields.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace Platform {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using FieldReader = std::function<void(Component&, JsonReader&)>;
  /// Copies the serialised fields of the first component onto the second (same class).
  using FieldCopier = std::function<void(const Component&, Component&, const ObjectMapper&)>;

  /// Registers T under `name`; fields are those its KEL_FIELDS lists, if any.
  template <class T>
  static void Register(const std::string& name) {
    FieldReader reader;
    FieldCopier copier;
    if constexpr (VisitableRecord<T>) {
      reader = [](Component& c, JsonReader& r) { static_cast<T&>(c).Visit(r); };
      copier = [](const Component& from, Component& to, const ObjectMapper& map) {
        Platform::CopyFields<T>(static_cast<const T&>(from), static_cast<T&>(to), map);
      };
    }
    Add(
        name, std::type_index(typeid(T)), [] { return std::make_unique<T>(); }, std::move(reader),
        std::move(copier));
  }

  static bool Has(const std::string& name);
  /// The registered name of a component's class, or empty.
  static const std::string& NameOf(const Component& component);
  /// Builds a registered component with its fields read from `fields`; nullptr when the name is
  /// unknown (logged).
  static std::unique_ptr<Component> Create(const std::string& name, const Json& fields,
                                           ReferenceResolver* resolver, const std::string& where);
  /// A new component of the same registered class as `source`, enabled as it is, with default
  /// fields; nullptr for a class that is not registered.
  static std::unique_ptr<Component> CreateLike(const Component& source);
  /// Copies the serialised fields of `from` onto `to`, a component of the same class
  /// (references remapped by `map`); false when the class is not registered.
  static bool CopyFields(const Component& from, Component& to, const ObjectMapper& map);

 private:
  static void Add(const std::string& name, std::type_index type, Factory factory,
                  FieldReader reader, FieldCopier copier);
};

}  // namespace Platform
