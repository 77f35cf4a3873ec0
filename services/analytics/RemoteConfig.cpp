/*
 * Fetches the remote configuration with retries and reads typed values from it. Fetch installs the
 * two event handlers and sends the request; the answer arrives in OnFetched, which marks the state
 * Received, or in OnFailed, which schedules another Fetch until the tries run out. Remote() holds
 * the state and the try count they share. The Get overloads do not look at that state: they ask
 * the SDK through Ask and fall back to the caller's default when the call throws.
 */
#include <cctype>
#include <exception>
#include <limits>

#include "services/analytics/Analytics.h"

#include "framework/core/CommonEx.h"
#include "platform/engine/Engine.h"
#include "platform/routines/WhenAll.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"
#include "services/sablefin/Proxy.h"

namespace Infrastructure {

namespace {

// Fetching also covers the time before the first request and the pauses between retries, so it
// means "no final answer yet", not "a request is under way".
struct RemoteState {
  Analytics::RemoteConfig::State state = Analytics::RemoteConfig::State::Fetching;
  int tries = 0;
};

RemoteState& Remote() {
  return Platform::EngineState<RemoteState>();
}

// Gives nullopt only when the SDK call threw, which keeps a failure distinct from an empty answer.
std::optional<std::string> Ask(const std::string& key, const std::string& defaultText) {
  try {
    return Sablefin::Proxy::RemoteConfig::GetRemoteConfigValue(key, defaultText);
  } catch (const std::exception& e) {
    Platform::Log::Exception(std::string(Analytics::logName) + " GetRemoteConfigValue " + key +
                             ": " + e.what());
    return std::nullopt;
  }
}

/// Remote text of any length and bytes, shortened and made printable for one log line.
std::string Excerpt(const std::string& text) {
  constexpr size_t kShown = 32;
  std::string shown;
  // Cut and masked byte by byte: a text of 40 printable bytes shows 32 and "...", and a line break
  // becomes '?', so it cannot split the log line.
  for (const char c : text.substr(0, kShown))
    shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return text.size() > kShown ? shown + "..." : shown;
}

}  // namespace

Analytics::RemoteConfig::State Analytics::RemoteConfig::Status() {
  return Remote().state;
}

int Analytics::RemoteConfig::Tries() {
  return Remote().tries;
}

std::string Analytics::RemoteConfig::Get(const std::string& key, const std::string& defaultValue) {
  Platform::Log::Info(std::string(logName) + " GetRemoteConfigValue " + key + " : " + defaultValue);
  return Ask(key, defaultValue).value_or(defaultValue);
}

int32_t Analytics::RemoteConfig::Get(const std::string& key, int32_t defaultValue) {
  // The SDK takes and returns text, so the default travels as text and the answer is parsed back.
  const std::string text = std::to_string(defaultValue);
  Platform::Log::Info(std::string(logName) + " GetRemoteConfigValue " + key + " : " + text);
  const auto answer = Ask(key, text);
  return answer ? Corvix::CommonEx::ToInt(*answer, defaultValue) : defaultValue;
}

float Analytics::RemoteConfig::Get(const std::string& key, float defaultValue) {
  const std::string text = Jsoner::Number(defaultValue);
  Platform::Log::Info(std::string(logName) + " GetRemoteConfigValue " + key + " : " + text);
  const auto answer = Ask(key, text);
  return answer ? Corvix::CommonEx::ToFloat(*answer, defaultValue) : defaultValue;
}

float Analytics::RemoteConfig::GetInRange(const std::string& key, float defaultValue, float low,
                                          float high) {
  const std::string text = Jsoner::Number(defaultValue);
  Platform::Log::Info(std::string(logName) + " GetRemoteConfigValue " + key + " : " + text);
  const auto answer = Ask(key, text);
  if (!answer)
    return defaultValue;
  // NaN stands for "no number": it fails the range test like an unreadable text does.
  const float value = Corvix::CommonEx::ToFloat(*answer, std::numeric_limits<float>::quiet_NaN());
  // Both ends are allowed. For a range of 0 to 1, an answer of 1 is returned, while 1.5 gives the
  // default and is not clamped to 1.
  if (value >= low && value <= high)
    return value;
  Platform::Log::Warning(std::string(logName) + " Remote value " + key + " \"" + Excerpt(*answer) +
                         "\" is not a number from " + Jsoner::Number(low) + " to " +
                         Jsoner::Number(high) + "; using " + text);
  return defaultValue;
}

void Analytics::RemoteConfig::WaitAndFetchRemoteConfig(float delay) {
  Platform::RunTask(Fetch(delay));
}

Platform::Task<> Analytics::RemoteConfig::Fetch(float delay) {
  if (delay > 0.0f)
    co_await Platform::WaitForSecondsRealtime(delay);
  // Counted before the request, so OnFailed compares a number that already includes the try that
  // failed.
  Remote().tries += 1;
  // Both handlers are in place before the request leaves, so even an immediate answer finds them.
  Sablefin::Proxy::events().OnRemoteConfigFetched = [](const std::string& payload) {
    OnFetched(payload);
  };
  Sablefin::Proxy::events().OnRemoteConfigFailed = [] { OnFailed(); };
  Platform::Log::Info(std::string(logName) + " FetchRemoteConfig...");
  Sablefin::Proxy::RemoteConfig::FetchRemoteConfig();
}

void Analytics::RemoteConfig::OnFetched(const std::string& payload) {
  Remote().state = State::Received;
  Platform::Log::Info(std::string(logName) + " Remote config received :\n" + payload);
  const std::string test = Get("ab_test_name", std::string());
  const std::string variant = Get("ab_test_variant", std::string());
  if (!test.empty() && !variant.empty())
    Sablefin::Proxy::Analytics::SetUserProperty(test + "_variant", variant);
}

void Analytics::RemoteConfig::OnFailed() {
  Platform::Log::Info(std::string(logName) + " Failed to fetch remote config!");
  // If kMaxTries were 3, the first two failures would each start a new try and the third would set
  // Failed. The state stays Fetching in between, so WaitForAnswer keeps waiting across retries.
  if (Remote().tries < kMaxTries) {
    WaitAndFetchRemoteConfig(1.0f);
  } else {
    Remote().state = State::Failed;
  }
}

Platform::Task<> Analytics::RemoteConfig::WaitForAnswer() {
  Platform::Log::Info(std::string(logName) + " Wait for remote config...");
  const Platform::WallDeadline limit(kStartupWait);
  // Running out of time changes no state and stops no fetch; the caller has to read Status() to
  // learn how the wait ended.
  while (Status() == State::Fetching && !limit.Passed())
    co_await Platform::NextFrame();
}

}  // namespace Infrastructure
