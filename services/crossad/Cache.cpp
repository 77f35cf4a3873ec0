/*
 * Turns video addresses into plain file names, holds the folder of videos to a list and a total
 * size, and remembers which downloads ran out of time. Pruning removes unlisted files first and
 * then hands over to the size trim, so a listed file goes only when the rest are still too big.
 * The timeout records are one JSON object in the preferences, keyed by file name; a change loads
 * the object and writes it back whole. No state is held between calls: folder and preferences are
 * read anew.
 */
#include "services/crossad/Cache.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/serialize/Json.h"
#include "platform/time/Calendar.h"

namespace Infrastructure::CrossAd::Cache {
namespace {

struct Entry {
  std::filesystem::path path;
  std::filesystem::file_time_type time;
  int64_t size = 0;
};

// Looks only at regular files directly in the folder. A folder that cannot be opened gives an
// empty list, because the iterator then starts at its end.
std::vector<Entry> Files(const std::filesystem::path& folder) {
  std::vector<Entry> out;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code itemEc;
    if (!item.is_regular_file(itemEc))
      continue;
    Entry e{item.path(), item.last_write_time(itemEc),
            static_cast<int64_t>(item.file_size(itemEc))};
    if (!itemEc)
      out.push_back(std::move(e));
  }
  return out;
}

// A file that is already gone gives false without a warning, so callers count only real deletions.
bool Remove(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::remove(file, ec)) {
    Platform::Log::Info("[CrossAd] Deleted " + file.filename().string());
    return true;
  }
  if (ec)
    Platform::Log::Warning("[CrossAd] Could not delete " + file.string() + ": " + ec.message());
  return false;
}

Platform::Json LoadFailures() {
  const std::string text = Platform::Prefs::GetString(TimeLimitFailures::kPrefKey, "");
  if (text.empty())
    return Platform::Json::object();
  // With exceptions off, malformed text gives a discarded value, which is not an object; a damaged
  // preference therefore reads as no failures.
  auto json = Platform::Json::parse(text, nullptr, false);
  return json.is_object() ? json : Platform::Json::object();
}

// A missing or non-integer field reads as 0, so a damaged entry does not hold a file back.
int64_t Number(const Platform::Json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

void StoreFailures(const Platform::Json& json) {
  Platform::Prefs::SetString(TimeLimitFailures::kPrefKey, json.dump());
}

}  // namespace

std::optional<std::string> FileName(std::string_view url) {
  // Cut before the last slash is looked for, since a query may hold slashes: "/a/b.mp4?r=/c" must
  // give "b.mp4", not "c".
  const size_t cut = url.find_first_of("?#");
  if (cut != std::string_view::npos)
    url = url.substr(0, cut);
  // The path begins after the scheme and the host; an address without a path names no file.
  const size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    const size_t path = url.find('/', scheme + 3);
    if (path == std::string_view::npos)
      return std::nullopt;
  }
  const size_t slash = url.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.ends_with(kPartialSuffix))
    return std::nullopt;
  // The length 4 is given because the set ends in NUL, which a plain literal would lose.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
    return std::nullopt;
  // Without a scheme and host an address has no file of its own ("video.mp4" alone is kept out
  // too: the remote list gives addresses, not names).
  if (slash == std::string_view::npos)
    return std::nullopt;
  return std::string(name);
}

std::filesystem::path Folder(const std::filesystem::path& dataFolder) {
  return dataFolder / kFolderName;
}

// With sizes 60, 50 and 40, oldest first, and a cap of 100, the total of 150 drops to 90 after the
// first deletion and the loop stops, returning 1.
int Trim(const std::filesystem::path& folder, int64_t maxBytes) {
  std::vector<Entry> files = Files(folder);
  int64_t total = 0;
  for (const Entry& e : files)
    total += e.size;
  std::sort(files.begin(), files.end(),
            [](const Entry& a, const Entry& b) { return a.time < b.time; });
  int deleted = 0;
  for (const Entry& e : files) {
    if (total <= maxBytes)
      break;
    // A file that cannot be deleted stays in the total, so the next oldest is tried instead.
    if (Remove(e.path)) {
      total -= e.size;
      ++deleted;
    }
  }
  return deleted;
}

int Prune(const std::filesystem::path& folder, const std::set<std::string>& keep,
          int64_t maxBytes) {
  int deleted = 0;
  for (const Entry& e : Files(folder)) {
    if (!keep.contains(e.path.filename().string()) && Remove(e.path))
      ++deleted;
  }
  return deleted + Trim(folder, maxBytes);
}

bool TimeLimitFailures::MayFetch(const std::string& file, int64_t now) {
  const Platform::Json all = LoadFailures();
  const auto it = all.find(file);
  if (it == all.end() || !it->is_object())
    return true;
  // With count 2 and last 1000, the file is refused from 1000 to 87399 and allowed again from
  // 87400.
  const int64_t count = Number(*it, "count");
  const int64_t last = Number(*it, "last");
  // A clock set back (last in the future) does not hold a video off for longer than a day.
  return count < kFailuresBeforeWait || now - last >= kWaitSeconds || now < last;
}

void TimeLimitFailures::Failed(const std::string& file, int64_t now) {
  Platform::Json all = LoadFailures();
  // A new name gets a null entry here, which counts as 0 below. The count survives the day's wait,
  // so one more timeout after it starts another wait at once.
  Platform::Json& entry = all[file];
  const int64_t count = entry.is_object() ? Number(entry, "count") : 0;
  entry = {{"count", count + 1}, {"last", now}};
  StoreFailures(all);
}

void TimeLimitFailures::Clear(const std::string& file) {
  Platform::Json all = LoadFailures();
  if (all.erase(file) > 0)
    StoreFailures(all);
}

void TimeLimitFailures::Keep(const std::set<std::string>& keep) {
  Platform::Json all = LoadFailures();
  Platform::Json kept = Platform::Json::object();
  for (const auto& [name, value] : all.items()) {
    if (keep.contains(name))
      kept[name] = value;
  }
  // The kept entries are a subset, so equal sizes mean nothing changed and the write is spared.
  if (kept.size() != all.size())
    StoreFailures(kept);
}

int64_t TimeLimitFailures::Now() {
  return Platform::Calendar::UnixSeconds();
}

}  // namespace Infrastructure::CrossAd::Cache
