/*
 * Plays one campaign level without the menus. Begin builds the level and listens to the racers'
 * states; Update starts play on its first call, passes taps on as throws and watches the clock;
 * OnRacerState settles the result and the time to stop. Begin has to come first, because Update
 * does nothing without a player's racer.
 */
#include "app/QuickPlay.h"

#include <cstdio>

#include "game/config/PlayInfo.h"
#include "game/gameplay/AutoTapper.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/PlayerCamera.h"
#include "game/gameplay/Playground.h"
#include "game/modes/LevelSetup.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace App {

bool QuickPlay::Begin(int number, bool autotap) {
  number_ = number;
  if (!Kel::LevelSetup::Campaign(number, Kel::Info::Player{}))
    return false;
  Playground::Instance().Load();
  if (Platform::Camera* camera = Platform::Camera::main()) {
    if (camera->gameObject().GetComponent<PlayerCamera>() == nullptr)
      camera->gameObject().AddComponent<PlayerCamera>();
  }
  if (autotap)
    gameObject().AddComponent<AutoTapper>();
  for (const auto& racer : Playground::players()) {
    // The id is copied into the callback so that OnRacerState can tell whose state changed; 0 is
    // the player's racer.
    const int id = racer->Model().id;
    racer->OnStateChanged.Subscribe(
        [this, id](Player::StateMode state) { OnRacerState(id, static_cast<int>(state)); });
  }
  return true;
}

void QuickPlay::OnRacerState(int id, int state) {
  const auto mode = static_cast<Player::StateMode>(state);
  // result_ is set before the others are sent on, so their own change to Finishing finds it filled
  // and cannot alter the result.
  if (mode == Player::StateMode::Finishing && result_.empty()) {
    // The first racer heading for the podium decides the level; the rest follow it there.
    result_ = id == 0 ? "won" : "lost";
    seconds_ = Platform::Time::time() - startedAt_;
    for (const auto& racer : Playground::players()) {
      if (racer && racer->Model().id != id)
        racer->Finished();
    }
  }
  // A landing at 40 s ends the run at 43 s, even when the level was lost.
  if (mode == Player::StateMode::Finished && id == 0)
    celebrateUntil_ = Platform::Time::time() + kCelebrationSeconds;
}

void QuickPlay::Update() {
  Player* hero = Playground::player();
  if (hero == nullptr || ended_)
    return;
  if (!started_) {
    // One frame after the build, so the segments have furnished themselves.
    started_ = true;
    startedAt_ = Platform::Time::time();
    Playground::Play();
    hero->ShootBall();
    return;
  }
  bool tapped = Platform::Input::GetKeyDown(Platform::KeyCode::Space);
  for (int i = 0; i < Platform::Input::touchCount(); ++i)
    tapped = tapped || Platform::Input::GetTouch(i).phase == Platform::TouchPhase::Began;
  if (tapped)
    hero->ShootBall();
  const float now = Platform::Time::time();
  // The second test also ends a level whose racer never lands; without a result the summary then
  // says "not finished".
  if ((celebrateUntil_ && now >= *celebrateUntil_) || now - startedAt_ > kGiveUpSeconds)
    End();
}

std::string QuickPlay::Summary() const {
  if (result_.empty())
    return "Level " + std::to_string(number_) + ": not finished";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(seconds_));
  std::string line = "Level " + std::to_string(number_) + ": " + result_ + " in " + seconds;
  line += " game seconds";
  return line;
}

void QuickPlay::End() {
  // Keeps Update from ending the level again if more frames run before the engine quits.
  ended_ = true;
  Platform::Log::Info(Summary());
  if (Platform::Engine* engine = Platform::Engine::Current())
    engine->RequestQuit();
}

}  // namespace App
