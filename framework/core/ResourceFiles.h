// The resource catalogue: every resource folder's entries with their tags and ids, generated at
// build time into Configs/ResourceFiles. Content of every kind is found here by folder and
// picked by id, so adding a ball or a level is adding files, not code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/CommonEx.h"
#include "framework/core/StaticConfig.h"

namespace Corvix {

class ResourceFiles : public StaticConfig<ResourceFiles> {
 public:
  static constexpr const char* kTypeName = "Corvix.ResourceFiles";
  static constexpr const char* kAssetName = "ResourceFiles";

  struct File {
    std::string path;  // load path under the resources root
    std::string dire;  // its folder, ending in "/"
    std::string name;
    std::vector<std::string> tags;
    std::vector<int32_t> ids;
    KEL_FIELDS(path, dire, name, tags, ids)

    /// The first id; −1 when there is none.
    int32_t Id() const { return ids.empty() ? -1 : ids.front(); }
  };
  using Match = std::function<bool(const File&)>;

  /// Read by the catalogue generator only: leave out resources that have no id.
  bool justFilesWithId = true;
  std::vector<File> files;
  KEL_FIELDS_DERIVED(StaticConfigBase, justFilesWithId, files)

  /// The entries of folder `dire` ("/" is added when missing), and of the folders below it
  /// (in any case) with `subfolders`, that pass `match`; ordered by id ascending.
  static std::vector<File> FindAll(std::string dire, bool subfolders, const Match& match = nullptr);
  /// The same entries of `dire` (without `match`), as pointers into the catalogue, into `out`
  /// (emptied first): for callers that pick one entry often and copy only that one.
  static void FindAll(std::string_view dire, bool subfolders, std::vector<const File*>& out);
  /// The first such entry in catalogue order, or none.
  static std::optional<File> Find(std::string dire, bool subfolders, const Match& match = nullptr);
  /// With `subfolders`: `path` begins with `str`, ASCII case ignored; without: they are equal.
  /// False for a missing path.
  static bool IsSimilarPath(NullableText path, std::string_view str, bool subfolders);
};

}  // namespace Corvix
