// The main menu, with the player's campaign level built behind it: start, challenge and lucky
// spin (each behind its lock), settings, the Instagram visit and the road of three levels.
#pragma once

#include "framework/screens/GameState.h"
#include "game/screens/MenuWidgets.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

class State_Main : public Corvix::GameState {
  CORVIX_SCREEN(State_Main)

 public:
  Platform::Ref<Platform::Text> LevelNumber;
  Platform::Ref<Platform::Button> settingsButton;
  Platform::Ref<Platform::Button> startButton;
  Platform::Ref<Platform::Button> challengeButton;
  Platform::Ref<Platform::GameObject> challengeButtonLocked;
  Platform::Ref<Platform::Button> luckyButton;
  Platform::Ref<Platform::GameObject> luckyButtonLocked;
  Platform::Ref<UiCampaignLevelRoad> campaignLevelRoad;
  Platform::Ref<Platform::Button> instaButton;
  KEL_FIELDS(LevelNumber, settingsButton, startButton, challengeButton, challengeButtonLocked,
             luckyButton, luckyButtonLocked, campaignLevelRoad, instaButton)

  /// The main-menu Instagram visit pays this many gems, once per profile.
  static constexpr int kInstaGems = 300;

  /// The next lucky spin's level after a spin at `level`: the next multiple of `interval`
  /// above it (0 for an interval of 0).
  static int NextLuckyLevel(int level, int interval);

  void OnChallengeClick();
  void OnLuckyClick();
  void OnInstaClick();
  /// Asks whether to quit the game.
  void Back() override;

 protected:
  void Start() override;

 private:
  Platform::Task<> Present();
};
