// Prefabs and scene files: object trees as JSON, instantiated into the world with their
// components' fields set before any of them wakes. The format is described in docs/prefabs.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace Platform {

struct Prefab {
  static constexpr std::string_view kExtensions[] = {".prefab"};
  std::string name;
  Json root;
  static std::shared_ptr<Prefab> LoadFile(const std::filesystem::path& file,
                                          const std::string& resourcePath);
};

/// A scene file: {"objects": [ node, … ]}.
struct SceneAsset {
  static constexpr std::string_view kExtensions[] = {".scene"};
  std::string name;
  Json objects = Json::array();
  static std::shared_ptr<SceneAsset> LoadFile(const std::filesystem::path& file,
                                              const std::string& resourcePath);
};

/// A copy of the prefab under `parent` (scene root when none); nullptr for no prefab.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<const Prefab>& prefab, Transform* parent = nullptr);
/// Builds one node of the format; `where` names it in log lines.
GameObject* InstantiateNode(const Json& node, Transform* parent, const std::string& where);
/// Replaces the scene's objects with those of the scene file (persistent objects stay).
bool LoadScene(const std::string& path);

}  // namespace Platform
