/*
 * Gets a list of promotion videos, stores the videos on disk and plays them in rotation. Start-up
 * subscribes to the end of loading; the routine started then waits for the remote settings, puts a
 * list in force and begins a pass that downloads missing files one by one. Showing a video never
 * downloads: it takes the next index, looks for that item's file and hands both to the popup.
 * List, advertising identifier and flags share one engine-held state, while the rotation counter
 * lives in the preferences.
 */
#include "services/crossad/CrossAds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

#include "framework/core/Core.h"
#include "framework/screens/GameManager.h"
#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Sharing.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/routines/WhenAll.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"
#include "platform/web/WebRequest.h"
#include "services/analytics/Analytics.h"
#include "services/config/Config.h"
#include "services/crossad/Cache.h"
#include "services/crossad/Popup_CrossAds.h"
#include "services/loader/Loader.h"

namespace Infrastructure::CrossAd {
namespace {

struct CrossAdsState {
  Model model;
  std::string adId;
  // On from the start of a download pass to its end; it keeps two passes from writing the same
  // partial files.
  bool downloading = false;
  bool started = false;
};

CrossAdsState& State() {
  return Platform::EngineState<CrossAdsState>();
}

std::string Log(const std::string& text) {
  return std::string(CrossAds::logName) + text;
}

// The search goes on behind the inserted text, so a value that itself contains the placeholder is
// not expanded again and the loop ends.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

/// Rounded to the nearest whole number, halves to even, as decimal text.
std::string Whole(double value) {
  return std::to_string(static_cast<int64_t>(std::nearbyint(value)));
}

// Parameters are a flat run of name, value, name, value; extra must keep to such pairs.
void Report(const std::string& event, const Model::Item& item, Analytics::Params extra = {}) {
  Analytics::Params params{std::string("name"), item.EventName()};
  params.insert(params.end(), extra.begin(), extra.end());
  Analytics::Design::NewEvent(Analytics::Default, event, true, params);
}

// An item whose address gives no file name adds nothing, and items sharing a file name need just
// one entry.
std::set<std::string> ListedFiles(const Model& model) {
  std::set<std::string> names;
  for (const auto& item : model.videos) {
    if (auto name = Cache::FileName(item.videoUrl))
      names.insert(*name);
  }
  return names;
}

}  // namespace

Model& CrossAds::model() {
  return State().model;
}
std::string& CrossAds::adId() {
  return State().adId;
}
int CrossAds::Index() {
  return Platform::Prefs::GetInt(kIndexKey, 0);
}
void CrossAds::SetIndex(int index) {
  Platform::Prefs::SetInt(kIndexKey, index);
}

// Returns the slot for the stored counter and stores the following one: with 3 videos and counter
// 7 it gives slot 1 and stores 8. The list must not be empty, since its size is the divisor; both
// callers check that first.
int CrossAds::NextIndex() {
  const int index = Index();
  // Kept non-negative: a damaged stored counter still picks an item.
  SetIndex(index < 0 || index == std::numeric_limits<int>::max() ? 1 : index + 1);
  const int count = static_cast<int>(State().model.videos.size());
  // The second modulo lifts negative remainders: -7 with 3 videos gives -1, then 2.
  return ((index % count) + count) % count;
}

bool CrossAds::IsAvailable() {
  const auto& videos = State().model.videos;
  if (videos.empty())
    return false;
  const int at = NextIndex();
  return GetFileFromCache(videos[static_cast<size_t>(at)].videoUrl).has_value();
}

void CrossAds::Display(OnClose onClose) {
  const auto& videos = State().model.videos;
  if (!videos.empty()) {
    const Model::Item item = videos[static_cast<size_t>(NextIndex())];
    if (auto file = GetFileFromCache(item.videoUrl)) {
      if (auto* popup = Corvix::GameManager::OpenPopup<Popup_CrossAds>()) {
        // The callback is moved only once a popup exists; until then it stays here for the
        // fallback call below.
        popup->Setup(item, *file, std::move(onClose));
        return;
      }
      Platform::Log::Error(Log("No Popup_CrossAds template"));
    }
  }
  // An empty list, a video not cached and a popup that did not open all end here, so the caller
  // still gets its answer.
  if (onClose)
    onClose(false, false);
}

std::string CrossAds::InstallLink(const Model::Item& item) {
  std::string link = item.installUrl;
  // Before the platform has answered, the identifier is empty and the placeholder simply
  // disappears.
  ReplaceAll(link, "{adid}", State().adId);
  ReplaceAll(link, "{source}", Corvix::Core::GameName());
  ReplaceAll(link, "{version}", Platform::Application::version());
  return link;
}

void CrossAds::Clicked(const Model::Item& item) {
  const std::string link = InstallLink(item);
  if (!Platform::Sharing::OpenUrl(link))
    Platform::Log::Warning(Log("Install link not opened: " + link));
}

std::filesystem::path CrossAds::Folder() {
  return Cache::Folder(Platform::Application::persistentDataPath());
}

std::optional<std::filesystem::path> CrossAds::UrlToFilename(const std::string& url) {
  auto name = Cache::FileName(url);
  if (!name)
    return std::nullopt;
  return Folder() / *name;
}

// A partial download is not found here, as it carries another ending until it is complete.
std::optional<std::filesystem::path> CrossAds::GetFileFromCache(const std::string& url) {
  auto path = UrlToFilename(url);
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec))
    return std::nullopt;
  return path;
}

void CrossAds::ApplyModel(Model model, bool fromRemote) {
  State().model = std::move(model);
  const std::filesystem::path folder = Folder();
  const int64_t cap = Config::CrossAds().maxFolderBytes;
  if (fromRemote) {
    // Partial files never match this list, because FileName refuses their ending; leftovers of an
    // interrupted run are pruned with the unlisted videos.
    const std::set<std::string> keep = ListedFiles(State().model);
    Cache::Prune(folder, keep, cap);
    Cache::TimeLimitFailures::Keep(keep);
  } else {
    // Without a list nothing is known to be stale: only the size is kept.
    Cache::Trim(folder, cap);
  }
}

bool CrossAds::Downloading() {
  return State().downloading;
}

// A call during a running pass does nothing. That pass works on its own copy of the list, so
// videos of a newer list wait for a later call.
void CrossAds::CheckFilesInCache() {
  if (State().downloading)
    return;
  // Set before the routine starts: if the pass ended within that call, setting it afterwards would
  // leave it on for good.
  State().downloading = true;
  Platform::RunTask(DownloadAll());
}

Platform::Task<> CrossAds::DownloadAll() {
  // A copy: the list may be replaced while the downloads run.
  const std::vector<Model::Item> items = State().model.videos;
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  for (const Model::Item& item : items)
    co_await Download(item);
  State().downloading = false;
}

// Writes to a partial name and renames at the end, so a file under its final name is a finished
// one; the cache lookup relies on that. Failures are reported here and do not end the pass over
// the other items.
Platform::Task<> CrossAds::Download(Model::Item item) {
  const auto target = UrlToFilename(item.videoUrl);
  if (!target) {
    Platform::Log::Warning(Log("No plain file name in " + item.videoUrl + "; not downloaded"));
    Report("download_failed", item, {std::string("progress"), std::string("0")});
    co_return;
  }
  std::error_code ec;
  if (std::filesystem::exists(*target, ec))
    co_return;
  const std::string name = target->filename().string();
  if (!Cache::TimeLimitFailures::MayFetch(name, Cache::TimeLimitFailures::Now())) {
    Platform::Log::Info(Log(name + " ran out of time too often; tried again tomorrow"));
    co_return;
  }
  Report("download_started", item);
  // Started before the request, this one clock serves both the time limit and the reported
  // duration.
  const Platform::WallDeadline limit(kDownloadTimeLimit);
  std::filesystem::path partial = *target;
  partial += Cache::kPartialSuffix;
  auto request = Platform::WebRequest::Get(item.videoUrl);
  request->SetHeader("Accept", "*/*");
  // A negative configured limit becomes 0; cast directly to unsigned it would turn into a huge
  // allowance.
  request->SetBodyFile(
      partial, static_cast<uint64_t>(std::max<int64_t>(0, Config::CrossAds().maxVideoBytes)));
  request->Send();
  bool timedOut = false;
  // Polled once a second, so a download may overrun the limit by about that long. Testing for
  // completion again after the wait lets one that finished meanwhile count as done, not as timed
  // out.
  while (!request->isDone()) {
    co_await Platform::WaitForSecondsRealtime(1.0f);
    if (request->isDone())
      break;
    if (limit.Passed()) {
      timedOut = true;
      break;
    }
  }
  const double seconds = limit.Elapsed();
  // Only status 200 counts. A request stopped by the time limit is not done, so its partial file
  // is never renamed.
  bool complete = request->isDone() && request->responseCode() == 200 && request->error().empty();
  if (complete) {
    // When the rename fails, the code falls through to the failure path, which removes the partial
    // file.
    std::filesystem::rename(partial, *target, ec);
    if (ec) {
      Platform::Log::Warning(Log("Could not keep " + name + ": " + ec.message()));
      complete = false;
    }
  }
  if (complete) {
    Cache::TimeLimitFailures::Clear(name);
    Report("download_completed", item, {std::string("duration"), Whole(seconds)});
    // The new file may have pushed the folder over its cap.
    Cache::Trim(Folder(), Config::CrossAds().maxFolderBytes);
    co_return;
  }
  // Read while the request still exists. 3 of 12 megabytes gives 0.25, reported as "25"; an
  // unknown or zero expected size gives "0", and the cap of 1.0 covers more bytes than announced.
  const uint64_t got = request->downloadedBytes();
  const auto expected = request->expectedBytes();
  const double share =
      expected && *expected > 0
          ? std::min(1.0, static_cast<double>(got) / static_cast<double>(*expected))
          : 0.0;
  // The request is stopped and dropped before the file it writes to is deleted.
  request->Abort();
  request.reset();
  std::filesystem::remove(partial, ec);
  // Any other kind of failure resets the record, so only timeouts in a row lead to the day's wait.
  if (timedOut)
    Cache::TimeLimitFailures::Failed(name, Cache::TimeLimitFailures::Now());
  else
    Cache::TimeLimitFailures::Clear(name);
  Platform::Log::Warning(Log("Download of " + item.videoUrl + " failed"));
  Report("download_failed", item, {std::string("progress"), Whole(share * 100.0)});
  // The pass awaits this routine, so the pause also delays the next item.
  co_await Platform::WaitForSecondsRealtime(kFailurePause);
}

Platform::Task<> CrossAds::OnLoadCompleted() {
  using Remote = Analytics::RemoteConfig;
  // The limit is compared with the wall clock itself, not with the time spent here; when loading
  // ends later than that, there is no wait at all.
  while (Remote::Status() == Remote::State::Fetching && Platform::WallClock::Now() < kRemoteWait) {
    co_await Platform::NextFrame();
  }
  Platform::Log::Info(Log("Check cross remote config..."));
  const std::string text = Remote::Get("adcross", std::string());
  bool fromRemote = false;
  Model model;
  // A shorter text counts as no remote list: an empty model is applied, and the files on disk are
  // only trimmed to size, not pruned.
  if (text.size() >= 5) {
    Platform::Log::Info(Log("Remote config -> adcross received! ") + text);
    auto parsed = Model::Parse(text);
    // An unreadable list changes nothing: the model in force and the folder stay as they are, and
    // no downloads start.
    if (!parsed)
      co_return;
    model = std::move(*parsed);
    fromRemote = true;
  }
  ApplyModel(std::move(model), fromRemote);
  CheckFilesInCache();
}

void CrossAds::OnRuntimeInitialized() {
  // A second call would subscribe again and run the whole sequence twice.
  if (State().started)
    return;
  State().started = true;
  Loader::OnLoadCompleted().Subscribe([] { Platform::RunTask(OnLoadCompleted()); });
  Platform::Device::RequestAdvertisingIdentifier(
      [](const std::string& id, bool, const std::string&) { State().adId = id; });
}

}  // namespace Infrastructure::CrossAd
