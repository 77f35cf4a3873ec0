/*
 * Runs a challenge from setup to result through static functions. ResetGame fills the shared
 * PlayInfo record and has the playground built from it; StartGame then installs the handlers that
 * play calls back into. ResetGame must come first, since it sets the index and reward that
 * StartGame and OnWin read later. OnLosing and OnLeave finish through callbacks, after the player
 * has answered a popup.
 */
#include "game/modes/ChallengeLogic.h"

#include <string>

#include "framework/screens/GameManager.h"
#include "game/ads/Ad.h"
#include "game/config/Config.h"
#include "game/factory/Factory.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/profile/Profile.h"
#include "game/screens/ChallengeScreens.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/State_Main.h"
#include "platform/log/Log.h"
#include "services/profile/Profile.h"

namespace Kel {

// The record is cleared before anything is written to it. The player's entry goes in ahead of the
// catalogue lookup, so after a failure the record still holds the racer, the mode and the starting
// balls.
bool ChallengeLogic::ResetGame(int challengeIndex) {
  Factory::HUD::Reset();
  PlayInfo::Reset();
  const auto& gameplay = Config::Gameplay();
  currentChallengeIndex_ = challengeIndex;
  // Cleared here so that a failed lookup cannot leave the previous challenge's reward in place.
  winRewardAmount_ = 0;
  auto& level = PlayInfo::level();
  level.mode = Info::Level::Mode::Challenging;
  level.number = challengeIndex;
  level.theme = gameplay.ChallengeTheme(challengeIndex);
  // A challenge's own override flags are ignored: every challenge plays with the same physics.
  level.Jump = gameplay.jump;
  level.BallVelocity = gameplay.ballVelocity;
  PlayInfo::stats().currentBalls = gameplay.challengeStartingBalls;
  PlayInfo::stats().startScore = Infrastructure::Profile::Score();

  Info::Player human;
  human.id = 0;
  human.ballId = Profile::BallId();
  human.characterId = Profile::CharacterId();
  human.trampolineId = Profile::TrampolineId();
  PlayInfo::players().push_back(human);

  const auto config = Factory::Challenges::Get(challengeIndex);
  if (!config) {
    Platform::Log::Error("[Challenge] no level file for challenge " +
                         std::to_string(challengeIndex));
    return false;
  }
  level.segments = config->segments;
  winRewardAmount_ = config->reward;
  // Comes last, once the segments are in the record.
  Playground::Instance().Load();
  return true;
}

// The handlers are installed before the playing screen opens, so they are in place when it starts.
void ChallengeLogic::StartGame() {
  if (Playground::player() == nullptr) {
    // Nothing could be thrown: opening the playing screen would strand the player there.
    Platform::Log::Error("[Challenge] challenge " + std::to_string(currentChallengeIndex_) +
                         " has no human racer: it does not start");
    return;
  }
  PlayInfo::onLeave() = OnLeave;
  PlayInfo::onLosing() = OnLosing;
  PlayInfo::onLosed() = OnLosed;
  PlayInfo::onWin() = OnWin;
  Corvix::GameManager::OpenState<State_Playing>();
}

void ChallengeLogic::OnLeave(PlayInfo::BoolCallback exitPlaying) {
  // Held as a Ref because the popup's answer comes later; the callback tests it again before
  // resuming the racer.
  Platform::Ref<Player> racer(Playground::player());
  if (racer)
    racer->PausePlaying();
  Popup_Pause* pause = Corvix::GameManager::OpenPopup<Popup_Pause>();
  if (pause == nullptr) {
    // Without the popup nothing could resume the racer.
    if (racer)
      racer->ContinuePlaying();
    return;
  }
  pause->Setup([racer, exitPlaying](bool goHome) {
    // The racer is resumed for either answer, and before `exitPlaying` hears which one it was.
    if (racer)
      racer->ContinuePlaying();
    if (exitPlaying)
      exitPlaying(goHome);
  });
}

void ChallengeLogic::OnLosing(PlayInfo::BoolCallback exitPlaying) {
  auto* offer = Corvix::GameManager::OpenPopup<Popup_Challenge_Prelose>();
  if (offer == nullptr) {
    // No offer to make: the level ends as lost.
    Continue(false, exitPlaying);
    return;
  }
  offer->Setup([exitPlaying](bool keepMove) { Continue(keepMove, exitPlaying); });
}

void ChallengeLogic::Continue(bool keepMove, const PlayInfo::BoolCallback& exitPlaying) {
  // The balls are added before `exitPlaying` is told, so the stock is already refilled when play
  // goes on.
  if (keepMove)
    PlayInfo::AddBall(Ad::Places::challengeLosing().reward);
  if (exitPlaying)
    exitPlaying(keepMove);
}

void ChallengeLogic::OnLosed(PlayInfo::BoolCallback) {
  Corvix::GameManager::OpenState<State_Main>();
}

// With progress at 4, winning challenge 4 stores 5, while winning challenge 2 again changes
// nothing and returns false.
bool ChallengeLogic::RecordWin(int challengeIndex) {
  if (challengeIndex != Profile::Challenge())
    return false;
  Profile::SetChallenge(challengeIndex + 1);
  return true;
}

void ChallengeLogic::OnWin(PlayInfo::Callback) {
  // Recorded before the screen opens, so the unlock holds even when no win screen comes up.
  RecordWin(currentChallengeIndex_);
  // Gems picked up on the track are not credited here: the win screen pays the reward.
  State_Win* win = Corvix::GameManager::OpenState<State_Win>();
  if (win == nullptr)
    return;
  win->Setup([] { Corvix::GameManager::OpenState<State_Main>(true); }, winRewardAmount_);
}

}  // namespace Kel
