// Configuration assets: each is loaded once from "Configs/" + its simple class name and reached
// through a static Instance(). Two types may share one path; the file keeps one section per
// full type name. A missing asset logs one error naming its path and the defaults serve.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/resources/Resources.h"
#include "platform/serialize/Json.h"

namespace Corvix {

class StaticConfigBase {
 public:
  virtual ~StaticConfigBase() = default;
  int version = 1;
  KEL_FIELDS(version)

  /// Called once right after the asset is loaded.
  virtual void OnInitialize() {}
};

/// T declares `static constexpr const char* kTypeName` (full name, e.g. "Corvix.Core") and
/// `kAssetName` (simple name, e.g. "Core"); D is the type of its stored companion data.
template <class T, class D = T>
class StaticConfig : public StaticConfigBase {
 public:
  static T& Instance() {
    Holder& holder = Platform::EngineState<Holder>();
    if (!holder.instance) {
      holder.instance = std::make_unique<T>();
      const std::string path = std::string("Configs/") + T::kAssetName;
      if (auto section = Platform::Resources::LoadConfigSection(path, T::kTypeName)) {
        Platform::FromJson(*section, *holder.instance, T::kAssetName);
      }
      holder.instance->OnInitialize();
    }
    return *holder.instance;
  }
  static bool Loaded() { return Platform::EngineState<Holder>().instance != nullptr; }

 private:
  struct Holder {
    std::unique_ptr<T> instance;
  };
};

}  // namespace Corvix
