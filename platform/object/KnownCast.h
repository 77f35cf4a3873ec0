// `dynamic_cast` for lookups that run every frame over many objects (components by type, the
// interface's layout walks). GCC's cast compares type names as strings, and most objects asked
// are not the type looked for: what each concrete type can be is remembered per thread, so those
// skip the cast, and an object of exactly the type looked for is cast statically.
#pragma once

#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace Platform {

template <class Target, class Source>
Target* KnownCast(Source* object) {
  if (object == nullptr)
    return nullptr;
  if constexpr (std::is_base_of_v<Target, Source>) {
    return object;
  } else {
    enum class Kind { No, Exact, Derived };
    thread_local std::unordered_map<const std::type_info*, Kind> kinds;
    const std::type_info* type = &typeid(*object);
    auto known = kinds.find(type);
    if (known == kinds.end()) {
      Kind kind = dynamic_cast<Target*>(object) == nullptr ? Kind::No : Kind::Derived;
      if (kind == Kind::Derived && *type == typeid(Target))
        kind = Kind::Exact;
      known = kinds.emplace(type, kind).first;
    }
    if (known->second == Kind::No)
      return nullptr;
    if constexpr (std::is_base_of_v<Source, Target>) {
      if (known->second == Kind::Exact)
        return static_cast<Target*>(object);
    }
    return dynamic_cast<Target*>(object);
  }
}

}  // namespace Platform
