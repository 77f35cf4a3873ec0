// The desktop stand-in of the phone's native services SDK, behind the native class
// "io.kelvane.sablefin.Sablefin": ads (timed, or drawn as a card when there is a window; a
// banner drawn as a strip card whenever the game is drawn),
// analytics into data/events.jsonl, remote values, store purchases, the rating flow and sharing
// into data/shared/. It behaves as its settings file says (ServicesSettings) and answers the
// game with messages to the scene object "Sablefin", sent from a thread of its own. One
// instance per engine run, created by the first construction of the entry class and shut down
// with the engine; the handles the game holds only point at it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/native/Native.h"
#include "platform/native/desktop/ServicesSettings.h"

namespace Platform {

class AdOverlay;
class AnswerThread;
class BannerCard;

class DesktopServices : public std::enable_shared_from_this<DesktopServices> {
 public:
  static constexpr const char* kEntryClass = "io.kelvane.sablefin.Sablefin";
  /// The scene object every answer is addressed to.
  static constexpr const char* kReceiver = "Sablefin";

  struct Setup {
    ServicesSettings settings;
    /// events.jsonl and shared/ go here.
    std::filesystem::path dataFolder;
    /// Ads are drawn as a card (else they are timed and closed without a tap).
    bool overlay = false;
    /// A shown banner is drawn as a card along the bottom edge (else it is only counted).
    bool bannerCard = false;
    /// Each answer is handed to the thread and waited for (runs on the virtual clock).
    bool waitForAnswers = false;
  };

  explicit DesktopServices(Setup setup);
  /// Joins the answer thread; answers not yet sent are dropped.
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  /// The factory of the entry class: needs a running engine, takes no arguments.
  static Native::Factory EntryFactory();
  /// The running engine's instance; nullptr before the entry class is first constructed. The
  /// engine owns it: do not keep the pointer past the engine run.
  static DesktopServices* Current();

  // ---- the native methods (main thread) --------------------------------------------------------
  bool IsOnline() const;
  bool IsReady(const std::string& type) const;
  /// Interstitial and rewarded: exactly one "OnAdClosed" follows. Banner: shown, no message.
  void ShowAd(const std::string& type, const std::string& placement);
  void HideAd(const std::string& type);
  void ShowDebugger(const std::string& network);
  void LogEvent(const std::string& providers, const std::string& name, const std::string& json);
  void SetUserProperty(const std::string& key, const std::string& value);
  void UpdateDefaultParams(const std::string& json);
  /// One "OnRemoteConfigFetched" or "OnRemoteConfigFetchFailed" follows.
  void FetchRemoteConfig();
  /// The value of the last successful fetch, else `fallback`.
  std::string GetRemoteConfigValue(const std::string& key, const std::string& fallback) const;
  /// One "OnPurchasesResult" follows.
  void GetPurchases();
  void AcknowledgePurchase(const std::string& token);
  void ConsumePurchase(const std::string& token);
  /// One "OnRateAppResult" follows.
  void ShowRateApp();
  void ShareText(const std::string& text);
  void ShareFile(const std::string& path, const std::string& text);
  void ShareLog();

  // ---- state, for tests and tools
  // ----------------------------------------------------------------
  const ServicesSettings& settings() const { return settings_; }
  bool bannerShown() const { return bannerShown_; }
  bool adShowing() const { return ad_.has_value(); }
  /// The card of the ad on screen, or nullptr (timed ads have none).
  AdOverlay* overlay() const;
  /// The card of the banner on screen, or nullptr (none shown, or not drawn).
  BannerCard* bannerCard() const { return bannerCard_.get(); }
  /// Whether ads and banners are drawn as cards on screen in this run.
  bool adCards() const { return overlayAds_; }
  bool bannerCards() const { return bannerCards_; }
  /// Ends the ad on screen as its close control does: rewarded only once its time is up.
  void CloseAd();
  std::filesystem::path eventsFile() const { return dataFolder_ / "events.jsonl"; }
  std::filesystem::path sharedFolder() const { return dataFolder_ / "shared"; }

 private:
  struct ShowingAd {
    std::string type;
    std::string placement;
    double startedAt = 0.0;
    double seconds = 0.0;
    bool paysReward = false;
    std::unique_ptr<AdOverlay> overlay;
  };

  void OnFrame();
  void FinishAd(bool displayed, bool rewardEarned);
  void AnswerAdClosed(bool displayed, bool rewardEarned);
  void Answer(std::string method, std::string payload);
  void Note(LogType type, const std::string& text);
  void NoteToGame(const std::string& text);
  void AppendEvent(Json line);
  bool WriteShared(const std::string& kind, const std::string& content,
                   std::filesystem::path* written);
  StorePurchase* FindPurchase(const std::string& token);

  ServicesSettings settings_;
  std::filesystem::path dataFolder_;
  bool overlayAds_;
  bool bannerCards_;
  int frameHook_ = 0;

  bool bannerShown_ = false;
  std::unique_ptr<BannerCard> bannerCard_;
  std::optional<ShowingAd> ad_;
  int fetches_ = 0;
  std::vector<StorePurchase> purchases_;
  std::vector<std::string> acknowledged_;
  std::vector<std::string> consumeFailed_;  // tokens whose first consume was lost
  std::vector<std::string> ownLog_;
  std::ofstream events_;
  int sharedCount_ = 0;

  mutable std::mutex fetchedMutex_;  // the answer thread stores a fetch's values
  std::optional<Json> fetched_;

  std::unique_ptr<AnswerThread> answers_;
};

}  // namespace Platform
