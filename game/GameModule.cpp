/*
 * Ties the game's types to the engine in one function. It creates the store products, enters the
 * component classes in the registry under string names, and then queues two callbacks for the
 * AfterSceneLoad phase. Registration happens during the call, while the profile set-up and the
 * daily reward subscription wait until that phase runs. A new component needs its header among the
 * includes and its own Register line.
 */
#include "game/GameModule.h"

#include "game/ads/Ad.h"
#include "game/billing/Products.h"
#include "game/bootstrap/Game.h"
#include "game/gameplay/AutoTapper.h"
#include "game/gameplay/Ball.h"
#include "game/gameplay/CameraDisplayScale.h"
#include "game/gameplay/GemIndicator.h"
#include "game/gameplay/Hud.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/PlayerCamera.h"
#include "game/gameplay/Playground.h"
#include "game/gameplay/Segment.h"
#include "game/gameplay/UiLevelProgressView.h"
#include "game/gameplay/UiScoreView.h"
#include "game/loader/Loader.h"
#include "game/profile/Profile.h"
#include "game/screens/ChallengeScreens.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/MenuWidgets.h"
#include "game/screens/PlayingScreens.h"
#include "game/screens/Popup_Lucky_Spin.h"
#include "game/screens/Popup_Reward.h"
#include "game/screens/Popup_Settings.h"
#include "game/screens/State_Main.h"
#include "game/ui/ResourcePresenters.h"
#include "game/ui/UiButtonSound.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"
#include "services/loader/Loader.h"

namespace Kel {

// Nothing here guards against a second call. The products are function-local statics and would not
// be built twice, but the component and start-up entries would be submitted again, hence the rule
// of one call per process.
void RegisterModule() {
  Products::Register();
  // Lookup starts inside Kel, so plain Loader is not the Infrastructure::Loader that the daily
  // reward hook below names in full.
  Platform::ComponentRegistry::Register<Loader>("Kel.Loader");
  Platform::ComponentRegistry::Register<CameraDisplayScale>("CameraDisplayScale");
  Platform::ComponentRegistry::Register<Hud>("Hud");
  Platform::ComponentRegistry::Register<UiScoreView>("UiScoreView");
  Platform::ComponentRegistry::Register<Rotation>("Rotation");
  Platform::ComponentRegistry::Register<Glass>("Glass");
  Platform::ComponentRegistry::Register<Dynamite>("Dynamite");
  Platform::ComponentRegistry::Register<EffectOnDestroy>("EffectOnDestroy");
  Platform::ComponentRegistry::Register<Segment>("Segment");
  Platform::ComponentRegistry::Register<Trampoline>("Trampoline");
  Platform::ComponentRegistry::Register<Playground>("Playground");
  Platform::ComponentRegistry::Register<Player>("Player");
  Platform::ComponentRegistry::Register<PlayerMovement>("PlayerMovement");
  Platform::ComponentRegistry::Register<Bot>("Bot");
  Platform::ComponentRegistry::Register<Ball>("Ball");
  Platform::ComponentRegistry::Register<PlayerCamera>("PlayerCamera");
  Platform::ComponentRegistry::Register<UiLevelProgressView>("UiLevelProgressView");
  Platform::ComponentRegistry::Register<AutoTapper>("AutoTapper");
  Platform::ComponentRegistry::Register<GemIndicator>("GemIndicator");
  // AdButton is declared outside any namespace; the bare name still resolves because lookup goes
  // on from Kel to the global one.
  Platform::ComponentRegistry::Register<AdButton>("AdButton");
  Platform::ComponentRegistry::Register<UiGemsPresenter>("UiGemsPresenter");
  Platform::ComponentRegistry::Register<UiButtonSound>("UiButtonSound");
  Platform::ComponentRegistry::Register<UiCoinsPresenter>("UiCoinsPresenter");
  Platform::ComponentRegistry::Register<UiKeysPresenter>("UiKeysPresenter");
  Platform::ComponentRegistry::Register<UiScoresPresenter>("UiScoresPresenter");
  Platform::ComponentRegistry::Register<UiParticleResourcePresenter>("UiParticleResourcePresenter");
  // Game lives in Corvix, so the type has to be qualified. The registered name is a separate
  // string and carries the prefix too, unlike the bare names around it.
  Platform::ComponentRegistry::Register<Corvix::Game>("Corvix.Game");
  Platform::ComponentRegistry::Register<State_Main>("State_Main");
  Platform::ComponentRegistry::Register<State_Playing>("State_Playing");
  Platform::ComponentRegistry::Register<Popup_Pause>("Popup_Pause");
  Platform::ComponentRegistry::Register<Popup_Settings>("Popup_Settings");
  Platform::ComponentRegistry::Register<State_Win>("State_Win");
  Platform::ComponentRegistry::Register<State_Lose>("State_Lose");
  Platform::ComponentRegistry::Register<UiCampaignLevelRoad>("UiCampaignLevelRoad");
  Platform::ComponentRegistry::Register<UiLuckySpinLock>("UiLuckySpinLock");
  Platform::ComponentRegistry::Register<UiInstagramButton>("UiInstagramButton");
  Platform::ComponentRegistry::Register<Popup_Reward>("Popup_Reward");
  Platform::ComponentRegistry::Register<Popup_Lucky_Spin>("Popup_Lucky_Spin");
  Platform::ComponentRegistry::Register<UiDailyReward>("UiDailyReward");
  Platform::ComponentRegistry::Register<Popup_Challenge>("Popup_Challenge");
  Platform::ComponentRegistry::Register<Popup_Challenge_Prelose>("Popup_Challenge_Prelose");
  Platform::ComponentRegistry::Register<UiChallengeLock>("UiChallengeLock");
  Platform::ComponentRegistry::Register<InCampaignUiDestroyer>("InCampaignUiDestroyer");
  Platform::ComponentRegistry::Register<InChallengeUiDestroyer>("InChallengeUiDestroyer");
  // Only hands over the lambda; the profile is not touched during this call.
  Platform::Startup::Register(Platform::StartupPhase::AfterSceneLoad, "Profile.Initialize",
                              [] { Profile::Initialize(); });
  Platform::Startup::Register(Platform::StartupPhase::AfterSceneLoad,
                              "UiDailyReward.OnRuntimeInitialize", [] {
                                // There are two waits here: the phase hook merely subscribes, and
                                // the daily reward code runs when the loader raises its event. The
                                // handler captures nothing, so it depends on no object's lifetime,
                                // and it is not unsubscribed here.
                                Infrastructure::Loader::OnLoadCompleted().Subscribe(
                                    [] { UiDailyReward::OnLoadCompleted(); });
                              });
}

}  // namespace Kel
