#include "game/config/LevelConfig.h"

#include "platform/log/Log.h"

std::shared_ptr<LevelConfig> LevelConfig::LoadFile(const std::filesystem::path& file,
                                                   const std::string& resourcePath) {
  const std::string what = "level \"" + resourcePath + "\"";
  auto json = Platform::ReadJsonFile(file, what);
  if (!json)
    return nullptr;
  if (!json->is_object()) {
    Platform::Log::Error("[Level] " + what + " is not a JSON object; not loaded");
    return nullptr;
  }
  auto level = std::make_shared<LevelConfig>();
  // A field of the wrong shape is logged by the reader and keeps its default.
  Platform::FromJson(*json, *level, resourcePath);
  return level;
}
