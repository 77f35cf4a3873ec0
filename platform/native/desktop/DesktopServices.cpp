/*
 * Plays the phone's ad, analytics, config, billing, rating and sharing services on the desktop,
 * with outcomes taken from the settings. The game constructs the entry object and gets handles
 * from it; a handle call locks a weak pointer and runs a DesktopServices method on the live
 * instance. Methods change state on the calling thread, and replies go out as messages through the
 * answer thread. An ad spans frames: ShowAd starts it, and OnFrame or CloseAd ends it later
 * through FinishAd. The fetched remote values are the one piece of state the answer thread writes,
 * so they have their own mutex.
 */
#include "platform/native/desktop/DesktopServices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/device/Application.h"
#include "platform/device/Sharing.h"
#include "platform/engine/Engine.h"
#include "platform/files/Files.h"
#include "platform/native/desktop/AdOverlay.h"
#include "platform/native/desktop/AnswerThread.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {

constexpr const char* kPrefix = "[DesktopServices] ";
constexpr const char* kClassPrefix = "io.kelvane.sablefin.desktop.";
constexpr size_t kOwnLogLines = 500;

/// Holds the engine run's instance, so it is shut down with the engine.
struct DesktopServicesHost {
  std::shared_ptr<DesktopServices> services;
};

// Weak, so Current() turns to nullptr by itself once the instance is gone.
std::weak_ptr<DesktopServices> g_current;  // main thread only

/// "2024-05-01T12:00:00.123Z".
std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the fraction of the current second: 1714564800123 % 1000 is 123, the ".123"
  // of the example above.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 print as 2024-05.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

/// Purchase tokens are credentials: logs show only enough to tell two apart.
std::string MaskToken(const std::string& token) {
  // A short token is hidden whole, its length too, since four characters would give away much of
  // it. From 12 on at least eight stay hidden: a 16-character token starting with "abcd" logs as
  // "abcd****(16 characters)".
  if (token.size() < 12)
    return "****";
  return token.substr(0, 4) + "****(" + std::to_string(token.size()) + " characters)";
}

/// The parsed JSON, or the text itself when it is not JSON.
Json ParamsOf(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a parse failure comes back as a discarded value, which must be replaced
  // here because it is no usable JSON value.
  if (parsed.is_discarded())
    return Json(text);
  return parsed;
}

/// A service handle: each method runs on the live services, and throws once they are gone.
class ServiceObject : public NativeMethodTable {
 public:
  ServiceObject(const char* name, std::weak_ptr<DesktopServices> services)
      : NativeMethodTable(std::string(kClassPrefix) + name), services_(std::move(services)) {}

  // Registers `fn` under `name` and returns the handle, so calls chain. The closure holds the
  // services weakly: a handle the game keeps does not prolong their life. The bound functions
  // index args without a check of their own, so argumentCount must cover the highest index they
  // read, for example 2 for a function that uses a[1].
  template <class Fn>
  ServiceObject& Bind(std::string name, size_t argumentCount, Fn fn) {
    Method(name, argumentCount,
           [services = services_, where = className() + "." + name,
            fn = std::move(fn)](const std::vector<std::string>& args) -> NativeValue {
             // Held until the call returns, so the instance cannot be destroyed halfway through
             // fn.
             const std::shared_ptr<DesktopServices> live = services.lock();
             if (!live)
               throw std::runtime_error(where + ": the services have shut down");
             // A void result cannot be wrapped in a NativeValue, so such methods return an empty
             // one. The choice is made at compile time from the type of fn's result.
             if constexpr (std::is_void_v<decltype(fn(*live, args))>) {
               fn(*live, args);
               return {};
             } else {
               return NativeValue(fn(*live, args));
             }
           });
    return *this;
  }

 private:
  std::weak_ptr<DesktopServices> services_;
};

using Args = std::vector<std::string>;

std::shared_ptr<NativeObject> MakeAdService(const std::weak_ptr<DesktopServices>& s) {
  auto ad = std::make_shared<ServiceObject>("AdService", s);
  // Only isOnline and isReady return a value. How an interstitial or rewarded ad went reaches the
  // game later, as an "OnAdClosed" message.
  ad->Bind("isOnline", 0, [](DesktopServices& d, const Args&) { return d.IsOnline(); })
      .Bind("isReady", 1, [](DesktopServices& d, const Args& a) { return d.IsReady(a[0]); })
      .Bind("show", 2, [](DesktopServices& d, const Args& a) { d.ShowAd(a[0], a[1]); })
      .Bind("hide", 1, [](DesktopServices& d, const Args& a) { d.HideAd(a[0]); })
      .Bind("showAdMobDebugger", 0,
            [](DesktopServices& d, const Args&) { d.ShowDebugger("AdMob"); })
      .Bind("showMaxDebugger", 0,
            [](DesktopServices& d, const Args&) { d.ShowDebugger("AppLovin MAX"); });
  return ad;
}

std::shared_ptr<NativeObject> MakeAnalyticsService(const std::weak_ptr<DesktopServices>& s) {
  auto analytics = std::make_shared<ServiceObject>("AnalyticsService", s);
  analytics
      ->Bind("logEvent", 3, [](DesktopServices& d, const Args& a) { d.LogEvent(a[0], a[1], a[2]); })
      .Bind("setUserProperty", 2,
            [](DesktopServices& d, const Args& a) { d.SetUserProperty(a[0], a[1]); })
      .Bind("updateDefaultParams", 1,
            [](DesktopServices& d, const Args& a) { d.UpdateDefaultParams(a[0]); });
  return analytics;
}

std::shared_ptr<NativeObject> MakeRemoteConfigService(const std::weak_ptr<DesktopServices>& s) {
  auto remote = std::make_shared<ServiceObject>("RemoteConfigService", s);
  // The fetch returns nothing and reports by message, while a value is read directly and falls
  // back to the second argument until a fetch has succeeded.
  remote
      ->Bind("fetchRemoteConfig", 0, [](DesktopServices& d, const Args&) { d.FetchRemoteConfig(); })
      .Bind("getRemoteConfigValue", 2,
            [](DesktopServices& d, const Args& a) { return d.GetRemoteConfigValue(a[0], a[1]); });
  return remote;
}

std::shared_ptr<NativeObject> MakeBillingService(const std::weak_ptr<DesktopServices>& s) {
  auto billing = std::make_shared<ServiceObject>("BillingService", s);
  // Nothing here returns a value. getPurchases is answered by message; acknowledgePurchase and
  // consume send none, so the effect of a consume shows in the next purchase query.
  billing->Bind("getPurchases", 0, [](DesktopServices& d, const Args&) { d.GetPurchases(); })
      .Bind("acknowledgePurchase", 1,
            [](DesktopServices& d, const Args& a) { d.AcknowledgePurchase(a[0]); })
      .Bind("consume", 1, [](DesktopServices& d, const Args& a) { d.ConsumePurchase(a[0]); });
  return billing;
}

std::shared_ptr<NativeObject> MakeRateAppService(const std::weak_ptr<DesktopServices>& s) {
  auto rate = std::make_shared<ServiceObject>("RateAppService", s);
  rate->Bind("show", 0, [](DesktopServices& d, const Args&) { d.ShowRateApp(); });
  return rate;
}

std::shared_ptr<NativeObject> MakeSharingService(const std::weak_ptr<DesktopServices>& s) {
  auto sharing = std::make_shared<ServiceObject>("SharingService", s);
  sharing->Bind("shareText", 1, [](DesktopServices& d, const Args& a) { d.ShareText(a[0]); })
      .Bind("shareFile", 2, [](DesktopServices& d, const Args& a) { d.ShareFile(a[0], a[1]); })
      .Bind("shareLog", 0, [](DesktopServices& d, const Args&) { d.ShareLog(); });
  return sharing;
}

/// The entry object: hands out the eight service handles.
class EntryObject : public NativeMethodTable {
 public:
  explicit EntryObject(const std::shared_ptr<DesktopServices>& services)
      : NativeMethodTable(DesktopServices::kEntryClass) {
    // The handles get a weak pointer, so neither this object nor the handles keep the services
    // running after the engine lets go.
    const std::weak_ptr<DesktopServices> s = services;
    Getter("getAd", MakeAdService(s));
    Getter("getAnalytics", MakeAnalyticsService(s));
    Getter("getRemoteConfig", MakeRemoteConfigService(s));
    // Sign-in, cloud saves and privacy: the game holds them and calls nothing on them.
    Getter("getPlayServices", std::make_shared<ServiceObject>("PlayServices", s));
    Getter("getRateApp", MakeRateAppService(s));
    Getter("getSharing", MakeSharingService(s));
    Getter("getPrivacy", std::make_shared<ServiceObject>("PrivacyService", s));
    Getter("getBilling", MakeBillingService(s));
  }

 private:
  // The handle is made once and captured, so repeated calls of a getter on one entry object return
  // the same handle.
  void Getter(const char* name, std::shared_ptr<NativeObject> service) {
    Method(name, 0, [service = std::move(service)](const Args&) { return NativeValue(service); });
  }
};

}  // namespace

// ---- life ---------------------------------------------------------------------------------------

DesktopServices::DesktopServices(Setup setup)
    : settings_(std::move(setup.settings)),
      dataFolder_(std::move(setup.dataFolder)),
      overlayAds_(setup.overlay),
      bannerCards_(setup.bannerCard),
      purchases_(settings_.purchases),
      answers_(std::make_unique<AnswerThread>(setup.waitForAnswers)) {
  // The hook captures a bare `this`, so it must be removed before the object is gone; the
  // destructor does that. It is what makes a timed ad end.
  frameHook_ = Native::AddFrameHook([this] { OnFrame(); });
  Note(LogType::Log, std::string("Ready: ") + (settings_.online ? "online" : "offline") + ", ads " +
                         (overlayAds_ ? "drawn on screen" : "timed") + ", " +
                         std::to_string(purchases_.size()) + " purchase(s) at the store");
}

DesktopServices::~DesktopServices() {
  answers_.reset();  // first: its jobs use the members below
  Native::RemoveFrameHook(frameHook_);
  ad_.reset();
  bannerCard_.reset();
}

// Only the first construction in an engine run loads the settings and builds the services; later
// ones wrap the same instance in a new entry object. Settings and engine options are therefore
// read once per run, and state such as the purchases carries over between entry objects.
Native::Factory DesktopServices::EntryFactory() {
  return [](const std::vector<std::string>& args) -> std::shared_ptr<NativeObject> {
    if (!args.empty())
      throw std::runtime_error(std::string(kEntryClass) + " takes no arguments");
    Engine* engine = Engine::Current();
    if (engine == nullptr)
      throw std::runtime_error(std::string(kEntryClass) + " needs a running engine");
    DesktopServicesHost& host = engine->State<DesktopServicesHost>();
    if (!host.services) {
      const EngineOptions& options = engine->options();
      Setup setup;
      setup.settings = LoadServicesSettings(options.servicesFile);
      setup.dataFolder = Application::persistentDataPath();
      // A full-screen ad card has to be closed by someone, so Auto draws it only when there is a
      // window to tap in.
      const bool window = options.render && !options.offscreen && engine->window() != nullptr;
      // An engine option that is set wins over the settings file; the file's mode decides only
      // when it is unset. With no options and Auto, an off-screen run that renders gets overlay
      // false and bannerCard true: its ads are timed, its banners drawn.
      setup.overlay =
          options.adCards.value_or(setup.settings.overlay == AdOverlayMode::Always ||
                                   (setup.settings.overlay == AdOverlayMode::Auto && window));
      // A banner card waits for nothing, so an off-screen picture shows it too.
      setup.bannerCard = options.bannerCards.value_or(
          setup.settings.overlay == AdOverlayMode::Always ||
          (setup.settings.overlay == AdOverlayMode::Auto && options.render));
      setup.waitForAnswers = engine->virtualClock() != nullptr || options.reproducible;
      host.services = std::make_shared<DesktopServices>(std::move(setup));
      g_current = host.services;
    }
    return std::make_shared<EntryObject>(host.services);
  };
}

DesktopServices* DesktopServices::Current() {
  return g_current.lock().get();
}

// ---- ads ----------------------------------------------------------------------------------------

bool DesktopServices::IsOnline() const {
  return settings_.online;
}

// Being offline overrides the ready flag of each type, and an unknown type is never ready. ShowAd
// relies on this and does not check the connection itself.
bool DesktopServices::IsReady(const std::string& type) const {
  if (!settings_.online)
    return false;
  if (type == "interstitial")
    return settings_.interstitialReady;
  if (type == "rewarded")
    return settings_.rewardedReady;
  if (type == "banner")
    return settings_.bannerReady;
  return false;
}

// Banners are handled first and send no message. For other types each refusal below answers
// "OnAdClosed" with displayed false before it returns, so the game is not left waiting; an ad that
// does start is answered by FinishAd. A new early return needs its own answer.
void DesktopServices::ShowAd(const std::string& type, const std::string& placement) {
  if (type == "banner") {
    if (!IsReady(type)) {
      Note(LogType::Log, "No banner to show at " + placement);
      return;
    }
    // Only the change is logged. Showing a banner that is already up leaves its card alone, so the
    // card keeps the placement of the first call.
    if (!bannerShown_)
      Note(LogType::Log, "Banner shown at " + placement);
    bannerShown_ = true;
    if (bannerCards_ && !bannerCard_)
      bannerCard_ = std::make_unique<BannerCard>(placement);
    return;
  }
  if (type != "interstitial" && type != "rewarded") {
    Note(LogType::Warning, "Unknown ad type \"" + type + "\" at " + placement + "; not shown");
    AnswerAdClosed(false, false);
    return;
  }
  // Has to come before the emplace below, which would replace the running ad and lose its answer.
  // The refusal answers the new request; the running ad still gets its own answer when it ends.
  if (ad_) {
    Note(LogType::Warning,
         "An ad is already on screen; " + type + " at " + placement + " is not shown");
    AnswerAdClosed(false, false);
    return;
  }
  if (!IsReady(type)) {
    Note(LogType::Log, "No " + type + " ready for " + placement);
    AnswerAdClosed(false, false);
    return;
  }
  const bool rewarded = type == "rewarded";
  // An ad can be ready and still fail to display, and each type has its own setting for that. No
  // ad is started in this case, so the message is sent at once.
  if (!(rewarded ? settings_.rewardedDisplayed : settings_.interstitialDisplayed)) {
    Note(LogType::Log, "The " + type + " for " + placement + " failed to display");
    AnswerAdClosed(false, false);
    return;
  }

  ShowingAd& ad = ad_.emplace(ShowingAd{});
  ad.type = type;
  ad.placement = placement;
  // Unscaled: a game that freezes its time scale for the ad must still see it end.
  ad.startedAt = Time::state().unscaledTime;
  ad.seconds = settings_.adSeconds;
  // Fixed at the start; an interstitial never pays, whatever the settings say about rewarded ads.
  ad.paysReward = rewarded && settings_.rewardedRewarded;
  if (overlayAds_) {
    // The card's close callback locks a weak pointer, so it does nothing once the services are
    // gone. weak_from_this works only when a shared_ptr owns this object, as the entry factory
    // arranges; without one, closing the card would have no effect.
    ad.overlay =
        std::make_unique<AdOverlay>(type, placement, ad.paysReward, [weak = weak_from_this()] {
          if (auto services = weak.lock())
            services->CloseAd();
        });
    // Gives the card its full time at once, before the first OnFrame updates it.
    ad.overlay->SetSecondsLeft(ad.seconds);
  }
  NoteToGame("ad shown " + type + " " + placement);
}

void DesktopServices::HideAd(const std::string& type) {
  if (type != "banner") {
    Note(LogType::Log, "Only banners hide; \"" + type + "\" ignored");
    return;
  }
  // Hiding twice is harmless: the second call logs nothing and finds no card to remove.
  if (bannerShown_)
    Note(LogType::Log, "Banner hidden");
  bannerShown_ = false;
  bannerCard_.reset();
}

void DesktopServices::ShowDebugger(const std::string& network) {
  Note(LogType::Log, "The " + network + " debugger has nothing to show on the desktop");
}

AdOverlay* DesktopServices::overlay() const {
  return ad_ ? ad_->overlay.get() : nullptr;
}

// Advances the ad on screen once per frame. A drawn ad only has its countdown updated and waits to
// be closed, while a timed ad is ended here when its time is up.
void DesktopServices::OnFrame() {
  if (bannerCard_ && bannerCard_->card() == nullptr)
    bannerCard_.reset();  // torn down with its world; the next show draws a new one
  if (!ad_)
    return;
  // An ad of 5 seconds started at 10.0 has 3.0 left at 12.0 and goes negative after 15.0.
  const double left = ad_->seconds - (Time::state().unscaledTime - ad_->startedAt);
  if (ad_->overlay) {
    // Without this check an ad whose card vanished would stay in ad_ for good, and each later
    // ShowAd of a full-screen type would be refused as already on screen.
    if (!ad_->overlay->alive()) {
      CloseAd();  // its card was torn down: closed as by its control
      return;
    }
    ad_->overlay->SetSecondsLeft(left);
    // A drawn ad stays up past zero until its card is closed; the automatic end below is for timed
    // ads only.
    return;
  }
  // The small tolerance absorbs rounding in summed frame times. A remainder of 0.0000002 counts as
  // finished instead of costing one more frame.
  if (left <= 1e-6)
    FinishAd(true, ad_->paysReward);
}

// Does nothing without an ad on screen, so a second close cannot send a second "OnAdClosed".
void DesktopServices::CloseAd() {
  if (!ad_)
    return;
  // Same sum and tolerance as in OnFrame. Closing a 5-second ad after 2 seconds leaves 3, so it
  // reports displayed but no reward; after 5 seconds the reward is paid if the ad pays one.
  const bool complete = ad_->seconds - (Time::state().unscaledTime - ad_->startedAt) <= 1e-6;
  FinishAd(true, ad_->paysReward && complete);
}

// The common end of each ad that was really started. Requires ad_ to be set, which both callers
// check.
void DesktopServices::FinishAd(bool displayed, bool rewardEarned) {
  // Copied first, because type and placement are destroyed with ad_ on the next line.
  const std::string what = ad_->type + " " + ad_->placement;
  // Cleared before the answer goes out, so a game that replies by showing its next ad does not
  // find this one still on screen.
  ad_.reset();
  AnswerAdClosed(displayed, rewardEarned);
  NoteToGame("ad closed " + what + (rewardEarned ? ", reward earned" : ""));
}

void DesktopServices::AnswerAdClosed(bool displayed, bool rewardEarned) {
  Json payload = Json::object();
  // Both fields are sent as the strings "true" and "false", not as JSON booleans. A refused ad
  // sends {"displayed":"false","reward_earned":"false"}.
  payload["displayed"] = displayed ? "true" : "false";
  payload["reward_earned"] = rewardEarned ? "true" : "false";
  Answer("OnAdClosed", payload.dump());
}

// ---- analytics
// ------------------------------------------------------------------------------------

void DesktopServices::LogEvent(const std::string& providers, const std::string& name,
                               const std::string& json) {
  Json line = Json::object();
  line["call"] = "logEvent";
  line["providers"] = providers;
  line["event"] = name;
  // Parameters that parse are nested as real JSON, so they can be read without decoding twice;
  // other text is kept as a plain string.
  line["params"] = ParamsOf(json);
  AppendEvent(std::move(line));
}

void DesktopServices::SetUserProperty(const std::string& key, const std::string& value) {
  Json line = Json::object();
  line["call"] = "setUserProperty";
  line["key"] = key;
  line["value"] = value;
  AppendEvent(std::move(line));
}

void DesktopServices::UpdateDefaultParams(const std::string& json) {
  Json line = Json::object();
  line["call"] = "updateDefaultParams";
  line["params"] = ParamsOf(json);
  AppendEvent(std::move(line));
}

// Stamps the line and appends it, opening the file on the first event. A failure loses this one
// event and is logged, and the next call tries again from the start.
void DesktopServices::AppendEvent(Json line) {
  line["time"] = UtcNow();
  if (!events_.is_open()) {
    std::string error;
    if (!Files::EnsureDirectory(dataFolder_, &error)) {
      Note(LogType::Error, "No data folder for " + eventsFile().string() + ": " + error);
      return;
    }
    // Drops error flags left by an earlier failed write.
    events_.clear();
    // Appending keeps the events of earlier runs, and binary mode keeps each line end a single
    // byte.
    events_.open(eventsFile(), std::ios::out | std::ios::app | std::ios::binary);
  }
  // Invalid UTF-8 from the game is kept visible instead of failing the whole line.
  events_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  events_.flush();  // one line at a time: a killed process keeps what was written
  // Checked after the flush, since a buffered write may show its failure only when the data really
  // leaves.
  if (!events_) {
    Note(LogType::Error, "Cannot write " + eventsFile().string() + "; the event is lost");
    events_.close();  // reopened on the next event
  }
}

// ---- remote configuration
// ---------------------------------------------------------------------------

void DesktopServices::FetchRemoteConfig() {
  // Each call counts as an attempt, offline ones included, and the count is never reset during the
  // life of this instance.
  const int attempt = ++fetches_;
  // With fetchSucceedsOnTry at 3, attempts 1 and 2 fail and the third and later ones succeed, as
  // long as the run is online and fetchSucceeds is set.
  const bool succeeds =
      settings_.online && settings_.fetchSucceeds && attempt >= settings_.fetchSucceedsOnTry;
  Note(LogType::Log,
       "Remote config fetch " + std::to_string(attempt) + (succeeds ? " succeeds" : " fails"));
  if (!succeeds) {
    Answer("OnRemoteConfigFetchFailed", "");
    return;
  }
  // The values count as fetched when the answer leaves, as on a phone.
  answers_->Post([this, values = settings_.remoteValues] {
    {
      // Stored before the message is sent, so a game that reads a value in reply already sees the
      // new ones. The block releases the lock first, so sending never happens while it is held.
      // The job works on its own copy of the values and does not touch settings_.
      std::lock_guard lock(fetchedMutex_);
      fetched_ = values;
    }
    Native::SendMessage(kReceiver, "OnRemoteConfigFetched", values.dump());
  });
}

std::string DesktopServices::GetRemoteConfigValue(const std::string& key,
                                                  const std::string& fallback) const {
  // Locked because the answer thread may be storing values right now. A failed fetch leaves
  // fetched_ alone, so values from an earlier success stay readable.
  std::lock_guard lock(fetchedMutex_);
  if (!fetched_)
    return fallback;
  const auto it = fetched_->find(key);
  // A key that is missing or does not hold a string gives the fallback, not an error.
  return it != fetched_->end() && it->is_string() ? it->get<std::string>() : fallback;
}

// ---- billing
// --------------------------------------------------------------------------------------

void DesktopServices::GetPurchases() {
  Json payload = Json::object();
  // Being offline is answered as well, with success "false" and an empty list. An empty list alone
  // therefore does not mean that nothing is owned; success has to be read first.
  payload["success"] = settings_.online ? "true" : "false";
  payload["result"] = Json::array();
  if (settings_.online) {
    for (const StorePurchase& p : purchases_)
      payload["result"].push_back({{"sku", p.sku}, {"status", p.status}, {"token", p.token}});
  }
  Note(LogType::Log,
       "Purchase query: " + (settings_.online ? std::to_string(purchases_.size()) + " purchase(s)"
                                              : std::string("offline, failed")));
  Answer("OnPurchasesResult", payload.dump());
}

// Returns the first match or nullptr. The pointer goes into purchases_ and is invalid once that
// vector changes, so callers must finish with it before they erase.
StorePurchase* DesktopServices::FindPurchase(const std::string& token) {
  for (StorePurchase& p : purchases_) {
    if (p.token == token)
      return &p;
  }
  return nullptr;
}

void DesktopServices::AcknowledgePurchase(const std::string& token) {
  const StorePurchase* purchase = FindPurchase(token);
  if (purchase == nullptr) {
    Note(LogType::Warning, "Acknowledge: no purchase with token " + MaskToken(token));
    return;
  }
  // Acknowledging again is accepted and logged, but the token is stored only once.
  if (std::find(acknowledged_.begin(), acknowledged_.end(), token) == acknowledged_.end())
    acknowledged_.push_back(token);
  Note(LogType::Log, "Acknowledged " + purchase->sku + " (token " + MaskToken(token) + ")");
}

void DesktopServices::ConsumePurchase(const std::string& token) {
  const StorePurchase* purchase = FindPurchase(token);
  if (purchase == nullptr) {
    Note(LogType::Warning, "Consume: no purchase with token " + MaskToken(token));
    return;
  }
  // The loss happens once per token, not once per run: with two purchases, the first consume of
  // each is lost and the second goes through.
  if (settings_.failFirstConsume &&
      std::find(consumeFailed_.begin(), consumeFailed_.end(), token) == consumeFailed_.end()) {
    consumeFailed_.push_back(token);
    // A plain line: a fault the tester asked for is not the game's error to report.
    Note(LogType::Log, "Consume of " + purchase->sku + " (token " + MaskToken(token) +
                           ") lost, as set: the purchase stays at the store");
    return;
  }
  // Logged before the erase, because `purchase` points into the vector that the next line changes.
  Note(LogType::Log, "Consumed " + purchase->sku + " (token " + MaskToken(token) + ")");
  // Removes each entry with this token, should the settings list it more than once.
  std::erase_if(purchases_, [&](const StorePurchase& p) { return p.token == token; });
  std::erase(acknowledged_, token);
}

// ---- rating and sharing
// ------------------------------------------------------------------------------

void DesktopServices::ShowRateApp() {
  Note(LogType::Log,
       std::string("Rating flow answers ") + (settings_.rateAppAnswer ? "true" : "false"));
  // The payload is the bare word, not an object with fields as "OnAdClosed" sends.
  Answer("OnRateAppResult", settings_.rateAppAnswer ? "true" : "false");
}

// Writes one record into the shared folder. On failure it logs the reason itself and leaves
// `written` untouched, so callers only need to skip their success note.
bool DesktopServices::WriteShared(const std::string& kind, const std::string& content,
                                  std::filesystem::path* written) {
  std::string error;
  if (!Files::EnsureDirectory(sharedFolder(), &error)) {
    Note(LogType::Error,
         "Cannot share " + kind + " into " + sharedFolder().string() + ": " + error);
    return false;
  }
  // Time and count in the name, so a later run never overwrites an earlier share.
  std::string stamp = UtcNow();
  // Colons are not allowed in file names on every file system. The first text share of a run
  // becomes, for example, "2024-05-01T12-00-00.123Z-1-text.txt".
  for (char& c : stamp) {
    if (c == ':')
      c = '-';
  }
  std::filesystem::path file;
  // The count rises on each try, so a name that is taken simply leads to the next number.
  do {
    file = sharedFolder() / (stamp + "-" + std::to_string(++sharedCount_) + "-" + kind + ".txt");
  } while (std::filesystem::exists(file));
  if (!Files::WriteFileAtomically(file, content, &error)) {
    Note(LogType::Error, "Cannot share " + kind + " into " + file.string() + ": " + error);
    return false;
  }
  *written = file;
  return true;
}

// What the share sheet would get goes to the desktop's own sharing (the clipboard and the log)
// and is kept in shared/ as a record of the run.
void DesktopServices::ShareText(const std::string& text) {
  // Shared before the record is written, so a full disk or missing folder does not stop the share
  // itself.
  Sharing::ShareText(Application::productName(), text);
  std::filesystem::path file;
  if (WriteShared("text", text, &file)) {
    Note(LogType::Log,
         "Shared text (" + std::to_string(text.size()) + " bytes) into " + file.string());
  }
}

void DesktopServices::ShareFile(const std::string& path, const std::string& text) {
  std::filesystem::path file;
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined counts as absent. The share
  // goes ahead either way, and absence only turns the note into a warning.
  const bool present = std::filesystem::is_regular_file(path, ec);
  Sharing::ShareFile(path, text);
  if (WriteShared("file", "file: " + path + "\n\n" + text, &file)) {
    Note(present ? LogType::Log : LogType::Warning, "Shared the file " + path +
                                                        (present ? "" : " (it does not exist)") +
                                                        " with text into " + file.string());
  }
}

// Unlike the other shares, this one needs its record written first, because that file is what gets
// shared. If writing fails, nothing is shared.
void DesktopServices::ShareLog() {
  std::string content;
  for (const std::string& line : ownLog_)
    content += line + "\n";
  std::filesystem::path file;
  if (WriteShared("log", content, &file)) {
    Note(LogType::Log,
         "Shared its log (" + std::to_string(ownLog_.size()) + " lines) into " + file.string());
    Sharing::ShareFile(file, "");
  }
}

// ---- answers and the stand-in's own log
// ----------------------------------------------------------------

void DesktopServices::Answer(std::string method, std::string payload) {
  // The job owns both strings and uses nothing of this object. Jobs run in posting order, so the
  // game's messages leave in the order of the Answer calls.
  answers_->Post([method = std::move(method), payload = std::move(payload)] {
    Native::SendMessage(kReceiver, method, payload);
  });
}

void DesktopServices::Note(LogType type, const std::string& text) {
  Log::Write(type, kPrefix + text);
  // Any type other than Log and Warning is marked 'E'.
  const char level = type == LogType::Log ? 'I' : (type == LogType::Warning ? 'W' : 'E');
  // Drops the oldest line before adding the new one, so the log that ShareLog writes never exceeds
  // 500 lines.
  if (ownLog_.size() == kOwnLogLines)
    ownLog_.erase(ownLog_.begin());
  ownLog_.push_back(UtcNow() + " " + level + " " + text);
}

// Logs like Note and, when sendLogs is on, also sends the line to the game. The level is always
// "I", matching the plain log type used here.
void DesktopServices::NoteToGame(const std::string& text) {
  Note(LogType::Log, text);
  if (settings_.sendLogs)
    Answer("OnLogReceived", "I " + text);
}

}  // namespace Platform
