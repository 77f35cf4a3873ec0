// The daily reward: its countdown caption, its remote settings (a broken remote value keeps the
// local ones), and the press that either says it is not ready or restarts the countdown and
// hands out the next daily reward.
#include <string>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "LogCapture.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/storage/Timer.h"
#include "game/config/Config.h"
#include "game/screens/MenuWidgets.h"
#include "game/screens/Popup_Reward.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::GameManager;

// Runs the game for its popups and timers but builds the daily button by hand. Countdown, caption
// and press all meet in the timer named by the settings' timerId, which the tests set to choose
// between waiting and ready.
class DailyRewardTest : public KelTest::GameContentFixture {
 protected:
  DailyRewardTest() { StartGame<Corvix::GameManager>(); }

  UiDailyReward& MakeButton() {
    Platform::GameObject& object = Platform::GameObject::CreateUI("Daily", &canvas().transform());
    auto& button = object.AddComponent<Platform::Button>();
    Platform::GameObject& caption = Platform::GameObject::CreateUI("Label", &object.transform());
    auto& label = caption.AddComponent<Platform::Text>();
    auto& daily = object.AddComponent<UiDailyReward>();
    daily.button = &button;
    daily.label = &label;
    // The component was added before its button and label were known. Switching it off and on runs
    // its enabling again, this time with both in place.
    daily.setEnabled(false);
    daily.setEnabled(true);
    Step(2);
    return daily;
  }
};

TEST(DailyRewardCaption, ReadsReadyOrTheTimeLeft) {
  struct Case {
    int remain;
    const char* caption;
  };
  // The hours appear from 3600 seconds on: 3599 reads 59:59 and 3600 reads 01:00:00. An overdue
  // timer, here -30, counts as ready just like 0.
  for (const Case c : {Case{0, "DAILY REWARD"}, Case{-30, "DAILY REWARD"}, Case{59, "00:59"},
                       Case{3599, "59:59"}, Case{3600, "01:00:00"}, Case{86399, "23:59:59"}}) {
    EXPECT_EQ(UiDailyReward::Caption(c.remain), c.caption) << c.remain;
  }
}

TEST_F(DailyRewardTest, ABrokenRemoteRecordKeepsTheLocalSettingsAndAGoodOneReplacesThem) {
  // A reference to the shared settings, so each later load shows through it directly.
  auto& settings = Kel::Config::DailyReward();
  settings.interval = 86400;
  settings.notificationText = "local";
  {
    // The record is cut off in the middle. The single key beside it holds a usable 60, which must
    // still be ignored because a record text was received.
    fake->remote = {{"dailyreward", "{\"dailyreward\": 1, \"interval\": "},
                    {"dailyreward_interval", "60"}};
    // Collects the log inside this block, where the unreadable record is expected to be reported.
    KelTest::LogCapture log;
    UiDailyReward::OnLoadCompleted();
    EXPECT_EQ(settings.interval, 86400) << "no single key read after a text came";
    EXPECT_FALSE(log.Problems().empty());
  }
  // A readable record without a notification text: the missing field falls back to empty and does
  // not keep "local".
  fake->remote = {{"dailyreward", R"({"dailyreward": 1, "timerId": 4, "interval": 3600})"}};
  UiDailyReward::OnLoadCompleted();
  EXPECT_EQ(settings.timerId, 4);
  EXPECT_EQ(settings.interval, 3600);
  EXPECT_EQ(settings.notificationText, "") << "the whole record is replaced";

  // With no record at all, the single keys are read one by one.
  fake->remote = {{"dailyreward_interval", "120"}, {"dailyreward_notif", "Gift time!"}};
  UiDailyReward::OnLoadCompleted();
  EXPECT_EQ(settings.interval, 120);
  EXPECT_EQ(settings.notificationText, "Gift time!");
}

TEST_F(DailyRewardTest, APressBeforeTheTimeSaysSoAndAfterItHandsOutTheRewardOnce) {
  auto& settings = Kel::Config::DailyReward();
  // Set before the button is made, so its first caption already comes from a full hour.
  Corvix::Timer::Set(settings.timerId, 3600.0f, 0);
  UiDailyReward& daily = MakeButton();
  EXPECT_EQ(daily.label->text, "01:00:00");
  Tap(daily.button->gameObject());
  auto* confirm = dynamic_cast<Corvix::Popup_Confirm*>(GameManager::CurrentPopup());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->descLabel->text, UiDailyReward::kNotReady);
  PressBack();
  StepSeconds(1.0);

  Corvix::Timer::Set(settings.timerId, 0.0f, 0);
  // The widget refreshes its caption as time runs, so the new timer value needs a moment to reach
  // the label.
  StepSeconds(1.5);
  EXPECT_EQ(daily.label->text, UiDailyReward::kReady);
  Tap(daily.button->gameObject());
  EXPECT_NE(dynamic_cast<Popup_Reward*>(GameManager::CurrentPopup()), nullptr);
  // The countdown restarts with the press itself, while the reward popup is still open, so a
  // second press cannot draw another reward.
  EXPECT_FALSE(daily.Ready()) << "the next countdown started at the press";
  // The five seconds allow for time spent since the press: an interval of 86400 must leave more
  // than 86395.
  EXPECT_GT(
      Corvix::Timer::GetRemainSeconds(settings.timerId, static_cast<float>(settings.interval)),
      settings.interval - 5);
}

}  // namespace
