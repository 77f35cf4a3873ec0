// Every analytics report of the game goes through here: one event becomes one "logEvent" call
// of the native SDK with a provider list, a name and a flat JSON object of parameters. Most
// events carry the default parameters; currency reports are merged per second; errors and
// warnings written to the log become "kel_error" events. Remote configuration (the fetch, its
// retries and typed reads) lives here too.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/log/Log.h"
#include "platform/routines/Task.h"

namespace Infrastructure {

class Analytics {
 public:
  static constexpr const char* logName = "[Analytics]";

  /// Which back ends an event goes to; Default is sent as "firebase".
  enum Provider : int32_t {
    None = 0,
    Default = 1,
    Firebase = 2,
    Yandex = 4,
    Appsflyer = 8,
    Tenjin = 16,
  };

  /// A key or a value of an argument list; pairs whose value is none or a bool are skipped.
  using Value = std::variant<std::monostate, std::string, int32_t, float, bool>;
  /// Alternating keys and values.
  using Params = std::vector<Value>;

  /// One event's parameters as the SDK takes them: a JSON object without blanks. Each event is
  /// built in a Jsoner of its own, so a report raised while another is being built never mixes
  /// into it.
  class Jsoner {
   public:
    Jsoner() { builder_.reserve(64); }
    void AddParams(const Params& args);
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, int32_t value);
    void Add(const std::string& key, float value);
    std::string GetJsonAndClear();

    /// The texts the builder writes, for other callers that need them.
    static std::string Quote(const std::string& text);
    static std::string Number(float value);

   private:
    std::vector<std::string> builder_;
  };

  struct Design {
    static void NewEvent(int32_t providers, const std::string& eventName, bool appendDefaults,
                         const Params& args = {});
    static void NewUniqueEvent(int32_t providers, const std::string& eventName, bool appendDefaults,
                               const Params& args = {});
    static void NewEvent(const std::string& eventName, const std::string& json, int32_t providers);
    static void AppendDefaults(Jsoner& json);
    static void UpdateDefaultParams();
    /// "firebase,yandex,…" in that order.
    static std::string ProviderList(int32_t providers);
  };
  struct Level {
    static void Start(int32_t providers, const Params& args);
    static void End(int32_t providers, const Params& args);
  };
  struct Resources {
    static void Earn(const std::string& item, const std::string& currency, int32_t value,
                     int32_t providers = Default);
    static void Spend(const std::string& item, const std::string& currency, int32_t value,
                      int32_t providers = Default);
    /// Sends what has been merged so far, one event per item and currency (the batching loop
    /// does this once a second).
    static void Flush();
  };
  struct Crash {
    static void Report(const std::string& type, const std::string& description,
                       const std::vector<std::string>& callStack);
  };
  struct Ad {
    struct Cross {
      static void Show(const std::string& name, int32_t providers = Default);
      static void Clicked(const std::string& name, int32_t providers = Default);
    };
  };

  class RemoteConfig {
   public:
    enum class State : int32_t { Fetching = 0, Failed = 1, Received = 2 };
    static constexpr int kMaxTries = 10;
    /// Wall-clock seconds loading waits for the first answer.
    static constexpr float kStartupWait = 3.0f;

    static State Status();
    static int Tries();
    static std::string Get(const std::string& key, const std::string& defaultValue);
    static int32_t Get(const std::string& key, int32_t defaultValue);
    static float Get(const std::string& key, float defaultValue);
    /// A remote number that becomes a size, a count or a duration: a value that is not a
    /// number from `low` to `high` is logged and gives `defaultValue`.
    static float GetInRange(const std::string& key, float defaultValue, float low, float high);
    /// Starts one fetch after `delay` seconds of real time; does not wait for the answer.
    static void WaitAndFetchRemoteConfig(float delay);
    /// The post-load wait: until the answer is in or 3 seconds of game time went by.
    static Platform::Task<> WaitForAnswer();

   private:
    static Platform::Task<> Fetch(float delay);
    static void OnFetched(const std::string& payload);
    static void OnFailed();
  };

  /// Supplier of the game's default parameters.
  static std::function<Params()>& OnDefaulParams();

  /// The start-up hook: loader actions, the log hook and the batching loop.
  static void Initialize();
  static void SetUserProperty(const std::string& key, const std::string& value);
  static void RateUs(int rate);
  /// The log hook: errors and warnings become "kel_error" events.
  static void ApplicationLog(const std::string& message, const std::string& stackTrace,
                             Platform::LogType type);
};

}  // namespace Infrastructure
