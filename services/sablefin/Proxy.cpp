#include "services/sablefin/Proxy.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace Sablefin {

namespace {

using Handle = std::shared_ptr<Platform::NativeObject>;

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

struct Slots {
  std::function<void(const std::string&)> onAdClosed;
  std::function<void(const std::string&)> onRemoteConfigFetched;
  std::function<void()> onRemoteConfigFailed;
  std::function<void(bool)> onSigninResult;
  std::function<void(bool)> onSaveResult;
  std::function<void(const std::string&)> onLoadData;
  std::function<void(bool)> onRateAppResult;
  std::function<void(const std::string&)> onPurchaseResult;
  std::function<void(const std::string&)> onSkuDetailsResult;
  std::function<void(const std::string&)> onPurchasesResult;
};

struct BridgeState {
  Handles handles;
  Slots slots;
  Platform::Ref<Proxy> instance;
};

BridgeState& State() {
  return Platform::EngineState<BridgeState>();
}

std::string Log(const std::string& text) {
  return std::string(Proxy::logName) + text;
}

/// Purchase tokens and saved data stay out of the log: their length and first characters only.
std::string Masked(const std::string& payload) {
  std::string text = payload.size() <= 8 ? std::string() : payload.substr(0, 4) + "… ";
  text += '(';
  text += std::to_string(payload.size());
  text += " characters)";
  return text;
}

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
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "true";
}

template <class Handler, class... Args>
void Raise(const char* slot, const Handler& current, Args&&... args) {
  if (!current)
    return;
  // A copy: a handler may clear or replace its own slot while it runs.
  const Handler handler = current;
  try {
    handler(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    Platform::Log::Exception(Log(std::string(" ") + slot + ": " + e.what()));
  }
}

}  // namespace

// ---- Slots -----------------------------------------------------------------------------------

std::function<void(const std::string&)>& Proxy::Events::OnAdClosed() {
  return State().slots.onAdClosed;
}
std::function<void(const std::string&)>& Proxy::Events::OnRemoteConfigFetched() {
  return State().slots.onRemoteConfigFetched;
}
std::function<void()>& Proxy::Events::OnRemoteConfigFailed() {
  return State().slots.onRemoteConfigFailed;
}
std::function<void(bool)>& Proxy::Events::OnPlayServiceSigninResult() {
  return State().slots.onSigninResult;
}
std::function<void(bool)>& Proxy::Events::OnPlayServiceSaveResult() {
  return State().slots.onSaveResult;
}
std::function<void(const std::string&)>& Proxy::Events::OnPlayServiceLoadData() {
  return State().slots.onLoadData;
}
std::function<void(bool)>& Proxy::Events::OnRateAppResult() {
  return State().slots.onRateAppResult;
}
std::function<void(const std::string&)>& Proxy::Events::OnPurchaseResult() {
  return State().slots.onPurchaseResult;
}
std::function<void(const std::string&)>& Proxy::Events::OnSkuDetailsResult() {
  return State().slots.onSkuDetailsResult;
}
std::function<void(const std::string&)>& Proxy::Events::OnPurchasesResult() {
  return State().slots.onPurchasesResult;
}

// ---- Outgoing --------------------------------------------------------------------------------

bool Proxy::Ad::Available() {
  return State().handles.ad != nullptr;
}
bool Proxy::Ad::IsOnline() {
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
void Proxy::Ad::TestMax() {
  Call(State().handles.ad, "showMaxDebugger");
}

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
  const Handle& handle = State().handles.remoteConfig;
  if (!handle)
    return std::nullopt;
  auto value = handle->Call("getRemoteConfigValue", {key, defaultValue});
  if (auto* text = std::get_if<std::string>(&value))
    return *text;
  return std::nullopt;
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
  if (state.instance)
    return;
  Platform::Log::Info(Log("Initializing Sablefin..."));
  auto& object = Platform::GameObject::Create(kObjectName);
  state.instance = &object.AddComponent<Proxy>();
  Platform::DontDestroyOnLoad(object);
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

Proxy* Proxy::instance() {
  return State().instance.get();
}

std::vector<std::function<void()>> Proxy::Reserved() {
  std::vector<std::function<void()>> actions;
  actions.reserve(16);
  return actions;
}

// ---- Incoming --------------------------------------------------------------------------------

void Proxy::CallInMainThread(std::function<void()> action) {
  std::lock_guard lock(lock_);
  mainThreadActions_.push_back(std::move(action));
}

void Proxy::OnNativeMessage(const std::string& method, const std::string& payload) {
  if (method == "OnLogReceived")
    return;  // the SDK's own log has no console to go to yet
  // Tokens and saved data are never written out in full.
  const bool secret =
      method == "OnPurchasesResult" || method == "OnPurchaseResult" || method == "OnLoadResult";
  Platform::Log::Info(std::string(logName) + " " + method + " : " +
                      (secret ? Masked(payload) : payload));
  auto& slots = State().slots;
  std::function<void()> action;
  if (method == "OnAdClosed") {
    action = [&slots, payload] { Raise("OnAdClosed", slots.onAdClosed, payload); };
  } else if (method == "OnRemoteConfigFetched") {
    action = [&slots, payload] {
      Raise("OnRemoteConfigFetched", slots.onRemoteConfigFetched, payload);
    };
  } else if (method == "OnRemoteConfigFetchFailed") {
    action = [&slots] { Raise("OnRemoteConfigFailed", slots.onRemoteConfigFailed); };
  } else if (method == "OnSignInResult") {
    action = [&slots, payload] { Raise("OnSignInResult", slots.onSigninResult, IsTrue(payload)); };
  } else if (method == "OnSaveResult") {
    action = [&slots, payload] { Raise("OnSaveResult", slots.onSaveResult, IsTrue(payload)); };
  } else if (method == "OnLoadResult") {
    action = [&slots, payload] { Raise("OnLoadResult", slots.onLoadData, payload); };
  } else if (method == "OnRateAppResult") {
    action = [&slots, payload] {
      Raise("OnRateAppResult", slots.onRateAppResult, IsTrue(payload));
    };
  } else if (method == "OnPurchaseResult") {
    action = [&slots, payload] { Raise("OnPurchaseResult", slots.onPurchaseResult, payload); };
  } else if (method == "OnSkuDetailsResult") {
    action = [&slots, payload] { Raise("OnSkuDetailsResult", slots.onSkuDetailsResult, payload); };
  } else if (method == "OnPurchasesResult") {
    action = [&slots, payload] { Raise("OnPurchasesResult", slots.onPurchasesResult, payload); };
  } else {
    Platform::Log::Warning(Log(" Unknown message " + method));
    return;
  }
  CallInMainThread(std::move(action));
}

void Proxy::Update() {
  std::lock_guard lock(lock_);
  // Actions queued by a running action run in this same drain.
  for (size_t i = 0; i < mainThreadActions_.size(); ++i) {
    std::function<void()> action = mainThreadActions_[i];
    if (!action)
      continue;
    try {
      action();
    } catch (const std::exception& e) {
      Platform::Log::Exception(Log(std::string(" ") + e.what()));
    }
  }
  mainThreadActions_.clear();
}

}  // namespace Sablefin
