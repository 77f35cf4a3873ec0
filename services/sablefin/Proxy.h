// The one door to the phone's native services SDK. Before the first scene it creates the SDK's
// entry object and asks it for its eight service handles; the static operations forward a call
// by method name to the matching handle (or answer a fixed fallback when the handle is
// missing); the SDK's answers arrive as named messages to the "Sablefin" object and are raised
// on the main thread through the callback slots of Events.
//
// Threads: everything here belongs to the main thread except OnNativeMessage and
// CallInMainThread, which may be called on any thread and only log and queue.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/Native.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Sablefin {

class Proxy : public Platform::Component, public Platform::NativeMessageReceiver {
 public:
  static constexpr const char* logName = "[Sablefin]";
  static constexpr const char* kObjectName = "Sablefin";
  static constexpr const char* kEntryClass = "io.kelvane.sablefin.Sablefin";

  KEL_NO_FIELDS

  /// The callback slots: each holds at most one handler, set by plain assignment. Main thread
  /// only; a slot is read when its queued answer runs, not when the message arrives.
  struct Events {
    std::function<void(const std::string&)> OnAdClosed;
    std::function<void(const std::string&)> OnRemoteConfigFetched;
    std::function<void()> OnRemoteConfigFailed;
    std::function<void(bool)> OnPlayServiceSigninResult;
    std::function<void(bool)> OnPlayServiceSaveResult;
    std::function<void(const std::string&)> OnPlayServiceLoadData;
    std::function<void(bool)> OnRateAppResult;
    std::function<void(const std::string&)> OnPurchaseResult;
    std::function<void(const std::string&)> OnSkuDetailsResult;
    std::function<void(const std::string&)> OnPurchasesResult;
  };
  /// This run's slots.
  static Events& events();

  struct Ad {
    /// Whether there is an advertising service at all.
    static bool Available();
    static bool IsOnline();
    static bool IsReady(const std::string& type);
    static void Show(const std::string& type, const std::string& placement);
    static void Hide(const std::string& type);
    static void TestAdMob();
    static void TestMax();
  };
  struct Analytics {
    static void SetUserProperty(const std::string& key, const std::string& value);
    static void UpdateDefaultParams(const std::string& value);
    static void LogEvent(const std::string& providers, const std::string& eventName,
                         const std::string& jsonParams);
  };
  struct RemoteConfig {
    static void FetchRemoteConfig();
    /// None without the service.
    static std::optional<std::string> GetRemoteConfigValue(const std::string& key,
                                                           const std::string& defaultValue);
  };
  struct Billing {
    /// Whether there is a billing service at all (without one no query is ever answered).
    static bool Available();
    static void Acknowledge(const std::string& token);
    static void Consume(const std::string& token);
    static void GetPurchases();
  };
  struct Utils {
    static void ShowRateus();
    static void ShareText(const std::string& text);
    static void ShareFile(const std::string& path, const std::string& text);
    static void ShareLog();
  };
  struct PlayServices {};

  /// A secret for the log (a purchase token, saved data): its length and, when it is long
  /// enough not to give itself away, its first characters.
  static std::string Masked(const std::string& secret);

  /// The start-up hook: the "Sablefin" object, the entry object and the eight handles.
  static void OnRuntimeInitialize();
  /// Queues `action` for the next drain on the main thread; safe from any thread.
  void CallInMainThread(std::function<void()> action);
  /// The bridge, once started. Main thread only.
  static Proxy* instance();

  /// An SDK answer: logged, then its slot is raised in the next drain. Unknown names are logged
  /// and dropped. Safe from any thread.
  void OnNativeMessage(const std::string& method, const std::string& payload) override;

 protected:
  /// Drains the queue, in arrival order; what a running action queues runs in the same drain.
  void Update() override;

 private:
  std::mutex queueLock_;
  std::vector<std::function<void()>> queued_ = Reserved();    // guarded by queueLock_
  std::vector<std::function<void()>> draining_ = Reserved();  // main thread: the swapped-out queue
  static std::vector<std::function<void()>> Reserved();
};

}  // namespace Sablefin
