/*
 * Loads the prompt's settings after start-up, decides at state openings whether to show it, and
 * runs its shake and its closing. LoadSettings() passes the remote values through the setters into
 * the preferences and only then subscribes OnOpenState(), so ShouldOpen() judges by the updated
 * thresholds. An open popup keeps a countdown, shakeTime, which Pressed() refills and Update()
 * runs down. The subscription and this run's interval live in InternetState, apart from any popup
 * instance.
 */
#include "services/prompts/Popup_Internet.h"

#include <algorithm>
#include <optional>

#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"
#include "services/profile/Profile.h"

namespace {

constexpr const char* kLog = "[Internet] ";

struct InternetState {
  // Zero means OnOpenState() is not subscribed yet; LoadSettings() tests it so that a second run
  // adds no second handler.
  int subscription = 0;
  /// This run's interval when the remote one was below 1 and so not stored.
  std::optional<int> interval;
};

InternetState& State() {
  return Platform::EngineState<InternetState>();
}

/// A remote text writes its line breaks as a backslash and an n.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound on i + 1 lets a backslash at the very end be copied as it is. Real line breaks, as
    // in the default text, pass through unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string Popup_Internet::Text() {
  return Platform::Prefs::GetString(kTextKey, kDefaultText);
}
void Popup_Internet::SetText(const std::string& value) {
  Platform::Prefs::SetString(kTextKey, value);
}
int Popup_Internet::MinSession() {
  return Platform::Prefs::GetInt(kMinSessionKey, 0);
}
void Popup_Internet::SetMinSession(int value) {
  Platform::Prefs::SetInt(kMinSessionKey, value);
}
int Popup_Internet::MinLevel() {
  return Platform::Prefs::GetInt(kMinLevelKey, 5);
}
void Popup_Internet::SetMinLevel(int value) {
  Platform::Prefs::SetInt(kMinLevelKey, value);
}

// This run's interval wins over the preference: with 3 stored and 0 sent remotely, the result is 1
// while 3 stays stored.
int Popup_Internet::LevelInterval() {
  // An edited preference below 1 divides nothing either.
  return std::max(1, State().interval.value_or(Platform::Prefs::GetInt(kLevelIntervalKey, 1)));
}

void Popup_Internet::SetLevelInterval(int value) {
  if (value < 1) {
    Platform::Log::Info(std::string(kLog) + "Level interval " + std::to_string(value) +
                        " is below 1: every level counts this run, the stored one stays");
    State().interval = 1;
    return;
  }
  // Without the reset, an earlier override would go on hiding the value stored here.
  State().interval.reset();
  Platform::Prefs::SetInt(kLevelIntervalKey, value);
}

void Popup_Internet::OnRuntimeInitialize() {
  Infrastructure::Loader::AddPostloadAction(kLoaderOrder, LoadSettings);
}

Platform::Task<> Popup_Internet::LoadSettings() {
  using Remote = Infrastructure::Analytics::RemoteConfig;
  SetText(WithLineBreaks(Remote::Get("internet_popup_text", Text())));
  SetMinSession(Remote::Get("internet_popup_session", static_cast<int32_t>(MinSession())));
  SetMinLevel(Remote::Get("internet_popup_level", static_cast<int32_t>(MinLevel())));
  // The raw preference is handed over, not LevelInterval(), whose override or floor of 1 could
  // then be stored in its place.
  SetLevelInterval(
      Remote::Get("internet_popup_interval", Platform::Prefs::GetInt(kLevelIntervalKey, 1)));
  InternetState& s = State();
  if (s.subscription == 0)
    s.subscription = Corvix::GameManager::OnOpenState().Subscribe(OnOpenState);
  co_await Platform::NextFrame();
}

bool Popup_Internet::ShouldOpen(const Corvix::GameState* state) {
  const int level = Infrastructure::Profile::Level();
  // With an interval of 3 and a first level of 5, level 3 passes here but fails MinLevel() below,
  // 5 fails here, and 6 passes both.
  if (level % LevelInterval() != 0)
    return false;
  if (state == nullptr || Infrastructure::Ad::IsOnline())
    return false;
  if (Infrastructure::Profile::Sessions() < MinSession())
    return false;
  return level >= MinLevel() && state->gameObject().name().find("Main") != std::string::npos;
}

void Popup_Internet::OnOpenState(Corvix::GameState* state) {
  if (ShouldOpen(state))
    Corvix::GameManager::OpenPopup<Popup_Internet>();
}

void Popup_Internet::Start() {
  Corvix::LocalText::Show(description.get(), Text());
  if (backButton) {
    // The handler tests this reference first, so a click that outlives the popup does nothing.
    const Platform::Ref<Popup_Internet> self(this);
    backButton->onClick.Subscribe([self] {
      if (self)
        self->Pressed();
    });
  }
  // The first child is what shakes, not the popup's root; without one, Update() only counts down.
  if (Platform::Transform* first = transform().GetChild(0))
    window_ = first->gameObject().rectTransform();
  Infrastructure::Analytics::Design::NewEvent(Infrastructure::Analytics::Default, "netpop_open",
                                              true);
  Corvix::UiShowHide::ShowAll(gameObject());
}

void Popup_Internet::Pressed() {
  if (Infrastructure::Ad::IsOnline()) {
    Infrastructure::Analytics::Design::NewEvent(Infrastructure::Analytics::Default, "netpop_close",
                                                true);
    // Closing goes through the manager because this class's own Back() is empty.
    Corvix::GameManager::Back(this);
    return;
  }
  shakeTime = kShakeSeconds;
}

void Popup_Internet::Update() {
  if (shakeTime <= 0.0f)
    return;
  shakeTime -= Platform::Time::unscaledDeltaTime();
  if (!window_)
    return;
  // The frame that ends the countdown puts the window back at its origin: at 0.2 s a frame, 0.5
  // falls to 0.3 and 0.1, both random offsets, then below zero, which recentres it.
  if (shakeTime > 0.0f)
    window_->setAnchoredPosition({Platform::Random::Range(-kShakeReach, kShakeReach), 0.0f});
  else
    window_->setAnchoredPosition({0.0f, 0.0f});
}
