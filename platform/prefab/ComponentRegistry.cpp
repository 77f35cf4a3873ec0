/*
 * Keeps two tables, from name to functions and from C++ type to name, which Add fills together.
 * Create goes in by name; CreateLike and CopyFields start from a live component, so they find its
 * name by type first and then its entry. Cloning takes both: CreateLike makes the empty twin,
 * CopyFields fills it.
 */
#include "platform/prefab/ComponentRegistry.h"

#include <map>
#include <unordered_map>

namespace Platform {
namespace {

struct Entry {
  ComponentRegistry::Factory factory;
  ComponentRegistry::FieldReader reader;
  ComponentRegistry::FieldCopier copier;
};

struct Registry {
  std::map<std::string, Entry> byName;
  std::unordered_map<std::type_index, std::string> names;
};

Registry& registry() {
  // Built on first use, so registering works even before main, whatever the order of static
  // initialisation.
  static Registry r;
  return r;
}

}  // namespace

void ComponentRegistry::Add(const std::string& name, std::type_index type, Factory factory,
                            FieldReader reader, FieldCopier copier) {
  // Registering a name again replaces its functions.
  registry().byName[name] = Entry{std::move(factory), std::move(reader), std::move(copier)};
  registry().names.insert_or_assign(type, name);
}

bool ComponentRegistry::Has(const std::string& name) {
  return registry().byName.contains(name);
}

const std::string& ComponentRegistry::NameOf(const Component& component) {
  static const std::string none;
  // typeid of a reference to a polymorphic object gives its run-time class, so a derived component
  // is not taken for its base.
  auto it = registry().names.find(std::type_index(typeid(component)));
  return it == registry().names.end() ? none : it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name, const Json& fields,
                                                     ReferenceResolver* resolver,
                                                     const std::string& where) {
  auto it = registry().byName.find(name);
  if (it == registry().byName.end()) {
    Log::Error("[Prefab] " + where + ": unknown component \"" + name + "\"");
    return nullptr;
  }
  std::unique_ptr<Component> component = it->second.factory();
  // Empty for a class that lists no fields; such a component keeps its defaults.
  if (it->second.reader) {
    JsonReader reader(fields, where + "." + name, resolver);
    it->second.reader(*component, reader);
  }
  return component;
}

std::unique_ptr<Component> ComponentRegistry::CreateLike(const Component& source) {
  auto it = registry().byName.find(NameOf(source));
  if (it == registry().byName.end())
    return nullptr;
  std::unique_ptr<Component> copy = it->second.factory();
  copy->setEnabled(source.enabled());
  return copy;
}

bool ComponentRegistry::CopyFields(const Component& from, Component& to, const ObjectMapper& map) {
  // The copier casts both sides to one class unchecked, so the classes must match exactly.
  if (typeid(from) != typeid(to))
    return false;
  auto it = registry().byName.find(NameOf(from));
  if (it == registry().byName.end())
    return false;
  if (it->second.copier)
    it->second.copier(from, to, map);
  return true;
}

}  // namespace Platform
