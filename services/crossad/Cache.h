// Where promotion videos are kept: their own folder "CrossAds/" of the data folder, one file per
// video named after the last path segment of its address, and only a plain file name is taken,
// so a remote list can never write anywhere else. The folder is kept to the listed videos and
// to a total size, and a video whose downloads keep running out of time waits a day.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Infrastructure::CrossAd::Cache {

constexpr const char* kFolderName = "CrossAds";
/// A download in progress is written under its name with this ending and renamed when complete.
constexpr const char* kPartialSuffix = ".part";

/// The last path segment of `url` (without query or fragment) when it is a plain file name: not
/// empty, not "." or "..", no "/", "\\", ":" or NUL, and not a partial download's name. None
/// otherwise.
std::optional<std::string> FileName(std::string_view url);

/// `dataFolder`/CrossAds.
std::filesystem::path Folder(const std::filesystem::path& dataFolder);

/// Deletes every file of the folder whose name is not in `keep` (partial downloads included) and
/// then the oldest files until the rest fit in `maxBytes`. Returns how many were deleted.
int Prune(const std::filesystem::path& folder, const std::set<std::string>& keep, int64_t maxBytes);
/// Deletes the oldest files until the folder's files fit in `maxBytes`.
int Trim(const std::filesystem::path& folder, int64_t maxBytes);

/// Downloads that ran out of time, per file name, kept in the preferences.
class TimeLimitFailures {
 public:
  static constexpr const char* kPrefKey = "CrossAds.TimedOut";
  /// After this many in a row a file waits kWaitSeconds before the next try.
  static constexpr int kFailuresBeforeWait = 2;
  static constexpr int64_t kWaitSeconds = 24 * 60 * 60;

  /// Whether `file` may be fetched at `now` (seconds since the epoch).
  static bool MayFetch(const std::string& file, int64_t now);
  static void Failed(const std::string& file, int64_t now);
  /// Forgets `file` (it downloaded, or failed for another reason than time).
  static void Clear(const std::string& file);
  /// Forgets every file not in `keep`.
  static void Keep(const std::set<std::string>& keep);
  /// Seconds since the epoch, from the system clock.
  static int64_t Now();
};

}  // namespace Infrastructure::CrossAd::Cache
