/*
 * Walks a resource root and builds one JSON catalogue from it. Settings come first, from a
 * catalogue already in the root; then the files are collected and sorted, and each gets its tags
 * and ids from the JSON file beside it or from its own name. The result keeps those settings next
 * to the new list, so a built catalogue can serve as the settings of the next build.
 */
#include "platform/resources/ResourceIndex.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr std::string_view kMetaSuffix = ".meta.json";

/// A JSON file that may be absent (no log line then).
std::optional<Json> ReadOptionalJson(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return std::nullopt;
  return ReadJsonFile(file, file.string());
}

/// The number a name ends in, if any ("Segment_12" → 12).
std::optional<int> TrailingNumber(const std::string& name) {
  size_t begin = name.size();
  // The cast matters because std::isdigit is undefined for negative char values, which non-ASCII
  // names can contain.
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1])))
    --begin;
  // Ten or more digits count as no number, since std::stoi could overflow; nine reach 999999999 at
  // most.
  if (begin == name.size() || name.size() - begin > 9)
    return std::nullopt;
  return std::stoi(name.substr(begin));
}

}  // namespace

Json BuildResourceIndex(const std::filesystem::path& root) {
  // Stays an empty object when the root has no usable settings, so the defaults below apply.
  Json settings = Json::object();
  if (auto own = ReadOptionalJson(root / kResourceIndexPath); own && own->is_object()) {
    if (auto it = own->find(kResourceIndexType); it != own->end() && it->is_object())
      settings = *it;
  }
  const bool justFilesWithId = settings.value("justFilesWithId", true);
  // Folders whose files are listed with or without an id (demos found by folder alone).
  std::vector<std::string> alwaysListed;
  if (auto it = settings.find("alwaysListed"); it != settings.end() && it->is_array()) {
    for (const Json& folder : *it) {
      if (folder.is_string())
        alwaysListed.push_back(folder.get<std::string>());
    }
  }
  // A plain prefix test on a folder that ends in a slash: "Gallery/" covers "Gallery/Old/" too,
  // while "Gallery" without the slash would also cover "GalleryOld/".
  const auto listedAnyway = [&alwaysListed](const std::string& dire) {
    for (const std::string& folder : alwaysListed) {
      if (dire.starts_with(folder))
        return true;
    }
    return false;
  };

  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // Errors go to ec instead of being thrown: a root that cannot be opened gives an empty list, and
  // a failed step ends the walk with the files found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file())
      continue;
    const std::string filename = it->path().filename().string();
    if (filename.starts_with('.') || filename.ends_with(kMetaSuffix))
      continue;
    const auto relative = std::filesystem::relative(it->path(), root);
    if (relative.generic_string() == kResourceIndexPath)
      continue;
    files.push_back(relative);
  }
  // Directory order is unspecified; sorting gives the same tree the same catalogue.
  std::sort(files.begin(), files.end());

  Json list = Json::array();
  for (const auto& relative : files) {
    // "Audio/Ball_3.wav" becomes path "Audio/Ball_3", dire "Audio/" and name "Ball_3"; a file
    // directly in the root has an empty dire.
    std::filesystem::path stem = relative;
    stem.replace_extension();
    const std::string name = stem.filename().string();
    std::string dire = stem.parent_path().generic_string();
    if (!dire.empty())
      dire += "/";

    Json tags = Json::array();
    Json ids = Json::array();
    const auto meta =
        ReadOptionalJson(root / (relative.generic_string() + std::string(kMetaSuffix)));
    if (meta && meta->is_object()) {
      if (auto t = meta->find("tags"); t != meta->end() && t->is_array())
        tags = *t;
      if (auto i = meta->find("ids"); i != meta->end() && i->is_array())
        ids = *i;
    }
    // An empty "ids" array falls back to the name just as a missing one does.
    if (ids.empty()) {
      if (auto n = TrailingNumber(name))
        ids.push_back(*n);
    }
    if (justFilesWithId && ids.empty() && !listedAnyway(dire))
      continue;
    Json entry;
    entry["path"] = stem.generic_string();
    entry["dire"] = dire;
    entry["name"] = name;
    entry["tags"] = tags;
    entry["ids"] = ids;
    list.push_back(std::move(entry));
  }
  settings["justFilesWithId"] = justFilesWithId;
  // Replaces any list that came in with the old settings.
  settings["files"] = std::move(list);
  Json asset = Json::object();
  asset[kResourceIndexType] = std::move(settings);
  return asset;
}

bool WriteResourceIndex(const std::filesystem::path& root,
                        const std::filesystem::path& outputRoot) {
  const Json asset = BuildResourceIndex(root);
  const auto target = outputRoot / kResourceIndexPath;
  std::error_code ec;
  // The result is not checked here, as the write below reports whether the file got there.
  std::filesystem::create_directories(target.parent_path(), ec);
  std::string error;
  if (!Files::WriteFileAtomically(target, asset.dump(2) + "\n", &error)) {
    Log::Error("Resource index: cannot write " + target.string() + ": " + error);
    return false;
  }
  return true;
}

}  // namespace Platform
