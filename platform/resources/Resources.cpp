/*
 * Finds resource files under an ordered list of roots and loads the text and JSON kinds. LocateAny
 * turns a path without an extension into a file on disk, and LoadConfigSection copies one named
 * section out of a JSON asset. The most recently constructed Resources is the one Current returns.
 */
#include "platform/resources/Resources.h"

#include "platform/files/Files.h"

namespace Platform {
namespace {

Resources* g_current = nullptr;

/// Resource paths never leave their root: no absolute paths, no "..".
bool SafeResourcePath(const std::string& path) {
  if (path.empty() || path.front() == '/')
    return false;
  // Compared part by part, so "a/../b" is refused while a name such as "a..b" passes.
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..")
      return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<TextAsset> TextAsset::LoadFile(const std::filesystem::path& file,
                                               const std::string& resourcePath) {
  std::string error;
  auto text = Files::ReadFile(file, &error);
  if (!text) {
    Log::Error("Resources: cannot read " + file.string() + ": " + error);
    return nullptr;
  }
  auto asset = std::make_shared<TextAsset>();
  // The asset is named after the last part of its path: "Configs/Game" gives "Game".
  asset->name = std::filesystem::path(resourcePath).filename().string();
  asset->text = std::move(*text);
  return asset;
}

std::shared_ptr<JsonAsset> JsonAsset::LoadFile(const std::filesystem::path& file,
                                               const std::string& resourcePath) {
  auto json = ReadJsonFile(file, "Resource \"" + resourcePath + "\"");
  if (!json)
    return nullptr;
  auto asset = std::make_shared<JsonAsset>();
  asset->name = std::filesystem::path(resourcePath).filename().string();
  asset->document = std::move(*json);
  return asset;
}

// The pointer leads into document, so it is good only while the asset lives and its document is
// unchanged.
const Json* JsonAsset::Section(std::string_view typeName) const {
  if (!document.is_object())
    return nullptr;
  auto it = document.find(typeName);
  return it == document.end() ? nullptr : &*it;
}

Resources::Resources(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {
  g_current = this;
}

Resources::~Resources() {
  // An older instance destroyed after a newer one was built must not clear the newer one's
  // registration.
  if (g_current == this)
    g_current = nullptr;
}

Resources* Resources::Current() {
  return g_current;
}

std::optional<std::filesystem::path> Resources::LocateAny(
    const std::string& path, const std::vector<std::string_view>& exts) const {
  if (!SafeResourcePath(path)) {
    Log::Error("Resources: refusing the resource path \"" + path + "\"");
    return std::nullopt;
  }
  // Roots come before extensions: with two roots and two extensions, both names are tried in the
  // first root before the second is looked at, so earlier roots override later ones.
  for (const auto& root : roots_) {
    for (std::string_view ext : exts) {
      std::filesystem::path candidate = root / (path + std::string(ext));
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec))
        return candidate;
    }
  }
  return std::nullopt;
}

std::optional<Json> Resources::LoadConfigSection(const std::string& path,
                                                 std::string_view typeName) {
  auto asset = Load<JsonAsset>(path);
  if (!asset) {
    Log::Error("Configuration asset missing: \"" + path + "\" (" + std::string(typeName) +
               "); using defaults");
    return std::nullopt;
  }
  const Json* section = asset->Section(typeName);
  if (section == nullptr) {
    Log::Error("Configuration asset \"" + path + "\" has no section \"" + std::string(typeName) +
               "\"; using defaults");
    return std::nullopt;
  }
  // Returned as a copy, so the caller's section outlives the asset it came from.
  return *section;
}

void Resources::UnloadUnusedAssets() {
  // A count of 1 means the cache holds the last reference; anything still used elsewhere stays.
  std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() <= 1; });
}

}  // namespace Platform
