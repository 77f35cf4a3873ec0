// The catalogue of every resource under a root: its load path, folder, name, tags and ids.
// Built from the folders at build time (and for a resource folder given on the command line);
// the game reads it as the configuration asset Configs/ResourceFiles.
#pragma once

#include <filesystem>
#include <string>

#include "platform/serialize/Json.h"

namespace Platform {

/// Where the generated catalogue lives, relative to a root.
inline constexpr const char* kResourceIndexPath = "Configs/ResourceFiles.json";
inline constexpr const char* kResourceIndexType = "Corvix.ResourceFiles";

/// The catalogue asset for `root`: the settings of `root`'s own Configs/ResourceFiles.json (if
/// any) with "files" filled in path order. A resource's ids come from "<file>.meta.json"
/// ({"ids": [..], "tags": [..]}) or else from the number its name ends in ("Ball_3" → 3).
/// With "justFilesWithId" (the default) resources without an id are left out, except those in
/// the folders (and below) that "alwaysListed" names (["Gallery/"]).
Json BuildResourceIndex(const std::filesystem::path& root);

/// Writes the catalogue of `root` under `outputRoot`; false (logged) when it cannot.
bool WriteResourceIndex(const std::filesystem::path& root, const std::filesystem::path& outputRoot);

}  // namespace Platform
