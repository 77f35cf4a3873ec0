// Typed loading of content by resource path ("States/State_Main", no extension) from the
// resource roots, with a cache that `UnloadUnusedAssets` trims. An asset type says which file
// endings it reads and how; a missing resource logs and yields none.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/log/Log.h"
#include "platform/serialize/Json.h"

namespace Platform {

/// A text file of any text ending (.txt, .json, .csv …).
struct TextAsset {
  static constexpr std::string_view kExtensions[] = {".txt", ".json",  ".csv",
                                                     ".xml", ".bytes", ".md"};
  std::string name;
  std::string text;
  static std::shared_ptr<TextAsset> LoadFile(const std::filesystem::path& file,
                                             const std::string& resourcePath);
};

/// A JSON document; configuration files hold one section per configuration type, keyed by the
/// type's full name, so two types can share one path ({"Infrastructure.Config": {…}, …}).
struct JsonAsset {
  static constexpr std::string_view kExtensions[] = {".json"};
  std::string name;
  Json document;
  static std::shared_ptr<JsonAsset> LoadFile(const std::filesystem::path& file,
                                             const std::string& resourcePath);
  /// The section for a type, or nullptr.
  const Json* Section(std::string_view typeName) const;
};

class Resources {
 public:
  explicit Resources(std::vector<std::filesystem::path> roots);
  ~Resources();

  static Resources* Current();

  /// Loads (or returns the cached) asset of type T at `path`; none when no file fits.
  template <class T>
  static std::shared_ptr<const T> Load(const std::string& path) {
    Resources* r = Current();
    if (r == nullptr) {
      Log::Error("Resources: no resource roots while loading \"" + path + "\"");
      return nullptr;
    }
    const std::pair<std::type_index, std::string_view> key(typeid(T), path);
    if (auto it = r->cache_.find(key); it != r->cache_.end()) {
      return std::static_pointer_cast<const T>(it->second);
    }
    auto file = r->Locate(path, T::kExtensions);
    if (!file)
      return nullptr;
    std::shared_ptr<const T> asset = T::LoadFile(*file, path);
    if (asset)
      r->cache_[std::make_pair(key.first, path)] = asset;
    return asset;
  }

  /// The section of a configuration asset for `typeName`; none (and one error naming the path)
  /// when the file or the section is missing.
  static std::optional<Json> LoadConfigSection(const std::string& path, std::string_view typeName);

  /// The first file under the roots for `path` with one of `extensions`.
  template <size_t N>
  std::optional<std::filesystem::path> Locate(const std::string& path,
                                              const std::string_view (&extensions)[N]) const {
    return LocateAny(path, std::vector<std::string_view>(extensions, extensions + N));
  }
  std::optional<std::filesystem::path> LocateAny(const std::string& path,
                                                 const std::vector<std::string_view>& exts) const;

  /// Drops cached assets nobody else holds.
  void UnloadUnusedAssets();
  size_t cachedCount() const { return cache_.size(); }
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

 private:
  std::vector<std::filesystem::path> roots_;
  /// By type and path; looked up without copying the path (assets are asked for every frame).
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.first != b.first)
        return a.first < b.first;
      return std::string_view(a.second) < std::string_view(b.second);
    }
  };
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, KeyLess> cache_;
};

}  // namespace Platform
