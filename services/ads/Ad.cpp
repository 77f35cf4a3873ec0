/*
 * Runs full-screen advertisements and the banner, which take separate paths. A rewarded or
 * interstitial request passes a type check and the place rule, then waits for the SDK's closing
 * message, which restores the time scale and answers the caller; if the SDK showed nothing, a
 * cross promotion decides the answer instead. The banner is polled: the game sets a wish, AdMono's
 * loop turns changes of it into Show and Hide calls, and LateUpdate draws the strip from the
 * resulting flag. Both paths share one AdState, and the banner part exists only after loading has
 * completed.
 */
#include "services/ads/Ad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/window/Screen.h"
#include "services/analytics/Analytics.h"
#include "services/config/Config.h"
#include "services/crossad/CrossAds.h"
#include "services/loader/Loader.h"
#include "services/profile/Profile.h"
#include "services/sablefin/Proxy.h"

namespace Infrastructure {

namespace {

struct AdState {
  // What the game wants; bannerVisibility below is what the loop last asked of the SDK. The two
  // may differ for a moment, or for as long as the place rule refuses the banner.
  bool banner = false;
  bool freeze = true;
  std::function<bool(const Ad::Place&)> canShow;
  bool bannerVisibility = false;
  bool started = false;
};

AdState& State() {
  return Platform::EngineState<AdState>();
}

// Runs a caller's callback so that a std::exception from it is logged and does not reach the SDK's
// message handler. An empty callback is skipped. Args is deduced from the callback and from the
// arguments alike, so their types must match exactly: an int for a function<void(bool)> does not
// compile.
template <class... Args>
void SafeCall(const std::function<void(Args...)>& callback, Args... args) {
  if (!callback)
    return;
  try {
    callback(args...);
  } catch (const std::exception& e) {
    Platform::Log::Exception(std::string("[Ad] ") + e.what());
  }
}

/// The largest share of the screen height a remote value may give the banner strip.
constexpr float kMaxBannerShare = 0.5f;

/// A promotion video in place of the advertisement the SDK did not show.
void CrossPromotion(std::function<void(bool, bool)> onClose) {
  CrossAd::CrossAds::Display(std::move(onClose));
}

}  // namespace

const Ad::Place& Ad::Place::Banner() {
  static const Place banner(Type::Banner, "banner");
  return banner;
}

bool& Ad::Banner() {
  return State().banner;
}
bool& Ad::FreezTimeWhenShowingAd() {
  return State().freeze;
}
std::function<bool(const Ad::Place&)>& Ad::CanShow() {
  return State().canShow;
}
bool Ad::bannerVisibility() {
  return State().bannerVisibility;
}
bool Ad::IsOnline() {
  return Sablefin::Proxy::Ad::IsOnline();
}

// A ready cross promotion counts as loaded because ShowInternal falls back to it when the SDK
// shows nothing.
bool Ad::IsLoaded(Type type) {
  return Sablefin::Proxy::Ad::IsReady(AdTypeToString(type)) || CrossAd::CrossAds::IsAvailable();
}

bool Ad::CanShowAdPlace(const Place& place) {
  // A rule set by the game replaces the no-ads check altogether, so it can let an interstitial
  // through even when Profile::NoAds() is true. Without a rule, no-ads stops interstitials and
  // banners but leaves rewarded places open.
  if (const auto& rule = State().canShow)
    return rule(place);
  if (place.type == Type::Interstitial || place.type == Type::Banner)
    return !Profile::NoAds();
  return true;
}

Ad::Type Ad::StringToAdType(const std::string& text) {
  std::string lower = text;
  // Matching ignores case, so "Rewarded" gives Type::Rewarded; unknown text gives Null. The
  // unsigned char parameter matters because tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "interstitial")
    return Type::Interstitial;
  if (lower == "rewarded")
    return Type::Rewarded;
  if (lower == "banner")
    return Type::Banner;
  return Type::Null;
}

std::string Ad::AdTypeToString(Type type) {
  switch (type) {
    case Type::Interstitial:
      return "interstitial";
    case Type::Rewarded:
      return "rewarded";
    case Type::Banner:
      return "banner";
    default:
      return "";
  }
}

void Ad::ShowRewarded(const Place& place, std::function<void(bool)> callback) {
  if (place.type != Type::Rewarded) {
    Platform::Log::Error("Type mismatch on Ad.ShowRewarded(" + place.name + ")!");
    return;
  }
  ShowInternal(place, [callback = std::move(callback)](bool success) {
    // The popup opens before the caller hears the result, and also when a video was shown but
    // closed without earning the reward.
    if (!success) {
      if (auto* popup = Corvix::GameManager::OpenPopup<Corvix::Popup_Confirm>())
        popup->Setup("There's no AD available right now!", true, false, nullptr);
    }
    SafeCall(callback, success);
  });
}

bool Ad::Showing() {
  // The installed handler doubles as the flag: ShowInternal sets it and the closing message clears
  // it. It is therefore already false while a cross promotion plays.
  return static_cast<bool>(Sablefin::Proxy::events().OnAdClosed);
}

void Ad::ShowInterstitial(const Place& place, std::function<void()> callback) {
  if (place.type != Type::Interstitial) {
    Platform::Log::Error("Type mismatch on Ad.ShowInterstitial(" + place.name + ")!");
    return;
  }
  ShowInternal(place, [callback = std::move(callback)](bool) { SafeCall(callback); });
}

// The common path of both full-screen kinds. A refused place answers false at once, before the
// time scale or the SDK is touched.
void Ad::ShowInternal(const Place& place, std::function<void(bool)> callback) {
  if (!CanShowAdPlace(place)) {
    SafeCall(callback, false);
    return;
  }
  Analytics::Design::UpdateDefaultParams();
  // Read before the freeze below, so that finish puts back the game's own speed: a game running at
  // 0.5 returns to 0.5, not to 1.
  const float timeScale = Platform::Time::timeScale();
  auto finish = [callback, timeScale](bool result) {
    Platform::Time::setTimeScale(timeScale);
    SafeCall(callback, result);
  };
  // Without the advertising service no closing message would ever come: the request takes
  // the not-shown path at once instead of waiting for good.
  if (!Sablefin::Proxy::Ad::Available()) {
    CrossPromotion([finish](bool displayed, bool rewarded) { finish(displayed && rewarded); });
    return;
  }
  Sablefin::Proxy::events().OnAdClosed = [finish](const std::string& payload) {
    Sablefin::Proxy::events().OnAdClosed = nullptr;
    AdClosedResult result;
    // Parsing without exceptions yields a discarded value for malformed text. The result then
    // keeps its defaults, which counts as not displayed and leads to the cross promotion.
    const auto json = Platform::Json::parse(payload, nullptr, false);
    if (!json.is_discarded())
      Platform::FromJson(json, result, "OnAdClosed");
    if (result.displayed == "true") {
      finish(result.reward_earned == "true");
      return;
    }
    // Time stays frozen through the promotion, since only finish restores it. The reward needs
    // both flags: displayed but not rewarded answers false.
    CrossPromotion([finish](bool displayed, bool rewarded) { finish(displayed && rewarded); });
  };
  // Comes after the time scale was saved and the handler installed, so a closing message finds
  // both in place.
  if (State().freeze)
    Platform::Time::setTimeScale(0.0f);
  Sablefin::Proxy::Ad::Show(AdTypeToString(place.type), place.name);
}

void Ad::Initialize() {
  if (State().started)
    return;
  State().started = true;
  Platform::Log::Info("[Ad] Initialized ");
  Loader::OnLoadCompleted().Subscribe([] {
    // The height is written back into the shared configuration, where StripHeight reads it. A
    // remote value outside 0 to 0.5 leaves the configured height as it was.
    auto& places = Config::AdPlaces();
    places.bannerHeight = Analytics::RemoteConfig::GetInRange(
        "ad_banner_height", places.bannerHeight, 0.0f, kMaxBannerShare);
    auto& object = Platform::GameObject::Create("AdMono");
    object.AddComponent<AdMono>();
    Platform::DontDestroyOnLoad(object);
  });
}

int Ad::AdMono::StripHeight(int screenHeight) {
  const double h = static_cast<double>(Config::AdPlaces().bannerHeight) * screenHeight;
  // Whatever the configured share, the strip fits on the screen, so the conversion is defined.
  if (!(h > 0.0))
    return 0;
  const double fitted = std::min(h, static_cast<double>(screenHeight));
  // A share of 0.0625 on 1000 pixels gives 62.5 and so 62; on 1016 pixels it gives 63.5 and so 64.
  return static_cast<int>(std::nearbyint(fitted));  // the default rounding: halves to even
}

void Ad::AdMono::Start() {
  // Its own overlay canvas in screen pixels, above every screen of the game.
  auto& canvasObject = Platform::GameObject::CreateUI("BannerStrip", &transform());
  auto& canvas = canvasObject.AddComponent<Platform::Canvas>();
  canvas.sortingOrder = 30000;
  auto& band = Platform::GameObject::CreateUI("Band", &canvasObject.transform());
  auto& image = band.AddComponent<Platform::Image>();
  image.color = {0.0f, 0.0f, 0.0f, 1.0f};
  image.raycastTarget = false;
  Platform::RectTransform& rect = *band.rectTransform();
  // The anchors span the full width at the bottom edge and the pivot sits on that edge, so
  // LateUpdate needs to set only a height and the strip grows upwards.
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 0.0f};
  rect.pivot = {0.5f, 0.0f};
  strip_ = &band;
  band.SetActive(false);
  StartCoroutine(Loop());
}

void Ad::AdMono::LateUpdate() {
  Platform::GameObject* band = strip_.get();
  // The strip is empty until Start has made it.
  if (band == nullptr)
    return;
  const bool shown = State().bannerVisibility;
  if (band->activeSelf() != shown)
    band->SetActive(shown);
  if (shown) {
    Platform::RectTransform& rect = *band->rectTransform();
    // Worked out every frame while shown, so a change of screen height is followed at once. A
    // width delta of 0 keeps the full width given by the anchors.
    rect.sizeDelta = {0.0f, static_cast<float>(StripHeight(Platform::Screen::height()))};
  }
}

Platform::Task<> Ad::AdMono::Loop() {
  while (true) {
    auto& state = State();
    // Acts only on changes, so the SDK gets one Show and later one Hide, not a call per pass. The
    // place rule is asked again each time: when no-ads becomes true, the banner goes on the next
    // pass without the game clearing its wish.
    if (state.banner && CanShowAdPlace(Place::Banner())) {
      if (!state.bannerVisibility) {
        state.bannerVisibility = true;
        Sablefin::Proxy::Ad::Show("banner", "main_banner");
      }
    } else if (state.bannerVisibility) {
      state.bannerVisibility = false;
      Sablefin::Proxy::Ad::Hide("banner");
    }
    // Real time, because ShowInternal may have set the time scale to 0.
    co_await Platform::WaitForSecondsRealtime(0.1f);
  }
}

}  // namespace Infrastructure
