#include "game/config/Config.h"

#include <utility>

#include "platform/log/Log.h"

namespace Kel {

void Config::OnInitialize() {
  // A saved copy wins over the asset's dynamic values; an unreadable one is logged by the
  // storage and the asset's values stay.
  dynamicModel = LoadData(std::move(dynamicModel));
}

bool Config::Save() {
  return SaveData(Instance().dynamicModel);
}

bool Config::Save(std::string_view json) {
  if (json.size() < 2)
    return false;
  auto parsed = Platform::ParseJson(json, "the dynamic model given to Kel.Config");
  if (!parsed) {
    Platform::Log::Error("[Config] the dynamic model given is not JSON; kept the current one");
    return false;
  }
  if (parsed->is_null())
    return false;
  Model::DynamicModel model;
  if (!parsed->is_object() || !Platform::FromJson(*parsed, model, "Kel.Config.dynamicModel")) {
    Platform::Log::Error(
        "[Config] the dynamic model given is not a readable model; kept the "
        "current one");
    return false;
  }
  Instance().dynamicModel = std::move(model);
  return Save();
}

}  // namespace Kel
