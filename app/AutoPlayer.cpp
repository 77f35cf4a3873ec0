#include "app/AutoPlayer.h"

#include <algorithm>
#include <cstdio>

#include "framework/console/Console.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "game/ads/Ad.h"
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
#include "game/screens/State_Main.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/native/desktop/AdOverlay.h"
#include "platform/native/desktop/DesktopServices.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/window/Screen.h"
#include "services/ads/Ad.h"
#include "services/billing/Popup_Purchase.h"
#include "services/billing/UiPendingPurchaseButton.h"
#include "services/crossad/Popup_CrossAds.h"
#include "services/profile/Profile.h"
#include "services/prompts/Popup_Internet.h"
#include "services/prompts/RateUs.h"

namespace App {

void AutoPlayer::Setup(int levels, bool watchAds, bool challenges) {
  target_ = levels;
  watchAds_ = watchAds;
  challenges_ = challenges;
}

float AutoPlayer::Look() const {
  return std::uniform_real_distribution<float>(kLookMin, kLookMax)(dice_);
}

bool AutoPlayer::Tap(const Platform::GameObject* element) {
  if (element == nullptr || !element->activeInHierarchy() || element->rectTransform() == nullptr)
    return false;
  const Platform::Rect r = Platform::RectTransformUtility::ScreenRect(*element->rectTransform());
  Platform::Input::InjectTap(r.center());
  ++taps_;
  return true;
}

void AutoPlayer::Update() {
  if (done_)
    return;
  const float now = Platform::Time::time();
  Corvix::GameState* state = Corvix::GameManager::CurrentState();
  if (state != screen_)
    OnScreen(state, now);
  if (state == nullptr)
    return;
  if (now - screenSince_ > (playing_ ? kLevelGiveUp : kScreenGiveUp)) {
    // The scripted player's own trouble: told, but not as a game error to be reported.
    const std::string stuck = std::string("[AutoPlay] stuck on ") + state->ClassName();
    std::fprintf(stderr, "%s\n", stuck.c_str());
    Platform::Log::Info(stuck);
    Finish(false);
    return;
  }
  // A person waits for ads and popups over the screen to go.
  const bool adShowing = Infrastructure::Ad::Showing();
  adsSinceReport_ += adShowing && !adShowing_ ? 1 : 0;
  adShowing_ = adShowing;
  if (adShowing) {
    CloseFinishedAdCard(now);
    return;
  }
  cardDoneAt_ = -1.0f;
  // The testers' console covers the top of the screen: a person folds it away first.
  if (Corvix::Console* console = Corvix::Console::instance();
      console != nullptr && console->panelShown() && console->foldButton) {
    if (now >= consoleFoldAt_ && Tap(&console->foldButton->gameObject()))
      consoleFoldAt_ = now + kShowWait + Look();
    return;
  }
  WatchWheel();
  if (Corvix::GameState* popup = Corvix::GameManager::CurrentPopup()) {
    if (popup != popup_) {
      // The no-ad notice opens over the popup whose ad was just asked for.
      if (adTappedOn_ && adTappedOn_.get() != popup && dynamic_cast<Corvix::Popup_Confirm*>(popup))
        noAdOn_ = adTappedOn_;
      adTappedOn_ = nullptr;
      if (dynamic_cast<Popup_Reward*>(popup) && !reported_ && !levels_.empty())
        ++levels_.back().chests;
      popup_ = popup;
      popupLookUntil_ = now + kShowWait + Look();
      popupTaps_ = 0;
    }
    OnPopup(*popup, now);
    return;
  }
  popup_ = nullptr;
  if (dynamic_cast<State_Playing*>(state))
    Play(now);
  else if (dynamic_cast<State_Main*>(state))
    OnMenu(now);
  else if (dynamic_cast<State_Win*>(state))
    OnWin(now);
  else if (dynamic_cast<State_Lose*>(state))
    OnLose(now);
}

void AutoPlayer::CloseFinishedAdCard(float now) {
  // Headless ads end by themselves; a drawn card waits for its close control.
  Platform::DesktopServices* desktop = Platform::DesktopServices::Current();
  Platform::AdOverlay* card = desktop != nullptr ? desktop->overlay() : nullptr;
  if (card == nullptr || !card->complete())
    return;
  if (cardDoneAt_ < 0.0f)
    cardDoneAt_ = now + Look();
  const Platform::GameObject* close = card->closeButton();
  if (now < cardDoneAt_ || close == nullptr || close->rectTransform() == nullptr)
    return;
  Platform::Input::InjectTap(
      Platform::RectTransformUtility::ScreenRect(*close->rectTransform()).center());
  cardDoneAt_ = now + kRetry;
}

void AutoPlayer::OnScreen(Corvix::GameState* screen, float now) {
  screen_ = screen;
  screenSince_ = now;
  lookUntil_ = now + Look();
  taps_ = 0;
  menuButtonTaps_ = 0;
  // The level-end screens show themselves after two seconds and the level-end ad two more
  // seconds later; a person waits for both.
  if (dynamic_cast<State_Win*>(screen) || dynamic_cast<State_Lose*>(screen))
    lookUntil_ += kLevelEndWait;
  // The menu's buttons slide in first: a tap during that may land on another one.
  if (dynamic_cast<State_Main*>(screen))
    lookUntil_ += kShowWait;
  if (screen == nullptr)
    return;
  if (dynamic_cast<State_Playing*>(screen)) {
    playing_ = true;
    levelStart_ = now;
    planner_.Forget();
    Level level;
    level.number = Kel::PlayInfo::level().number;
    level.challenge = Kel::PlayInfo::level().IsChallenging();
    level.segments = static_cast<int>(Kel::PlayInfo::level().segments.size());
    levels_.push_back(level);
    gemsAtStart_ = Infrastructure::Profile::Gems();
    coinsAtStart_ = Infrastructure::Profile::Coins();
    toScore_ = 0;
    road_ = 0;
    reported_ = false;
    return;
  }
  if (playing_ && !levels_.empty()) {
    // The level ended: the first screen after it says how.
    if (const Player* hero = Playground::player())
      Tally(*hero);
    Level& level = levels_.back();
    level.finished = true;
    level.won = dynamic_cast<State_Win*>(screen) != nullptr;
    level.seconds = now - levelStart_;
  }
  playing_ = false;
  if (dynamic_cast<State_Main*>(screen) && !reported_ && !levels_.empty()) {
    // Back at the menu the level's gems are in.
    Level& level = levels_.back();
    level.gemsAfter = Infrastructure::Profile::Gems();
    level.gemsEarned = level.gemsAfter - gemsAtStart_;
    level.coinsEarned = Infrastructure::Profile::Coins() - coinsAtStart_;
    level.ads = adsSinceReport_;
    adsSinceReport_ = 0;
    reported_ = true;
    std::printf("%s\n", Line(level).c_str());
    std::fflush(stdout);
    Platform::Log::Info("[AutoPlay] " + Line(level));
  }
}

void AutoPlayer::OnMenu(float now) {
  if (static_cast<int>(levels_.size()) >= target_) {
    Finish(true);
    return;
  }
  auto* menu = static_cast<State_Main*>(Corvix::GameManager::CurrentState());
  const Platform::Ref<Platform::Button>& button =
      challenges_ ? menu->challengeButton : menu->startButton;
  if (now < lookUntil_ || !button)
    return;
  // A person takes a due spin and a ready daily reward before playing on.
  if (menu->luckyButtonLocked && !menu->luckyButtonLocked->activeSelf() && menu->luckyButton &&
      Kel::Profile::Level() >= Kel::Profile::LuckyLevel() && TapShown(menu->luckyButton.get())) {
    lookUntil_ = now + kRetry + Look();
    return;
  }
  // And looks once at a purchase the store says is left unfinished.
  if (const auto* pending =
          menu->gameObject().GetComponentInChildren<Infrastructure::UiPendingPurchaseButton>();
      !purchaseLooked_ && pending != nullptr && TapShown(pending->button.get())) {
    purchaseLooked_ = true;
    Report("Pending purchase at level " + std::to_string(Kel::Profile::Level()));
    lookUntil_ = now + kRetry + Look();
    return;
  }
  if (const UiDailyReward* daily = menu->gameObject().GetComponentInChildren<UiDailyReward>();
      daily != nullptr && daily->label && daily->Ready() && TapShown(daily->button.get())) {
    Report("Daily reward at level " + std::to_string(Kel::Profile::Level()));
    lookUntil_ = now + kRetry + Look();
    return;
  }
  // Taps on the popups over the menu do not count: only a second tap on the button itself.
  if (menuButtonTaps_ > 0)
    Platform::Log::Info("[AutoPlay] the menu button did not answer; tapping again");
  if (Tap(&button->gameObject())) {
    ++menuButtonTaps_;
    lookUntil_ = now + kRetry + Look();
  }
}

bool AutoPlayer::TapShown(const Platform::Component* part) {
  return part != nullptr && part->gameObject().activeInHierarchy() && Tap(&part->gameObject());
}

void AutoPlayer::Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  Platform::Log::Info("[AutoPlay] " + line);
}

void AutoPlayer::WatchWheel() {
  // The wheel's outcome is told once it stops, whichever popup is on top then.
  const auto* wheel = wheel_.get();
  const bool spinning = wheel != nullptr && wheel->spinning();
  if (wheelSpinning_ && !spinning && wheel != nullptr) {
    const CustomRewardModel& won = wheel->reward();
    Report("Lucky spin at level " + std::to_string(Kel::Profile::Level()) + ": " +
           (won.rewardType == CustomRewardModel::RewardType::Empty
                ? std::string("nothing")
                : CustomRewardModel::TypeName(won.rewardType) + " " + std::to_string(won.value)));
  }
  wheelSpinning_ = spinning;
}

void AutoPlayer::OnPopup(Corvix::GameState& popup, float now) {
  if (auto* wheel = dynamic_cast<Popup_Lucky_Spin*>(&popup))
    wheel_ = wheel;
  if (now < popupLookUntil_)
    return;
  popupLookUntil_ = now + kRetry + Look();
  const int tapsBefore = taps_;
  // One try at a popup's ad each time it is back on top, unless it had none to show.
  const bool tryAd = watchAds_ && popupTaps_ == 0 && noAdOn_.get() != &popup;
  auto tapAd = [&](const Platform::Component* button) {
    if (!tryAd || !TapShown(button))
      return false;
    adTappedOn_ = &popup;
    return true;
  };
  if (auto* reward = dynamic_cast<Popup_Reward*>(&popup)) {
    if (reward->claimed()) {
      // A won item is put to use; a gem reward closes by itself.
      TapShown(reward->useButton.get());
    } else if (!(reward->adButton && tapAd(reward->adButton->watchAdButton.get())) &&
               !(Infrastructure::Profile::Gems() >= reward->reward().cost &&
                 TapShown(reward->buyButton.get())) &&
               !TapShown(reward->claimButton.get())) {
      TapShown(reward->loseIt.get());
    }
  } else if (auto* wheel = dynamic_cast<Popup_Lucky_Spin*>(&popup)) {
    // One try at the second spin's ad each time the wheel is back on top.
    if (!wheel->spinning() && !(wheel->adButton && tapAd(wheel->adButton->watchAdButton.get())) &&
        !TapShown(wheel->spinButton.get()))
      TapShown(wheel->loseButton.get());
  } else if (auto* offer = dynamic_cast<Popup_Challenge_Prelose*>(&popup)) {
    if (!(offer->adButton && tapAd(offer->adButton->watchAdButton.get())) &&
        !TapShown(offer->nothankButton.get()))
      offer->Back();
  } else if (auto* list = dynamic_cast<Popup_Challenge*>(&popup)) {
    // The next challenge to beat, or the last one once all are beaten.
    const int count = static_cast<int>(list->challenges.size());
    const int next = std::min(Kel::Profile::Challenge(), count - 1);
    if (!challenges_ || next < 0 || !TapShown(list->challenges[static_cast<size_t>(next)].get()))
      list->Back();
  } else if (auto* rating = dynamic_cast<Popup_RateUs*>(&popup)) {
    // A player who enjoys the race gives every star, then sends them.
    if (RateUs::CurrentRate() == 0 && !rating->starButtons.empty()) {
      TapShown(rating->starButtons.back().get());
    } else if (TapShown(rating->sendButton.get())) {
      Report("Rated " + std::to_string(RateUs::CurrentRate()) + " stars at level " +
             std::to_string(Kel::Profile::Level()));
    }
  } else if (auto* offline = dynamic_cast<Popup_Internet*>(&popup)) {
    // Offline its button only shakes it: after a few tries a person gives up.
    if (popupTaps_ >= kOfflineTries && !Infrastructure::Ad::IsOnline()) {
      Report("No internet at level " + std::to_string(Kel::Profile::Level()) +
             ": the prompt stays up while the device is offline");
      Finish(false);
      return;
    }
    TapShown(offline->backButton.get());
  } else if (auto* promotion = dynamic_cast<Infrastructure::CrossAd::Popup_CrossAds*>(&popup)) {
    // Watched to its end for the reward (or given up when it cannot play), then closed. Shown
    // in place of an ad, it does not count as a tap on the screen under it.
    const int screenTaps = taps_;
    if (promotion->closable() && (promotion->rewarded() || promotion->failed()) &&
        TapShown(promotion->closeButton.get()))
      taps_ = screenTaps;
  } else if (auto* purchase = dynamic_cast<Infrastructure::Popup_Purchase*>(&popup)) {
    if (!TapShown(purchase->closeButton.get()))
      purchase->Back();
  } else if (auto* pause = dynamic_cast<Popup_Pause*>(&popup)) {
    // Opened by the game going to the background: play resumes once it is back.
    const Platform::Engine* engine = Platform::Engine::Current();
    if (engine == nullptr || !engine->paused())
      TapShown(pause->resumeButton.get());
  } else if (auto* confirm = dynamic_cast<Corvix::Popup_Confirm*>(&popup)) {
    if (!TapShown(confirm->okButton.get()))
      confirm->Back();
  }
  popupTaps_ += taps_ - tapsBefore;
}

void AutoPlayer::Tally(const Player& hero) {
  Level& level = levels_.back();
  const Kel::Info::Player& model = hero.Model();
  const int road = hero.Movement() != nullptr ? hero.Movement()->RoadIndex() : 0;
  const int toScore = model.goals - model.scores;
  if (road != road_) {
    // The last ball of a segment finishes it, and the racer's goal is the next one's then.
    level.hits += std::max(toScore_, 1);
    road_ = road;
  } else if (toScore < toScore_) {
    level.hits += toScore_ - toScore;
  }
  toScore_ = toScore;
  if (static_cast<int>(level.segmentThrows.size()) <= road && road < level.segments)
    level.segmentThrows.resize(static_cast<size_t>(road) + 1, 0);
}

void AutoPlayer::Play(float now) {
  Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  Tally(*hero);
  if (hero->ball() == nullptr)
    return;
  if (hero->State() != Player::StateMode::Playing && hero->State() != Player::StateMode::Flying)
    return;
  if (!planner_.Update(*hero, now))
    return;
  // Anywhere on the playing screen away from its buttons throws.
  Platform::Input::InjectTap(
      {Platform::Screen::width() * 0.5f, Platform::Screen::height() * 0.45f});
  Level& level = levels_.back();
  ++level.throws;
  if (!level.segmentThrows.empty())
    ++level.segmentThrows.back();
}

void AutoPlayer::OnWin(float now) {
  auto* win = static_cast<State_Win*>(Corvix::GameManager::CurrentState());
  if (now < lookUntil_)
    return;
  lookUntil_ = now + kRetry + Look();
  if (watchAds_ && taps_ == 0 && win->adButton && win->adButton->watchAdButton &&
      Tap(&win->adButton->watchAdButton->gameObject()))
    return;
  // After the ad paid, the next button takes the player on; else the plain reward.
  if (win->nextButton && Tap(&win->nextButton->gameObject()))
    return;
  if (win->noButton)
    Tap(&win->noButton->gameObject());
}

void AutoPlayer::OnLose(float now) {
  auto* lose = static_cast<State_Lose*>(Corvix::GameManager::CurrentState());
  if (now < lookUntil_)
    return;
  lookUntil_ = now + kRetry + Look();
  if (watchAds_ && taps_ == 0 && lose->adButton && lose->adButton->watchAdButton &&
      Tap(&lose->adButton->watchAdButton->gameObject()))
    return;
  if (lose->tryAgainButton)
    Tap(&lose->tryAgainButton->gameObject());
}

std::string AutoPlayer::Line(const Level& level) {
  char text[160];
  // Challenges count from 0 inside and from 1 on their cards.
  std::snprintf(text, sizeof text, "%s %d: %s in %.1f game seconds, %d throws, %d gems",
                level.challenge ? "Challenge" : "Level",
                level.challenge ? level.number + 1 : level.number, level.won ? "won" : "lost",
                static_cast<double>(level.seconds), level.throws, level.gemsAfter);
  return text;
}

std::string AutoPlayer::Summary() const {
  int won = 0;
  int lost = 0;
  int throws = 0;
  float seconds = 0.0f;
  for (const Level& level : levels_) {
    won += level.won ? 1 : 0;
    lost += level.finished && !level.won ? 1 : 0;
    throws += level.throws;
    seconds += level.seconds;
  }
  // A level cut short (by --frames) is neither won nor lost; its time so far still counts.
  const int unfinished = static_cast<int>(levels_.size()) - won - lost;
  if (playing_ && !levels_.empty() && !levels_.back().finished)
    seconds += Platform::Time::time() - levelStart_;
  char unfinishedText[32] = "";
  if (unfinished > 0)
    std::snprintf(unfinishedText, sizeof unfinishedText, ", %d unfinished", unfinished);
  char text[240];
  std::snprintf(text, sizeof text,
                "Autoplay: %zu %s, %d won, %d lost%s, %.1f game seconds, %d throws, %d gems%s",
                levels_.size(), challenges_ ? "challenges" : "levels", won, lost, unfinishedText,
                static_cast<double>(seconds), throws, Infrastructure::Profile::Gems(),
                ok_ ? "" : " (given up)");
  return text;
}

void AutoPlayer::Finish(bool ok) {
  done_ = true;
  ok_ = ok;
  Platform::Log::Info("[AutoPlay] " + Summary());
  if (Platform::Engine* engine = Platform::Engine::Current())
    engine->RequestQuit();
}

}  // namespace App
