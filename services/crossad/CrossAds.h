// Cross promotion: short videos of other games shown in place of an advertisement the SDK could
// not show. The list comes from the remote value "adcross"; each video is downloaded once into
// the promotion folder and played from there (so it works offline), in rotation. The popup that
// plays a video is Popup_CrossAds; the advertising fallback calls Display.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/routines/Task.h"
#include "services/crossad/Model.h"

namespace Infrastructure::CrossAd {

class CrossAds {
 public:
  static constexpr const char* logName = "[CrossAd] ";
  static constexpr const char* kIndexKey = "CrossAds.Index";
  /// A download still running after this many wall-clock seconds is given up.
  static constexpr float kDownloadTimeLimit = 30.0f;
  /// Real seconds to pause after a failed download.
  static constexpr float kFailurePause = 5.0f;
  /// Remote configuration is waited for until this many wall-clock seconds after start.
  static constexpr float kRemoteWait = 30.0f;

  using OnClose = std::function<void(bool displayed, bool rewarded)>;

  /// The promotion list in force.
  static Model& model();
  /// The advertising identifier, once the platform has answered; empty before.
  static std::string& adId();
  /// The persistent rotation counter.
  static int Index();
  static void SetIndex(int index);

  /// Advances the rotation and says whether the video it picked is cached; false with no list.
  static bool IsAvailable();
  /// Advances the rotation and plays the picked video when it is cached; otherwise tells
  /// onClose(false, false) at once.
  static void Display(OnClose onClose);
  /// Opens the install link of `item` with its placeholders filled in.
  static void Clicked(const Model::Item& item);
  /// `item`'s install link: "{adid}", "{source}" and "{version}" filled in.
  static std::string InstallLink(const Model::Item& item);

  /// The promotion folder of the data folder.
  static std::filesystem::path Folder();
  /// Where the video of `url` is kept; none when its address names no plain file.
  static std::optional<std::filesystem::path> UrlToFilename(const std::string& url);
  /// The cached video of `url`, when it is there.
  static std::optional<std::filesystem::path> GetFileFromCache(const std::string& url);

  /// Starts downloading the videos not cached yet, one after another; returns at once.
  static void CheckFilesInCache();
  /// A download routine is running.
  static bool Downloading();

  /// Puts `model` in force. With `fromRemote` the folder is cut to the listed videos.
  static void ApplyModel(Model model, bool fromRemote);

  /// Start-up hook after the first scene: reads the list once loading has completed.
  static void OnRuntimeInitialized();

 private:
  static int NextIndex();
  static Platform::Task<> OnLoadCompleted();
  static Platform::Task<> DownloadAll();
  static Platform::Task<> Download(Model::Item item);
};

}  // namespace Infrastructure::CrossAd
