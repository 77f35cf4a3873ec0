/*
 * Bridges the game and the native Sablefin SDK in both directions. OnRuntimeInitialize() builds
 * the native entry object and fetches one handle per service, and the outgoing calls go through
 * those handles, doing nothing or giving a fallback where a handle is null. Incoming messages are
 * matched by name in kRoutes and queued under a lock; Update() later runs them and raises the
 * matching event slot. Handles, slots and the proxy instance share one BridgeState, while the
 * queue belongs to the Proxy object.
 */
#include "services/sablefin/Proxy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <string_view>

#include "framework/console/Console.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace Sablefin {

namespace {

using Handle = std::shared_ptr<Platform::NativeObject>;

// The native service objects, with entry as the one the others are fetched from. A null handle
// means its service could not be had, and the callers below allow for that.
struct Handles {
  Handle entry;
  Handle ad;
  Handle analytics;
  Handle remoteConfig;
  Handle playServices;
  Handle rateApp;
  Handle sharing;
  Handle privacy;
  Handle billing;
};

struct BridgeState {
  Handles handles;
  Proxy::Events events;
  Platform::Ref<Proxy> instance;
};

BridgeState& State() {
  return Platform::EngineState<BridgeState>();
}

std::string Log(const std::string& text) {
  return std::string(Proxy::logName) + text;
}

// Fetches a service object from another native object, which must not be null. A result of another
// type or an exception is logged and becomes null, so one failing getter does not stop those after
// it.
Handle CallNative(const Handle& object, const std::string& method) {
  try {
    auto value = object->Call(method, {});
    if (auto* handle = std::get_if<Handle>(&value))
      return *handle;
    Platform::Log::Warning(
        Log(" Error! Can't find field name " + object->ToString() + "->" + method));
  } catch (const std::exception& e) {
    Platform::Log::Warning(
        Log(" Error! Can't find field name " + object->ToString() + "->" + method));
    Platform::Log::Exception(e.what());
  }
  return nullptr;
}

void Call(const Handle& handle, const std::string& method, std::vector<std::string> args = {}) {
  if (handle)
    handle->Call(method, std::move(args));
}

// The fallback covers two cases, a null handle and an answer that is not a bool, so the caller
// chooses what an unknown state counts as.
bool CallBool(const Handle& handle, const std::string& method, std::vector<std::string> args,
              bool fallback) {
  if (!handle)
    return fallback;
  auto value = handle->Call(method, std::move(args));
  if (auto* b = std::get_if<bool>(&value))
    return *b;
  return fallback;
}

bool IsTrue(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative char values. "True"
  // and "TRUE" match; "1" or a text with spaces around it does not.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "true";
}

template <class Handler, class... Args>
void Raise(const Handler& current, Args&&... args) {
  if (!current)
    return;
  // A copy: a handler may clear or replace its own slot while it runs.
  const Handler handler = current;
  handler(std::forward<Args>(args)...);
}

// How each message's payload becomes its slot's argument.
template <auto Slot>
void AsText(Proxy::Events& events, const std::string& payload) {
  Raise(events.*Slot, payload);
}
template <auto Slot>
void AsFlag(Proxy::Events& events, const std::string& payload) {
  Raise(events.*Slot, IsTrue(payload));
}
template <auto Slot>
void Bare(Proxy::Events& events, const std::string& /*payload*/) {
  Raise(events.*Slot);
}

struct Route {
  std::string_view message;  // the wire name the SDK sends
  // A plain function pointer fits because each adapter takes its slot as a template argument,
  // which leaves them all with this one signature and lets the table be constexpr.
  void (*raise)(Proxy::Events& events, const std::string& payload);
  bool secret = false;  // tokens or saved data: never written out in full
};

using E = Proxy::Events;
// The array's size is deduced, so a new message needs just a slot in Events and a line here. The
// wire name and the slot name may differ, and the adapter must suit the slot's argument. Set the
// last field for payloads that must not be logged whole.
constexpr std::array kRoutes{
    Route{"OnAdClosed", AsText<&E::OnAdClosed>},
    Route{"OnRemoteConfigFetched", AsText<&E::OnRemoteConfigFetched>},
    Route{"OnRemoteConfigFetchFailed", Bare<&E::OnRemoteConfigFailed>},
    Route{"OnSignInResult", AsFlag<&E::OnPlayServiceSigninResult>},
    Route{"OnSaveResult", AsFlag<&E::OnPlayServiceSaveResult>},
    Route{"OnLoadResult", AsText<&E::OnPlayServiceLoadData>, true},
    Route{"OnRateAppResult", AsFlag<&E::OnRateAppResult>},
    Route{"OnPurchaseResult", AsText<&E::OnPurchaseResult>, true},
    Route{"OnSkuDetailsResult", AsText<&E::OnSkuDetailsResult>},
    Route{"OnPurchasesResult", AsText<&E::OnPurchasesResult>, true},
};

// Matches the whole name, case included. The pointer leads into the constant table, so a queued
// action can hold it long after this call.
const Route* FindRoute(std::string_view message) {
  for (const Route& route : kRoutes) {
    if (route.message == message)
      return &route;
  }
  return nullptr;
}

/// An unknown name is outside input of any length and bytes: a short, printable excerpt.
std::string Excerpt(std::string_view text) {
  constexpr size_t kLimit = 64;
  std::string shown;
  // Control characters become '?', so a name cannot break the log line. A name of 70 printable
  // characters shows its first 64 and then the dots.
  for (const char c : text.substr(0, kLimit))
    shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  if (text.size() > kLimit)
    shown += "...";
  return shown;
}

}  // namespace

// ---- Slots -----------------------------------------------------------------------------------

Proxy::Events& Proxy::events() {
  // Handed out by reference so that slots can be set or cleared in place. A queued message finds
  // the slot as it is when Update() runs it, not as it was on arrival.
  return State().events;
}

// ---- Outgoing --------------------------------------------------------------------------------

bool Proxy::Ad::Available() {
  return State().handles.ad != nullptr;
}
bool Proxy::Ad::IsOnline() {
  // Without an ad service the device counts as online, while IsReady() below falls back to false.
  return CallBool(State().handles.ad, "isOnline", {}, true);
}
bool Proxy::Ad::IsReady(const std::string& type) {
  return CallBool(State().handles.ad, "isReady", {type}, false);
}
void Proxy::Ad::Show(const std::string& type, const std::string& placement) {
  Call(State().handles.ad, "show", {type, placement});
}
void Proxy::Ad::Hide(const std::string& type) {
  Call(State().handles.ad, "hide", {type});
}
void Proxy::Ad::TestAdMob() {
  Call(State().handles.ad, "showAdMobDebugger");
}
KEL_CONSOLE_COMMAND(&Proxy::Ad::TestAdMob, "test", "admob", "");
void Proxy::Ad::TestMax() {
  Call(State().handles.ad, "showMaxDebugger");
}
KEL_CONSOLE_COMMAND(&Proxy::Ad::TestMax, "test", "applovin", "");

void Proxy::Analytics::SetUserProperty(const std::string& key, const std::string& value) {
  Call(State().handles.analytics, "setUserProperty", {key, value});
}
void Proxy::Analytics::UpdateDefaultParams(const std::string& value) {
  Call(State().handles.analytics, "updateDefaultParams", {value});
}
void Proxy::Analytics::LogEvent(const std::string& providers, const std::string& eventName,
                                const std::string& jsonParams) {
  Call(State().handles.analytics, "logEvent", {providers, eventName, jsonParams});
}

void Proxy::RemoteConfig::FetchRemoteConfig() {
  Call(State().handles.remoteConfig, "fetchRemoteConfig");
}
std::optional<std::string> Proxy::RemoteConfig::GetRemoteConfigValue(
    const std::string& key, const std::string& defaultValue) {
  // An empty result means that no service or no text answer was there; defaultValue goes to the
  // native side and is not substituted here.
  const Handle& handle = State().handles.remoteConfig;
  if (!handle)
    return std::nullopt;
  auto value = handle->Call("getRemoteConfigValue", {key, defaultValue});
  if (auto* text = std::get_if<std::string>(&value))
    return *text;
  return std::nullopt;
}

bool Proxy::Billing::Available() {
  return State().handles.billing != nullptr;
}
void Proxy::Billing::Acknowledge(const std::string& token) {
  Call(State().handles.billing, "acknowledgePurchase", {token});
}
void Proxy::Billing::Consume(const std::string& token) {
  Call(State().handles.billing, "consume", {token});
}
void Proxy::Billing::GetPurchases() {
  Call(State().handles.billing, "getPurchases");
}

void Proxy::Utils::ShowRateus() {
  const Handle& handle = State().handles.rateApp;
  // The handle is logged first because a null one makes the call below do nothing, leaving this
  // line as the only trace.
  Platform::Log::Info("objectRateApp: " + (handle ? handle->ToString() : std::string("null")));
  Call(handle, "show");
}
void Proxy::Utils::ShareText(const std::string& text) {
  Call(State().handles.sharing, "shareText", {text});
}
void Proxy::Utils::ShareFile(const std::string& path, const std::string& text) {
  Call(State().handles.sharing, "shareFile", {path, text});
}
void Proxy::Utils::ShareLog() {
  Call(State().handles.sharing, "shareLog");
}

// ---- Start-up --------------------------------------------------------------------------------

void Proxy::OnRuntimeInitialize() {
  auto& state = State();
  // One proxy at a time: a repeated start-up keeps the existing object and its handles.
  if (state.instance)
    return;
  Platform::Log::Info(Log("Initializing Sablefin..."));
  auto& object = Platform::GameObject::Create(kObjectName);
  state.instance = &object.AddComponent<Proxy>();
  // Keeps the object across scene loads; its Update() is what empties the message queue.
  Platform::DontDestroyOnLoad(object);
  // A failed construction is logged and leaves entry null. The proxy stays, the service handles
  // stay null, and outgoing calls take their null paths.
  try {
    state.handles.entry = Platform::Native::Construct(kEntryClass, {});
  } catch (const std::exception& e) {
    Platform::Log::Exception(Log(std::string(" ") + e.what()));
  }
  if (const Handle& entry = state.handles.entry) {
    auto& h = state.handles;
    h.ad = CallNative(entry, "getAd");
    h.analytics = CallNative(entry, "getAnalytics");
    h.remoteConfig = CallNative(entry, "getRemoteConfig");
    h.playServices = CallNative(entry, "getPlayServices");
    h.rateApp = CallNative(entry, "getRateApp");
    h.sharing = CallNative(entry, "getSharing");
    h.privacy = CallNative(entry, "getPrivacy");
    h.billing = CallNative(entry, "getBilling");
  }
  Platform::Log::Info(Log("Initialized Sablefin"));
}

// Purchase tokens and saved data stay out of the log: their length and first characters only.
std::string Proxy::Masked(const std::string& secret) {
  // A secret of 8 characters or fewer shows its length alone, as the first four would give away
  // half or more of it. "abcdefghijkl" becomes "abcd… (12 characters)".
  std::string text = secret.size() <= 8 ? std::string() : secret.substr(0, 4) + "… ";
  text += '(';
  text += std::to_string(secret.size());
  text += " characters)";
  return text;
}

Proxy* Proxy::instance() {
  return State().instance.get();
}

// The vector comes back empty, with room for 16 actions before it must grow.
std::vector<std::function<void()>> Proxy::Reserved() {
  std::vector<std::function<void()>> actions;
  actions.reserve(16);
  return actions;
}

// ---- Incoming --------------------------------------------------------------------------------

void Proxy::CallInMainThread(std::function<void()> action) {
  // Nothing runs here, even when the caller is already on the main thread: the action waits for
  // Update(), behind those queued before it. The lock lets any thread add to queued_.
  std::lock_guard lock(queueLock_);
  queued_.push_back(std::move(action));
}

void Proxy::OnNativeMessage(const std::string& method, const std::string& payload) {
  // Handled ahead of the route lookup, so SDK log lines need no entry in kRoutes and are not
  // echoed to the platform log.
  if (method == "OnLogReceived") {
    // Straight to the console's own queue, which takes lines from any thread.
    if (payload.empty())
      return;
    // The first character picks the colour: dark red for E, dark yellow for W, grey for the rest.
    // It stays in the line shown, and front() needs the empty check above.
    const Platform::Color color = payload.front() == 'E' ? Platform::Color{0.5f, 0.0f, 0.0f, 1.0f}
                                  : payload.front() == 'W'
                                      ? Platform::Color{0.5f, 0.46078432f, 0.007843138f, 1.0f}
                                      : Platform::Color{0.5f, 0.5f, 0.5f, 1.0f};
    Corvix::Console::AddLog(payload, color);
    return;
  }
  const Route* route = FindRoute(method);
  if (route == nullptr) {
    Platform::Log::Warning(Log(" Unknown message " + Excerpt(method)));
    return;
  }
  Platform::Log::Info(std::string(logName) + " " + method + " : " +
                      (route->secret ? Masked(payload) : payload));
  // The bridge's state is looked up when the action runs: this may be another thread.
  CallInMainThread([route, payload] {
    // Caught here rather than left to Update(), so that the log names the message whose handler
    // failed.
    try {
      route->raise(State().events, payload);
    } catch (const std::exception& e) {
      Platform::Log::Exception(Log(" " + std::string(route->message) + ": " + e.what()));
    }
  });
}

// Runs the queued actions in order of arrival. The loop ends only once queued_ is empty, so an
// action must not queue a successor without end.
void Proxy::Update() {
  // Swapped out so no lock is held while actions run; what they queue is taken in the next
  // round of this same drain.
  while (true) {
    {
      // The lock covers just this block, and the break releases it too. An action may therefore
      // call CallInMainThread() without deadlock.
      std::lock_guard lock(queueLock_);
      if (queued_.empty())
        break;
      // draining_ is empty at this point, so the swap empties queued_. New actions land in queued_
      // and cannot disturb the loop over draining_.
      draining_.swap(queued_);
    }
    for (const std::function<void()>& action : draining_) {
      if (!action)
        continue;
      // A throwing action is logged and the ones after it still run.
      try {
        action();
      } catch (const std::exception& e) {
        Platform::Log::Exception(Log(std::string(" ") + e.what()));
      }
    }
    // Must happen before the next swap, which would otherwise put finished actions back into
    // queued_ to run again.
    draining_.clear();
  }
}

}  // namespace Sablefin
