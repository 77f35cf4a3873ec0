#include "game/screens/PlayingScreens.h"

#include "framework/audio/AudioManager.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/profile/Profile.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/analytics/Analytics.h"

namespace {

using Analytics = Infrastructure::Analytics;

// One finger plays: a finger that lands while an earlier one is still down (a palm, a second
// thumb) does not throw. Touches are listed in the order they began, so of two landing in the
// same frame the first one throws.
bool PlayingFinger(int pointerId) {
  for (int i = 0; i < Platform::Input::touchCount(); ++i) {
    const Platform::Touch touch = Platform::Input::GetTouch(i);
    if (touch.fingerId == pointerId)
      return true;
    if (touch.phase != Platform::TouchPhase::Ended && touch.phase != Platform::TouchPhase::Canceled)
      return false;
  }
  return true;
}

Analytics::Params LevelParams() {
  const Kel::Info::Level& level = Kel::PlayInfo::level();
  return {std::string("level_number"), static_cast<int32_t>(level.number),
          std::string("level_type"), std::string(Kel::Info::Level::ModeName(level.mode))};
}

}  // namespace

// --- State_Playing ---------------------------------------------------------------------------

State_Playing* State_Playing::SetOnStart(std::function<void()> onStart) {
  onStart_ = std::move(onStart);
  return this;
}

void State_Playing::Start() {
  // A playing screen brought back by a back step that is being closed again in the same frame
  // (the lose screen's try again) must not start the level behind the menu.
  if (Corvix::GameManager::CurrentState() != this)
    return;
  Analytics::Level::Start(Analytics::Default, LevelParams());
  Corvix::AudioManager::PlayMusic("game");
  if (pauseButton)
    pauseButton->onClick.Subscribe([this] { Back(); });
  Platform::Ref<State_Playing> self(this);
  for (const Platform::Ref<Player>& racer : Playground::players()) {
    if (!racer)
      continue;
    Platform::Ref<Player> who = racer;
    racer->OnStateChanged.Subscribe([self, who](Player::StateMode state) {
      if (self && who)
        self->OnRacerState(*who, static_cast<int>(state));
    });
  }
  Corvix::UiShowHide::ShowAll(gameObject());
  ShowTapHint();
  Playground::Play();
  if (onStart_)
    onStart_();
}

void State_Playing::OnApplicationPause(bool paused) {
  // Only a level in progress with nothing over it: the finish flight, the pause popup or
  // another popup already keep the player from losing anything while away.
  if (!paused || finished_ || Corvix::GameManager::CurrentState() != this ||
      Corvix::GameManager::CurrentPopup() != nullptr)
    return;
  Platform::Log::Info("[Playing] in the background: the level pauses");
  Back();
}

bool State_Playing::ShowsTapHint(const Kel::Info::Level& level, bool levelWon) {
  return level.mode == Kel::Info::Level::Mode::Campaign && level.number == 1 && !levelWon;
}

void State_Playing::ShowTapHint() {
  Platform::GameObject* hint = tapHint.get();
  if (hint == nullptr)
    return;
  const bool shown = ShowsTapHint(Kel::PlayInfo::level(), Kel::Profile::LevelWon());
  // Its text is keyed: it shows in the player's language as it comes up.
  hint->SetActive(shown);
}

void State_Playing::OnRacerState(Player& racer, int state) {
  const auto mode = static_cast<Player::StateMode>(state);
  if (mode == Player::StateMode::Finishing) {
    if (finished_)
      return;
    finished_ = true;
    for (const Platform::Ref<Player>& other : Playground::players()) {
      if (other && other.get() != &racer)
        other->Finished();
    }
    GameFinished(&racer == Playground::player());
    return;
  }
  if (mode == Player::StateMode::Losing && Kel::PlayInfo::level().IsChallenging()) {
    Platform::Ref<Player> who(&racer);
    Platform::Ref<State_Playing> self(this);
    const Kel::PlayInfo::BoolHook hook = Kel::PlayInfo::onLosing();
    if (hook) {
      hook([self, who](bool keepMoving) {
        if (keepMoving) {
          if (who)
            who->Play();
        } else if (self) {
          self->GameFinished(false);
        }
      });
    }
  }
}

void State_Playing::GameFinished(bool winner) {
  Analytics::Params params = LevelParams();
  params.emplace_back(std::string("result"));
  params.emplace_back(std::string(winner ? "win" : "lose"));
  Analytics::Level::End(Analytics::Default, params);
  Platform::Ref<State_Playing> self(this);
  if (winner) {
    const Kel::PlayInfo::Hook hook = Kel::PlayInfo::onWin();
    if (hook)
      hook([self] { Corvix::GameManager::Back(self.get()); });
  } else {
    const Kel::PlayInfo::BoolHook hook = Kel::PlayInfo::onLosed();
    if (hook)
      hook([self](bool) { Corvix::GameManager::Back(self.get()); });
  }
}

void State_Playing::Exit(bool leave) {
  if (leave)
    Corvix::GameManager::Back(this);
}

void State_Playing::Back() {
  Platform::Ref<State_Playing> self(this);
  const Kel::PlayInfo::BoolHook hook = Kel::PlayInfo::onLeave();
  if (hook) {
    hook([self](bool leave) {
      if (self)
        self->Exit(leave);
    });
  }
}

void State_Playing::OnPointerDown(Platform::PointerEventData& eventData) {
  // A press that reached the screen from an element laid over it (a panel, a label) is that
  // element's: only the bare surface throws.
  if (eventData.pointerCurrentRaycast.gameObject != &gameObject())
    return;
  if (!PlayingFinger(eventData.pointerId))
    return;
  Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  const bool held = hero->ball() != nullptr;
  hero->ShootBall();
  if (held && hero->ball() == nullptr && tapHint)
    tapHint->SetActive(false);
}

// --- Popup_Pause -----------------------------------------------------------------------------

void Popup_Pause::Start() {
  Corvix::UiShowHide::ShowAll(gameObject());
}

Popup_Pause* Popup_Pause::Setup(std::function<void(bool)> onClose) {
  onClose_ = std::move(onClose);
  if (homeButton)
    homeButton->onClick.Subscribe([this] { Close(true); });
  if (resumeButton)
    resumeButton->onClick.Subscribe([this] { Close(false); });
  return this;
}

void Popup_Pause::Close(bool goHome) {
  // Taken first: the popup is gone before the mode's handler runs, and a second press during
  // the hide transition does nothing.
  std::function<void(bool)> onClose = std::move(onClose_);
  onClose_ = nullptr;
  Corvix::GameManager::Back(this);
  if (onClose)
    onClose(goHome);
}

void Popup_Pause::Back() {
  Close(false);
}
