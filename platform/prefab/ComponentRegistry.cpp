#include "platform/prefab/ComponentRegistry.h"

#include <map>
#include <unordered_map>

namespace Platform {
namespace {

struct Entry {
  ComponentRegistry::Factory factory;
  ComponentRegistry::FieldReader reader;
};

struct Registry {
  std::map<std::string, Entry> byName;
  std::unordered_map<std::type_index, std::string> names;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void ComponentRegistry::Add(const std::string& name, std::type_index type, Factory factory,
                            FieldReader reader) {
  registry().byName[name] = Entry{std::move(factory), std::move(reader)};
  registry().names.insert_or_assign(type, name);
}

bool ComponentRegistry::Has(const std::string& name) {
  return registry().byName.contains(name);
}

const std::string& ComponentRegistry::NameOf(const Component& component) {
  static const std::string none;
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
  if (it->second.reader) {
    JsonReader reader(fields, where + "." + name, resolver);
    it->second.reader(*component, reader);
  }
  return component;
}

}  // namespace Platform
