#include "app/ScreenShow.h"

#include <algorithm>
#include <memory>

#include "app/AutoPlayer.h"
#include "framework/gallery/Gallery.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/screens/UiShowHide.h"
#include "game/config/ABTest.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/profile/Profile.h"
#include "game/screens/ChallengeScreens.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/MenuWidgets.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/Popup_Lucky_Spin.h"
#include "game/screens/Popup_Reward.h"
#include "game/screens/Popup_Settings.h"
#include "game/screens/State_Main.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/routines/Task.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "services/billing/Popup_Purchase.h"
#include "services/billing/UiPendingPurchaseButton.h"
#include "services/config/Config.h"
#include "services/prompts/Popup_Internet.h"
#include "services/prompts/RateUs.h"
#include "services/ui/Popup_Loading.h"
#include "services/ui/Popup_Rewarditial.h"

namespace App {
namespace {

using Step = Platform::Task<bool>;

/// A screen's elements fly in over one second of real time after their delays; the menu's road
/// marks light up to 2.3 s after it starts.
constexpr float kSettle = 2.5f;
/// The win and lose screens come up 2 s after they open and the level-end ad covers them 2 s
/// later: the picture falls between.
constexpr float kLevelEndSettle = 3.6f;
/// Game seconds to reach a screen before the show gives up.
constexpr float kGiveUp = 120.0f;

template <class T>
T* TopPopup() {
  return dynamic_cast<T*>(Corvix::GameManager::CurrentPopup());
}

template <class T>
T* CurrentState() {
  return dynamic_cast<T*>(Corvix::GameManager::CurrentState());
}

/// Which screen a step waits for.
using Is = std::function<bool(const Corvix::GameState*)>;

template <class T>
Is IsA() {
  return [](const Corvix::GameState* screen) { return dynamic_cast<const T*>(screen) != nullptr; };
}

// The steps are plain functions, not templates, and await into a local before testing it: built
// by GCC 12 the other way, they trapped when resumed.

/// Waits until `arrived`; false, with an error line naming `what`, when it takes too long.
Step Reach(std::string what, std::function<bool()> arrived) {
  const float until = Platform::Time::unscaledTime() + kGiveUp;
  co_await Platform::WaitUntil(
      [&] { return arrived() || Platform::Time::unscaledTime() >= until; });
  if (arrived())
    co_return true;
  Platform::Log::Error("[Show] " + what + " did not come within " +
                       std::to_string(static_cast<int>(kGiveUp)) + " game seconds");
  co_return false;
}

/// Waits until `screen` is the top popup and lets it settle.
Step PopupShown(std::string what, Is screen) {
  Step arrival =
      Reach(std::move(what), [screen] { return screen(Corvix::GameManager::CurrentPopup()); });
  const bool reached = co_await arrival;
  if (reached)
    co_await Platform::WaitForSecondsRealtime(kSettle);
  co_return reached;
}

/// Waits until `screen` is the current state and lets it settle for `settle` seconds.
Step StateShown(std::string what, Is screen, float settle) {
  Step arrival =
      Reach(std::move(what), [screen] { return screen(Corvix::GameManager::CurrentState()); });
  const bool reached = co_await arrival;
  if (reached)
    co_await Platform::WaitForSecondsRealtime(settle);
  co_return reached;
}

/// Presses the button as a tap would; false, logged, when there is none to press.
bool Press(Platform::Button* button, const std::string& what) {
  if (button == nullptr || !button->gameObject().activeInHierarchy()) {
    Platform::Log::Error("[Show] there is no " + what + " to press");
    return false;
  }
  button->Press();
  return true;
}

/// The main menu taking taps, with the popups it opened by itself (the rating prompt of a
/// player past level 1, a block's reward) closed as the player would, except those `keep`
/// names.
Step Menu(Is keep) {
  Step menuUp = Reach("the main menu",
                      [] { return Popup_Loading::instance() == nullptr && MainMenuTakesTaps(); });
  const bool up = co_await menuUp;
  if (!up)
    co_return false;
  const std::vector<Corvix::GameState*> popups = Corvix::GameManager::Popups();
  for (Corvix::GameState* popup : popups) {
    if (!keep || !keep(popup))
      Corvix::GameManager::ClosePopup(popup);
  }
  co_return true;
}

/// The main menu, settled, then `open` (a press of one of its parts), then `screen` settled.
Step FromMenu(std::string what, Is screen, std::function<bool(State_Main&)> open) {
  Step menuUp = Menu(nullptr);
  const bool up = co_await menuUp;
  if (!up)
    co_return false;
  co_await Platform::WaitForSecondsRealtime(kSettle);
  State_Main* menu = CurrentState<State_Main>();
  if (menu == nullptr || !open(*menu))
    co_return false;
  Step popupUp = PopupShown(std::move(what), std::move(screen));
  co_return co_await popupUp;
}

Step Playing() {
  Step menuUp = Menu(nullptr);
  const bool up = co_await menuUp;
  if (!up || !Press(CurrentState<State_Main>()->startButton.get(), "START"))
    co_return false;
  Step playingUp = StateShown("the playing screen", IsA<State_Playing>(), kSettle);
  co_return co_await playingUp;
}

/// The scripted player plays the campaign level until the human racer has come `fraction` of
/// the way to the podium, or (with a fraction above 1) until the win screen has settled.
Step Played(float fraction) {
  Platform::Ref<AutoPlayer> player =
      &Platform::GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
  // One level more than it is let play: it would end the run after its last one.
  player->Setup(2, false);
  if (fraction > 1.0f) {
    Step winUp = Reach("the win screen", [] { return CurrentState<State_Win>() != nullptr; });
    const bool won = co_await winUp;
    // Nobody taps on: the screen stays as the player sees it.
    if (player)
      Platform::Destroy(&player->gameObject());
    if (won)
      co_await Platform::WaitForSecondsRealtime(kLevelEndSettle);
    co_return won;
  }
  auto farthest = std::make_shared<float>(0.0f);
  Step farEnough = Reach("the racer's way along the track", [fraction, farthest] {
    const Player* hero = Playground::player();
    const float length = Kel::PlayInfo::stats().pathLength;
    if (CurrentState<State_Playing>() == nullptr || hero == nullptr || length <= 0.0f)
      return false;
    *farthest = std::max(*farthest, hero->transform().position().z / length);
    return *farthest >= fraction;
  });
  const bool there = co_await farEnough;
  if (!there)
    Platform::Log::Error("[Show] the racer came " + std::to_string(*farthest) + " of the way");
  co_return there;
}

/// A challenge entered from the menu's challenge popup (its first card, after the rewarded ad),
/// settled on its playing screen.
Step ChallengePlaying() {
  Step challengesUp = FromMenu("the challenge popup", IsA<Popup_Challenge>(), [](State_Main& menu) {
    return Press(menu.challengeButton.get(), "challenge button");
  });
  const bool open = co_await challengesUp;
  auto* popup = TopPopup<Popup_Challenge>();
  if (!open || popup->challenges.empty() || !Press(popup->challenges[0].get(), "first challenge"))
    co_return false;
  Step challengeUp = Reach("the challenge's playing screen", [] {
    return CurrentState<State_Playing>() != nullptr &&
           Corvix::GameManager::CurrentPopup() == nullptr;
  });
  const bool playing = co_await challengeUp;
  if (playing)
    co_await Platform::WaitForSecondsRealtime(kSettle);
  co_return playing;
}

bool LevelAtLeast(int level, const std::string& what) {
  if (Kel::Profile::Level() >= level)
    return true;
  Platform::Log::Error("[Show] " + what + " opens from level " + std::to_string(level) +
                       ": add --level " + std::to_string(level));
  return false;
}

struct Show {
  const char* name;
  std::function<Step()> go;
};

const std::vector<Show>& Shows() {
  static const std::vector<Show> shows = {
      {"menu",
       []() -> Step {
         Step menuUp = Menu(nullptr);
         const bool up = co_await menuUp;
         if (up)
           co_await Platform::WaitForSecondsRealtime(kSettle);
         co_return up;
       }},
      {"settings",
       [] {
         return FromMenu("the settings", IsA<Popup_Settings>(), [](State_Main& menu) {
           return Press(menu.settingsButton.get(), "settings button");
         });
       }},
      {"quit-confirm",
       [] {
         // The back key on the main menu.
         return FromMenu("the quit question", IsA<Corvix::Popup_Confirm>(), [](State_Main& menu) {
           menu.Back();
           return true;
         });
       }},
      {"reward",
       []() -> Step {
         // Winning the last level of a block of three opens its reward over the menu.
         Platform::Ref<AutoPlayer> player =
             &Platform::GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
         player->Setup(2, false);
         Step rewardOpen = Reach("the block's reward (after levels 3, 6, …)", [] {
           return CurrentState<State_Main>() != nullptr &&
                  IsA<Popup_Reward>()(Corvix::GameManager::CurrentPopup());
         });
         const bool open = co_await rewardOpen;
         if (player)
           Platform::Destroy(&player->gameObject());
         if (!open)
           co_return false;
         // The rating prompt a returning player is asked on the menu goes; the reward stays.
         Step menuUp = Menu(IsA<Popup_Reward>());
         const bool up = co_await menuUp;
         if (!up)
           co_return false;
         Step rewardUp = PopupShown("the block's reward", IsA<Popup_Reward>());
         co_return co_await rewardUp;
       }},
      {"daily-reward",
       []() -> Step {
         Step menuUp = Menu(nullptr);
         const bool up = co_await menuUp;
         auto* daily =
             up ? CurrentState<State_Main>()->gameObject().GetComponentInChildren<UiDailyReward>()
                : nullptr;
         if (daily == nullptr)
           co_return false;
         Step rewardReady = Reach("a ready daily reward", [daily] { return daily->Ready(); });
         const bool ready = co_await rewardReady;
         if (!ready)
           co_return false;
         co_await Platform::WaitForSecondsRealtime(kSettle);
         if (!Press(daily->button.get(), "daily reward button"))
           co_return false;
         Step rewardUp = PopupShown("the daily reward", IsA<Popup_Reward>());
         co_return co_await rewardUp;
       }},
      {"challenge",
       [] {
         return FromMenu("the challenge popup", IsA<Popup_Challenge>(), [](State_Main& menu) {
           return LevelAtLeast(KelConfig::ABTest::ChallengeLevel(), "the challenge popup") &&
                  Press(menu.challengeButton.get(), "challenge button");
         });
       }},
      {"lucky-spin",
       [] {
         return FromMenu("the lucky wheel", IsA<Popup_Lucky_Spin>(), [](State_Main& menu) {
           return LevelAtLeast(Kel::Profile::LuckyLevel(), "the lucky wheel") &&
                  Press(menu.luckyButton.get(), "lucky spin button");
         });
       }},
      {"purchase",
       [] {
         return FromMenu(
             "the purchase popup", IsA<Infrastructure::Popup_Purchase>(), [](State_Main& menu) {
               // As its button does once the store reports an unfinished purchase.
               auto* pending =
                   menu.gameObject()
                       .GetComponentInChildren<Infrastructure::UiPendingPurchaseButton>(true);
               if (pending == nullptr)
                 return false;
               pending->Click();
               return true;
             });
       }},
      {"rate-us",
       [] {
         return FromMenu("the rating prompt", IsA<Popup_RateUs>(), [](State_Main&) {
           RateUs::TestRateUs();
           return true;
         });
       }},
      {"internet",
       [] {
         // As the menu opens it when the device is offline.
         return FromMenu("the no-internet prompt", IsA<Popup_Internet>(), [](State_Main&) {
           Corvix::GameManager::OpenPopup<Popup_Internet>();
           return true;
         });
       }},
      {"rewarditial",
       [] {
         return FromMenu("the rewarded-ad notice", IsA<Infrastructure::Popup_Rewarditial>(),
                         [](State_Main&) {
                           Corvix::GameManager::OpenPopup<Infrastructure::Popup_Rewarditial>();
                           return true;
                         });
       }},
      {"level-start", [] { return Playing(); }},
      {"pause",
       []() -> Step {
         const bool playing = co_await Playing();
         if (!playing || !Press(CurrentState<State_Playing>()->pauseButton.get(), "pause button"))
           co_return false;
         Step pauseUp = PopupShown("the pause popup", IsA<Popup_Pause>());
         co_return co_await pauseUp;
       }},
      {"play-early", [] { return Played(0.1f); }},
      {"play-mid", [] { return Played(0.45f); }},
      {"play-late", [] { return Played(0.66f); }},
      {"win", [] { return Played(2.0f); }},
      {"lose",
       []() -> Step {
         const bool playing = co_await Playing();
         if (!playing)
           co_return false;
         // As the playing screen does when a rival reaches the finish first.
         CurrentState<State_Playing>()->GameFinished(false);
         Step loseUp = StateShown("the lose screen", IsA<State_Lose>(), kLevelEndSettle);
         co_return co_await loseUp;
       }},
      {"challenge-play", [] { return ChallengePlaying(); }},
      {"prelose",
       []() -> Step {
         const bool playing = co_await ChallengePlaying();
         if (!playing)
           co_return false;
         // The racer is out of balls: the playing screen hears it and the challenge offers more.
         if (Player* hero = Playground::player())
           hero->Losing();
         Step offerUp = PopupShown("the second-chance offer", IsA<Popup_Challenge_Prelose>());
         co_return co_await offerUp;
       }},
      {"gallery",
       []() -> Step {
         Step menuUp = Menu(nullptr);
         const bool up = co_await menuUp;
         if (!up)
           co_return false;
         Corvix::Gallery::Open();
         Step galleryUp =
             Reach("the gallery", [] { return Corvix::Gallery::Current() != nullptr; });
         const bool open = co_await galleryUp;
         if (open)
           co_await Platform::WaitForSecondsRealtime(kSettle);
         co_return open;
       }},
  };
  return shows;
}

Platform::Task<> Run(std::string name, Platform::Engine& engine, std::function<void(bool)> done) {
  const auto& shows = Shows();
  const auto show =
      std::find_if(shows.begin(), shows.end(), [&](const Show& s) { return name == s.name; });
  engine.SetDrawing(false);
  const bool reached = co_await show->go();
  // This frame is drawn, and the run ends after it.
  engine.SetDrawing(true);
  if (reached) {
    Platform::Log::Info("[Show] " + name + " is up at frame " +
                        std::to_string(Platform::Time::frameCount()));
  }
  done(reached);
}

}  // namespace

std::vector<std::string> ShowNames() {
  std::vector<std::string> names;
  for (const Show& show : Shows())
    names.emplace_back(show.name);
  return names;
}

bool IsShowName(std::string_view name) {
  const auto& shows = Shows();
  return std::any_of(shows.begin(), shows.end(), [&](const Show& s) { return name == s.name; });
}

void StartShow(const std::string& name, Platform::Engine& engine, std::function<void(bool)> done) {
  if (!IsShowName(name)) {
    Platform::Log::Error("[Show] no screen is called \"" + name + "\"");
    done(false);
    return;
  }
  Platform::RunTask(Run(name, engine, std::move(done)));
}

bool MainMenuTakesTaps() {
  const auto* menu = CurrentState<State_Main>();
  if (menu == nullptr || !menu->startButton)
    return false;
  const auto* show = menu->startButton->gameObject().GetComponent<Corvix::UiShowHide>();
  return menu->startButton->gameObject().activeInHierarchy() && menu->startButton->interactable() &&
         (show == nullptr || show->isShowing());
}

}  // namespace App
