// Configuration assets: each is loaded once from "Configs/" + its simple class name and reached
// through a static Instance(). Two types may share one path; the file keeps one section per
// full type name. A missing asset logs one error naming its path and the defaults serve.
#pragma once

#include <memory>
#include <string>

#include "framework/storage/LocalStorage.h"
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

  /// Where the companion data lives in local storage: the asset's name and its version, so a
  /// new version of the asset starts from fresh data ("Config" version 1 is "Config1").
  static std::string DataKey() {
    return std::string(T::kAssetName) + std::to_string(Instance().version);
  }
  /// Stores `data` as an object under DataKey(); false (logged) when it could not be written.
  [[nodiscard]] static bool SaveData(const D& data) {
    return LocalStorage::SetObject(DataKey(), data);
  }
  /// The data stored under DataKey(), or `defaultObj` when none can be had.
  static D LoadData(D defaultObj) {
    return LocalStorage::GetObject(DataKey(), std::move(defaultObj));
  }

 private:
  struct Holder {
    std::unique_ptr<T> instance;
  };
};

}  // namespace Corvix
