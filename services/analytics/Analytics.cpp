/*
 * Turns game events, currency changes and logged problems into SDK calls, with one shared
 * AnalyticsState behind them. Ordinary events are built as JSON and sent at once; currency reports
 * collect in a cache and go out merged. Errors arrive through a log listener on whichever thread
 * logged them: those from the main thread are sent directly, the others wait in a locked list. The
 * Pump task empties both stores, so Initialize must have run for either to be sent regularly. A
 * per-thread flag keeps an error report from triggering another one.
 */
#include "services/analytics/Analytics.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/device/Application.h"
#include "platform/engine/Engine.h"
#include "platform/routines/WhenAll.h"
#include "platform/time/Time.h"
#include "services/loader/Loader.h"
#include "services/profile/Profile.h"
#include "services/sablefin/Proxy.h"

namespace Infrastructure {

namespace {

struct CacheItem {
  int32_t providers = Analytics::Default;
  std::string eventName;
  std::string item;
  std::string currency;
  int32_t value = 0;
};

struct AnalyticsState {
  std::function<Analytics::Params()> defaults;
  // The loop's real time: a headless run's virtual clock, so its events match run to run.
  double startTime = Platform::Time::realtimeSinceStartup();
  // Names already sent by NewUniqueEvent. They live in memory only, so a new process sends them
  // again.
  std::vector<std::string> uniques;
  // Merged currency reports in the order they were first made.
  std::vector<std::pair<std::string, CacheItem>> cache;
  // Error reports made on other threads, sent on the main thread.
  std::mutex pendingLock;
  // The one member guarded by pendingLock.
  std::vector<Platform::LogEntry> pending;
  // 0 means no listener was installed, and the destructor then has nothing to remove.
  int listener = 0;
  bool started = false;

  AnalyticsState() {
    uniques.reserve(64);
    cache.reserve(16);
  }
  ~AnalyticsState() {
    if (listener != 0)
      Platform::Log::RemoveListener(listener);
  }
};

AnalyticsState& State() {
  return Platform::EngineState<AnalyticsState>();
}

/// Set while this thread builds or sends an error report: what it logs meanwhile is dropped,
/// so a failing report cannot report itself for ever.
thread_local bool reporting = false;

// Tied to a scope so that the flag is also cleared when sending throws.
struct Reporting {
  Reporting() { reporting = true; }
  ~Reporting() { reporting = false; }
};

bool EndsPath(char c) {
  // The cast is needed because isspace is undefined for negative values. strchr also finds the
  // terminating zero, so a zero character inside the text ends a path too.
  return std::isspace(static_cast<unsigned char>(c)) || std::strchr("()[]<>\"',:;", c) != nullptr;
}

/// A stack frame with every absolute path cut to its file name: frames from anywhere (a
/// symboliser, another library) must not tell where the game was built or installed.
std::string WithoutFolders(const std::string& frame) {
  std::string kept;
  kept.reserve(frame.size());
  for (size_t i = 0; i < frame.size();) {
    // A slash starts an absolute path only at the beginning of the frame, after a delimiter or
    // after '='. In "src/Ad.cpp" the slash follows a letter, so the relative path stays whole.
    if (frame[i] != '/' || (i > 0 && !EndsPath(frame[i - 1]) && frame[i - 1] != '=')) {
      kept += frame[i++];
      continue;
    }
    size_t end = i;
    // For "f (/build/src/Ad.cpp:42)" the path runs up to the colon, is cut to "Ad.cpp", and the
    // frame becomes "f (Ad.cpp:42)". A slash is not a delimiter, so end moves at least one step
    // and the outer loop advances.
    while (end < frame.size() && !EndsPath(frame[end]))
      ++end;
    const std::string_view path(frame.data() + i, end - i);
    kept += path.substr(path.find_last_of('/') + 1);
    i = end;
  }
  return kept;
}

/// The description with the user's folders as placeholders ("<data>/profile.json"): the rest
/// of the text is the report.
std::string WithoutUserFolders(std::string text) {
  const Platform::Folders folders = Platform::Application::folders();
  std::vector<std::pair<std::string, std::string>> known = {
      {folders.data.string(), "<data>"},
      {folders.cache.string(), "<cache>"},
      {folders.logs.string(), "<logs>"},
  };
  if (const char* home = std::getenv("HOME"))
    known.emplace_back(home, "~");
  // The longest first: the folders usually lie inside the home folder.
  std::sort(known.begin(), known.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (auto& [folder, placeholder] : known) {
    // With the slash kept, "/home/ann/" in "/home/ann/p.json" would end just before the "p" and
    // fail the whole-folder test below.
    while (folder.size() > 1 && folder.back() == '/')
      folder.pop_back();
    // An empty folder or a bare "/" would match all over the text, so these are left out, as are
    // relative folders.
    if (folder.size() < 2 || folder.front() != '/')
      continue;
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
      const size_t end = at + folder.size();
      // Only the whole folder: "/home/ann" is not a part of "/home/anna".
      if (end < text.size() && text[end] != '/' && !EndsPath(text[end])) {
        at = end;
        continue;
      }
      text.replace(at, folder.size(), placeholder);
      // Goes on behind the placeholder, so inserted text is not searched again for the same
      // folder.
      at += placeholder.size();
    }
  }
  return text;
}

void Send(const Platform::LogEntry& entry) {
  // Errors and exceptions both travel as "exception"; only warnings keep a type of their own.
  const std::string type = entry.type == Platform::LogType::Warning ? "warning" : "exception";
  std::vector<std::string> lines;
  std::istringstream in(entry.stackTrace);
  for (std::string line; std::getline(in, line, '\n');) {
    // Blank lines are dropped here so that the stack keys in the report number real frames without
    // gaps.
    if (!line.empty())
      lines.push_back(line);
  }
  Analytics::Crash::Report(type, entry.message, lines);
}

void DrainPending() {
  std::vector<Platform::LogEntry> entries;
  {
    std::lock_guard lock(State().pendingLock);
    // Swapping keeps the lock short: sending happens after it is released, so threads that log
    // meanwhile do not wait for the SDK.
    entries.swap(State().pending);
  }
  const Reporting guard;
  for (const auto& entry : entries)
    Send(entry);
}

/// The per-frame work: error reports from other threads, and the currency batch once a second
/// of real time.
Platform::Task<> Pump() {
  double lastFlush = Platform::Time::realtimeSinceStartup();
  while (true) {
    DrainPending();
    // Measured from the end of the last flush in real time, so batches also go out while the game
    // is paused. A frame lasting 3 seconds leads to one flush, not three.
    if (Platform::Time::realtimeSinceStartup() - lastFlush >= 1.0) {
      Analytics::Resources::Flush();
      lastFlush = Platform::Time::realtimeSinceStartup();
    }
    co_await Platform::NextFrame();
  }
}

void Queue(const std::string& kind, const std::string& eventName, const std::string& item,
           const std::string& currency, int32_t value, int32_t providers) {
  // Reports merge when kind, item, currency and providers agree. Two Earn calls of 50 coins for
  // "chest" with the Default provider share the key "earnchestcoins1" and become one event with
  // value 100. Earning and spending stay apart, because kind is part of the key.
  const std::string key = kind + item + currency + std::to_string(providers);
  auto& cache = State().cache;
  // A linear search over a vector keeps the order of first reports, which a map sorted by key
  // would lose; the list starts afresh with each flush.
  auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.first == key; });
  if (it != cache.end()) {
    it->second.value += value;
    return;
  }
  cache.emplace_back(key, CacheItem{providers, eventName, item, currency, value});
}

}  // namespace

std::function<Analytics::Params()>& Analytics::OnDefaulParams() {
  return State().defaults;
}

// ---- Design ----------------------------------------------------------------------------------

std::string Analytics::Design::ProviderList(int32_t providers) {
  std::vector<std::string> names;
  names.reserve(4);
  // Default and Firebase share one name, so setting both bits still lists it once. Default |
  // Yandex is 5 and gives "firebase,yandex"; no bits give an empty list.
  if (providers & (Default | Firebase))
    names.emplace_back("firebase");
  if (providers & Yandex)
    names.emplace_back("yandex");
  if (providers & Appsflyer)
    names.emplace_back("appsflyer");
  if (providers & Tenjin)
    names.emplace_back("tenjin");
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i > 0 ? "," : "") + names[i];
  return text;
}

void Analytics::Design::NewEvent(int32_t providers, const std::string& eventName,
                                 bool appendDefaults, const Params& args) {
  Jsoner json;
  // The caller's parameters go in first and the defaults after them.
  json.AddParams(args);
  if (appendDefaults)
    AppendDefaults(json);
  NewEvent(eventName, json.GetJsonAndClear(), providers);
}

void Analytics::Design::NewUniqueEvent(int32_t providers, const std::string& eventName,
                                       bool appendDefaults, const Params& args) {
  auto& uniques = State().uniques;
  // The name alone decides: a repeat with other parameters or providers is dropped. It is noted
  // before sending, so a failed send is not tried again.
  if (std::find(uniques.begin(), uniques.end(), eventName) != uniques.end())
    return;
  uniques.push_back(eventName);
  NewEvent(providers, eventName, appendDefaults, args);
}

void Analytics::Design::NewEvent(const std::string& eventName, const std::string& json,
                                 int32_t providers) {
  try {
    const std::string list = ProviderList(providers);
    Sablefin::Proxy::Analytics::LogEvent(list, eventName, json);
    Platform::Log::Info(std::string(logName) + " LogEvent " + list + " " + eventName + " " + json);
  } catch (const std::exception& e) {
    // A failure ends here and does not reach the game. The logged exception comes back through the
    // log listener as an error report, unless a report is what failed, in which case the reporting
    // flag drops it.
    Platform::Log::Exception(std::string(logName) + " LogEvent " + eventName + ": " + e.what());
  }
}

void Analytics::Design::AppendDefaults(Jsoner& json) {
  if (const auto& supplier = State().defaults) {
    try {
      json.AddParams(supplier());
    } catch (const std::exception& e) {
      // A throwing supplier costs only its own parameters; the session and connection values below
      // are still added.
      Platform::Log::Exception(std::string(logName) + " default parameters: " + e.what());
    }
  }
  json.Add("session_number", static_cast<int32_t>(Profile::Sessions()));
  const double elapsed = Platform::Time::realtimeSinceStartup() - State().startTime;
  // Whole seconds, cut off and not rounded: 12.9 is sent as 12.
  json.Add("session_time", static_cast<int32_t>(elapsed));
  json.Add("internet", std::string(Sablefin::Proxy::Ad::IsOnline() ? "Online" : "Offline"));
}

// Ad::ShowInternal calls this before each advertisement it requests, so that the SDK holds the
// session time and connection state of that moment.
void Analytics::Design::UpdateDefaultParams() {
  try {
    Jsoner json;
    AppendDefaults(json);
    Sablefin::Proxy::Analytics::UpdateDefaultParams(json.GetJsonAndClear());
  } catch (const std::exception& e) {
    Platform::Log::Exception(std::string(logName) + " UpdateDefaultParams: " + e.what());
  }
}

// ---- Level, Resources, Crash, Ad -------------------------------------------------------------

void Analytics::Level::Start(int32_t providers, const Params& args) {
  Design::NewEvent(providers, "level_start", true, args);
}

void Analytics::Level::End(int32_t providers, const Params& args) {
  Design::NewEvent(providers, "level_end", true, args);
}

void Analytics::Resources::Earn(const std::string& item, const std::string& currency, int32_t value,
                                int32_t providers) {
  Queue("earn", "earn_virtual_currency", item, currency, value, providers);
}

void Analytics::Resources::Spend(const std::string& item, const std::string& currency,
                                 int32_t value, int32_t providers) {
  Queue("spend", "spend_virtual_currency", item, currency, value, providers);
}

void Analytics::Resources::Flush() {
  std::vector<std::pair<std::string, CacheItem>> batch;
  // The cache is emptied before anything is sent, because each event calls the game's supplier of
  // defaults. If that queues another currency report, it lands in the next batch and does not
  // disturb this loop.
  batch.swap(State().cache);
  for (const auto& [key, c] : batch) {
    Design::NewEvent(c.providers, c.eventName, true,
                     {std::string("currency"), c.currency, std::string("value"), c.value,
                      std::string("item_category"), c.item});
  }
}

void Analytics::Crash::Report(const std::string& type, const std::string& description,
                              const std::vector<std::string>& callStack) {
  // Needed here as well as in ApplicationLog, since other code can call Report directly.
  const Reporting guard;
  Jsoner json;
  json.Add("type", type);
  json.Add("description", WithoutUserFolders(description));
  for (size_t i = 0; i < callStack.size(); ++i)
    json.Add("stack" + std::to_string(i), WithoutFolders(callStack[i]));
  // Sent without the default parameters, so an error raised by their supplier can be reported
  // without calling it again.
  Design::NewEvent("kel_error", json.GetJsonAndClear(), Default);
}

namespace {

// Drops blanks and lowers the case: "My Game 2" becomes "mygame2".
std::string CrossId(const std::string& name) {
  std::string id;
  for (const char c : name) {
    if (!std::isspace(static_cast<unsigned char>(c)))
      id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return id;
}

}  // namespace

void Analytics::Ad::Cross::Show(const std::string& name, int32_t providers) {
  // Keys are spelled as std::string because, under some library versions, a bare literal becomes
  // the bool alternative of Value.
  Design::NewEvent(providers, "ad_cross_show", true, {std::string("id"), CrossId(name)});
}

void Analytics::Ad::Cross::Clicked(const std::string& name, int32_t providers) {
  Design::NewEvent(providers, "ad_cross_click", true, {std::string("id"), CrossId(name)});
}

// ---- The rest --------------------------------------------------------------------------------

void Analytics::SetUserProperty(const std::string& key, const std::string& value) {
  Platform::Log::Info(std::string(logName) + " SetUserProperty " + key + " : " + value);
  try {
    Sablefin::Proxy::Analytics::SetUserProperty(key, value);
  } catch (const std::exception& e) {
    // Logged and not thrown, so the post-load action goes on to its next property and to the wait
    // for remote configuration.
    Platform::Log::Exception(std::string(logName) + " SetUserProperty " + key + ": " + e.what());
  }
}

void Analytics::RateUs(int rate) {
  // Goes to "firebase,yandex" and carries the rating alone, without defaults.
  Design::NewEvent(Default | Yandex, "rate_us", false,
                   {std::string("rate_result"), static_cast<int32_t>(rate)});
}

void Analytics::ApplicationLog(const std::string& message, const std::string& stackTrace,
                               Platform::LogType type) {
  if (type != Platform::LogType::Error && type != Platform::LogType::Exception &&
      type != Platform::LogType::Warning)
    return;
  // The flag belongs to the thread, so an error on a worker is still queued while the main thread
  // is sending a report.
  if (reporting)
    return;
  Platform::LogEntry entry{type, message, stackTrace};
  if (!Platform::Log::OnMainThread()) {
    std::lock_guard lock(State().pendingLock);
    // Waits for DrainPending, which Pump runs once a frame on the main thread.
    State().pending.push_back(std::move(entry));
    return;
  }
  const Reporting guard;
  Send(entry);
}

void Analytics::Initialize() {
  auto& state = State();
  // A second pass would add another listener, and each error would then be reported twice.
  if (state.started)
    return;
  state.started = true;
  Platform::Log::Info(std::string(logName) + " Initialized");
  // Starts the fetch and gives up one frame without waiting for the answer, so loading goes on
  // alongside it; the post-load action below does the waiting. Both lambdas are coroutines and
  // capture nothing, which matters because captures live in the closure and not in the coroutine's
  // frame.
  Loader::AddPreloadAction(10, []() -> Platform::Task<> {
    RemoteConfig::WaitAndFetchRemoteConfig(0.0f);
    co_await Platform::NextFrame();
  });
  Loader::AddPostloadAction(80, []() -> Platform::Task<> {
    SetUserProperty("market", "google");
    SetUserProperty("app_type", "standard");
    co_await RemoteConfig::WaitForAnswer();
  });
  // Called on the thread that logs; the report itself goes out on the main thread.
  state.listener = Platform::Log::AddThreadedListener(
      [](const Platform::LogEntry& e) { ApplicationLog(e.message, e.stackTrace, e.type); });
  // Without this task, errors from other threads would stay in the pending list and currency
  // reports in the cache.
  Platform::RunTask(Pump());
}

}  // namespace Infrastructure
