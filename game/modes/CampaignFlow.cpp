// The campaign's way through the screens: the playing screen and the four mode handlers it
// calls when the player pauses, or the level is lost or won.
#include <string>

#include "framework/screens/GameManager.h"
#include "game/config/Config.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/modes/CampainLogic.h"
#include "game/profile/Profile.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/State_Main.h"
#include "platform/log/Log.h"
#include "services/profile/Profile.h"

namespace Kel {

void CampainLogic::StartGame() {
  if (Playground::player() == nullptr) {
    // No computer racer plays for the person: the menu stays up, its start button spent.
    Platform::Log::Error("[Campaign] level " + std::to_string(PlayInfo::level().number) +
                         " has no human racer: it does not start");
    return;
  }
  PlayInfo::onLeave() = OnLeave;
  PlayInfo::onLosing() = OnLosing;
  PlayInfo::onLosed() = OnLosed;
  PlayInfo::onWin() = OnWin;
  // No throw of its own: the tap on START was the button's, and play waits for the player's.
  Corvix::GameManager::OpenState<State_Playing>();
}

void CampainLogic::OnLeave(PlayInfo::BoolCallback exitPlaying) {
  for (const auto& racer : Playground::players()) {
    if (racer)
      racer->PausePlaying();
  }
  Popup_Pause* pause = Corvix::GameManager::OpenPopup<Popup_Pause>();
  if (pause == nullptr) {
    // Without the popup nothing could resume the racers.
    for (const auto& racer : Playground::players()) {
      if (racer)
        racer->ContinuePlaying();
    }
    return;
  }
  pause->Setup([exitPlaying](bool goHome) {
    for (const auto& racer : Playground::players()) {
      if (racer)
        racer->ContinuePlaying();
    }
    if (exitPlaying)
      exitPlaying(goHome);
  });
}

void CampainLogic::OnLosing(PlayInfo::BoolCallback) {}

void CampainLogic::OnLosed(PlayInfo::BoolCallback) {
  State_Lose* lose = Corvix::GameManager::OpenState<State_Lose>();
  if (lose == nullptr)
    return;
  lose->Setup([](bool isSkip) {
    if (isSkip)
      GoNextLevel();
    Corvix::GameManager::OpenState<State_Main>(true);
  });
}

void CampainLogic::OnWin(PlayInfo::Callback) {
  Infrastructure::Profile::EarnGems(PlayInfo::stats().grabbedGems, "level", "win");
  Profile::SetLevelWon();
  GoNextLevel();
  State_Win* win = Corvix::GameManager::OpenState<State_Win>();
  if (win == nullptr)
    return;
  win->Setup([] { Corvix::GameManager::OpenState<State_Main>(true); },
             Config::Rewards().winRewardGem);
}

}  // namespace Kel
