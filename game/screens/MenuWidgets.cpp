/*
 * Runs the menu's campaign road, lucky-spin label and daily reward from the values in the profile
 * and configuration. For the daily reward, the load step first settles the shared settings in
 * place; countdown, click and reminder then read the same settings and the same stored timer. Work
 * that finishes later, such as lighting marks, popup answers and button presses, holds a Ref and
 * tests it before use, since the object may be gone by then.
 */
#include "game/screens/MenuWidgets.h"

#include <string>

#include "framework/core/ButtonEx.h"
#include "framework/core/Utils.h"
#include "framework/localization/LocalKit.h"
#include "framework/localization/LocalText.h"
#include "framework/notifications/MobileNotification.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/storage/Timer.h"
#include "game/config/Config.h"
#include "game/profile/Profile.h"
#include "game/screens/Popup_Reward.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Text.h"
#include "services/analytics/Analytics.h"
#include "services/profile/Profile.h"

namespace {

/// How long after the road is set up each mark lights, one after another.
constexpr float kMarkInterval = 0.4f;
/// After the reward popup, the road relights this long after it closes.
constexpr float kRestartDelay = 1.5f;

}  // namespace

void UiCampaignLevelRoad::Setup(bool openRewardPopUp, float waitForUiShow) {
  // Level is the one to play next: level 3 gives 2 marks, level 4 gives 0. Level 1 gives 0 as
  // well, so the collected flag is what tells a finished block from a fresh start.
  const int levelsDone = (Kel::Profile::Level() - 1) % 3;
  // A finished block whose reward is still waiting shows all three marks lit.
  const bool rewardWaiting = levelsDone == 0 && !Kel::Profile::CampaignRewardCollected();
  // A second set-up (after the reward was taken) must not be relit by the first one's marks.
  for (const Platform::RoutineHandle& pending : pendingMarks_)
    StopCoroutine(pending);
  pendingMarks_.clear();
  for (size_t i = 0; i < doneImages.size(); ++i) {
    Platform::Ref<Platform::GameObject> mark = doneImages[i];
    if (!mark)
      continue;
    // Each mark goes dark first, so a repeated set-up starts from a clean road and only the
    // delayed calls light it.
    mark->SetActive(false);
    if (static_cast<int>(i) < levelsDone || rewardWaiting) {
      // With a wait of 1.5 s the third mark lights at 2 * 0.4 + 1.5 = 2.3 s. The handle is kept so
      // that the next set-up can cancel it.
      pendingMarks_.push_back(
          DelayCall(static_cast<float>(i) * kMarkInterval + waitForUiShow, [mark] {
            if (mark)
              mark->SetActive(true);
          }));
    }
  }
  if (!openRewardPopUp || !rewardWaiting)
    return;
  Popup_Reward* popup = Corvix::GameManager::OpenPopup<Popup_Reward>();
  if (popup == nullptr)
    return;
  const Platform::Ref<UiCampaignLevelRoad> self(this);
  // Taken or declined, the block's reward is spent and the marks go dark.
  popup->SetCampaignReward([self] {
    // Set before the road is rebuilt, because Setup reads this flag; the other way round it would
    // light all three marks again. It is also set when the widget is gone, so the reward is still
    // spent.
    Kel::Profile::SetCampaignRewardCollected(true);
    if (self)
      self->Setup(false, kRestartDelay);
  });
}

// The level is read on each enable, so a change made while the label stays visible shows only
// after the next one.
void UiLuckySpinLock::OnEnable() {
  Platform::Text* text = label ? label.get() : gameObject().GetComponent<Platform::Text>();
  if (text == nullptr)
    return;
  Corvix::LocalText::Show(text, "LEVEL {0}", {std::to_string(Kel::Profile::LuckyLevel())});
}

// ---- Daily reward -----------------------------------------------------------------------

void UiDailyReward::OnLoadCompleted() {
  Platform::Log::Info("[Daily Reward] Initialized daily reward.");
  // A reference into the shared configuration: what is written here is what the countdown, click
  // and reminder see.
  Kel::Model::DailyReward& settings = Kel::Config::DailyReward();
  const std::string text = Infrastructure::Analytics::RemoteConfig::Get("dailyreward", "");
  // A text shorter than five characters counts as absent, and the two single-value keys below are
  // tried instead.
  if (text.size() >= 5) {
    Platform::Log::Info("[Daily Reward] Remote config -> dailyreward received! " + text);
    // Exceptions are switched off, so malformed text yields a discarded value, tested below,
    // instead of a throw.
    const Platform::Json json = Platform::Json::parse(text, nullptr, false);
    // Read into a separate record, so one that fails halfway leaves the live settings untouched.
    Kel::Model::DailyReward remote;
    if (json.is_discarded() || !json.is_object() ||
        !Platform::FromJson(json, remote, "remote dailyreward")) {
      // A broken remote value keeps the local settings, and the rest of the start-up runs.
      Platform::Log::Error(
          "[Daily Reward] the remote dailyreward is not a settings record; "
          "the local settings stay");
    } else if (remote.dailyreward > 0) {
      // Replaces the whole record, timer id included, which is why the first-session timer is set
      // only after this point.
      settings = remote;
    }
  } else {
    // The current value is passed as the default, so a missing key keeps the local setting.
    settings.interval =
        Infrastructure::Analytics::RemoteConfig::Get("dailyreward_interval", settings.interval);
    settings.notificationText = Infrastructure::Analytics::RemoteConfig::Get(
        "dailyreward_notif", settings.notificationText);
  }
  if (Infrastructure::Profile::IsFirstSession())
    Corvix::Timer::Set(settings.timerId, kFirstReward, 0);
  // No reminder is hooked up for an interval of 10 seconds or less, or for a text under five
  // characters.
  if (settings.interval > 10 && settings.notificationText.size() >= 5)
    Corvix::MobileNotification::OnScheduleNotification().Subscribe([] { ScheduleNotification(); });
}

void UiDailyReward::ScheduleNotification() {
  const Kel::Model::DailyReward& settings = Kel::Config::DailyReward();
  const int remain =
      Corvix::Timer::GetRemainSeconds(settings.timerId, static_cast<float>(settings.interval));
  Platform::Log::Info("[Daily Reward] Schedule daily reward notification. -> " +
                      std::to_string(remain));
  // The text may be a key of the language tables; the device draws the script itself.
  Corvix::MobileNotification::SendNotification(remain < 10 ? kSoonDelay : remain,
                                               Corvix::LocalKit::Get(settings.notificationText),
                                               "app_icon");
}

std::string UiDailyReward::Caption(int remain) {
  if (remain <= 0)
    return kReady;
  return Corvix::Utils::TimeToString(static_cast<float>(remain), 0);
}

void UiDailyReward::Start() {
  if (!button)
    button = gameObject().GetComponent<Platform::Button>();
  if (button) {
    const Platform::Ref<UiDailyReward> self(this);
    button->onClick.Subscribe([self] {
      if (self)
        self->OnClick();
    });
  }
}

void UiDailyReward::OnEnable() {
  // Ends the loop of an earlier enable first; otherwise two countdowns could drive the same label.
  StopCoroutine(countdown_);
  countdown_ = StartCoroutine(CountDownRoutine());
}

Platform::Task<> UiDailyReward::CountDownRoutine() {
  const Kel::Model::DailyReward& settings = Kel::Config::DailyReward();
  // Id and interval are copied once, so changed settings reach a running countdown only when the
  // widget is enabled again.
  const int timerId = settings.timerId;
  const auto interval = static_cast<float>(settings.interval);
  // Never ends by itself; it runs until its routine is stopped. The timer is read afresh on each
  // pass, so after a press the label follows within about a second.
  while (true) {
    const int remain = Corvix::Timer::GetRemainSeconds(timerId, interval);
    if (label)
      Corvix::LocalText::Show(label.get(), Caption(remain));
    if (animator) {
      if (remain <= 0)
        animator->PlayById(0, true);
      else
        animator->Stop();
    }
    co_await Platform::WaitForSeconds(1.0f);
  }
}

bool UiDailyReward::Ready() const {
  const Kel::Model::DailyReward& settings = Kel::Config::DailyReward();
  return Corvix::Timer::GetRemainSeconds(settings.timerId, static_cast<float>(settings.interval)) <=
         0;
}

void UiDailyReward::OnClick() {
  const Kel::Model::DailyReward& settings = Kel::Config::DailyReward();
  // Checked against the timer itself and not the label, which can be up to a second old.
  if (Corvix::Timer::GetRemainSeconds(settings.timerId, static_cast<float>(settings.interval)) >
      0) {
    if (auto* confirm = Corvix::GameManager::OpenPopup<Corvix::Popup_Confirm>())
      confirm->Setup(kNotReady, true, false, nullptr);
    return;
  }
  Corvix::ButtonEx::SetInteractable(button.get(), false);
  // Restarted before the popup opens, so a further press finds the countdown running and gets the
  // "not ready" message. The wait starts over even if the popup cannot be opened.
  Corvix::Timer::Set(settings.timerId, static_cast<float>(settings.interval), 0);
  if (auto* popup = Corvix::GameManager::OpenPopup<Popup_Reward>())
    popup->SetDailyReward();
  // The delayed call needs only the button, so it captures that Ref instead of the widget.
  const Platform::Ref<Platform::Button> pressed = button;
  DelayCall(1.0f, [pressed] { Corvix::ButtonEx::SetInteractable(pressed.get(), true); });
}
