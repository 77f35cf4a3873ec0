/*
 * Connects the framework to the engine by filling two engine registries: component types under
 * string names, and start-up hooks under a phase and a label. Some components are registered here
 * directly, others through the Register...Components helpers of their subsystems. The hooks are
 * small captureless lambdas, so the set-up of LocalKit, Http, Timer, the audio classes and the
 * notifications belongs to its start-up phase and not to this call.
 */
#include "framework/FrameworkModule.h"

#include "framework/audio/AudioComponents.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/console/Console.h"
#include "framework/core/Components.h"
#include "framework/effects/UiParticle.h"
#include "framework/effects/UiParticleEmitter.h"
#include "framework/effects/UiSimpleParticle.h"
#include "framework/gallery/Gallery.h"
#include "framework/gallery/GalleryDemos.h"
#include "framework/input/InputControls.h"
#include "framework/localization/BadWordsFinder.h"
#include "framework/localization/LocalKit.h"
#include "framework/localization/LocalText.h"
#include "framework/localization/UIPersianInputField.h"
#include "framework/motion/MotionComponents.h"
#include "framework/net/Http.h"
#include "framework/notifications/MobileNotification.h"
#include "framework/screens/GameCanvas.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/screens/UiShowHide.h"
#include "framework/splines/SplineModule.h"
#include "framework/storage/Timer.h"
#include "framework/widgets/FitToWidthProjection.h"
#include "framework/widgets/SequentialAnimation.h"
#include "framework/widgets/SimpleAnimation.h"
#include "framework/widgets/UIProgressBar.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Corvix {

// The source order is not the start-up order, because each hook carries its own phase. The Http
// and Timer hooks come last here but belong to BeforeSceneLoad, while the AudioManager hook above
// them waits for AfterSceneLoad. When adding a hook, choose the phase by what the hook needs and
// what needs it.
void RegisterModule() {
  RegisterCoreComponents();
  RegisterSplineComponents();
  RegisterInputComponents();
  // The template argument picks the class and the string is the name it is known by. The string is
  // a plain literal, so renaming the class does not change it, and anything that looks the
  // component up by name depends on its exact spelling.
  Platform::ComponentRegistry::Register<Gallery>("Corvix.Gallery");
  RegisterGalleryComponents();
  Platform::ComponentRegistry::Register<Http>("Corvix.Http");
  Platform::ComponentRegistry::Register<Console>("Corvix.Console");
  Platform::ComponentRegistry::Register<LocalTextUi>("Corvix.LocalTextUi");
  // The texts are needed by the first screen, so the tables fill before anything else.
  Platform::Startup::Register(Platform::StartupPhase::AfterAssembliesLoaded,
                              "LocalKit.OnRuntimeInitialize",
                              [] { LocalKit::OnRuntimeInitialize(); });
  Platform::ComponentRegistry::Register<GameManager>("Corvix.GameManager");
  Platform::ComponentRegistry::Register<GameCanvas>("Corvix.GameCanvas");
  Platform::ComponentRegistry::Register<UiShowHide>("Corvix.UiShowHide");
  Platform::ComponentRegistry::Register<Popup_Confirm>("Corvix.Popup_Confirm");
  Platform::ComponentRegistry::Register<SimpleAnimation>("Corvix.SimpleAnimation");
  Platform::ComponentRegistry::Register<SequentialAnimation>("Corvix.SequentialAnimation");
  Platform::ComponentRegistry::Register<FitToWidthProjection>("Corvix.FitToWidthProjection");
  Platform::ComponentRegistry::Register<UIProgressBar>("Corvix.UIProgressBar");
  Platform::ComponentRegistry::Register<UiParticleRenderer>("Corvix.UiParticleRenderer");
  Platform::ComponentRegistry::Register<UiParticleEmitter>("Corvix.UiParticleEmitter");
  Platform::ComponentRegistry::Register<UiSimpleParticle>("Corvix.UiSimpleParticle");
  Platform::ComponentRegistry::Register<UiParticle>("Corvix.UiParticle");
  Platform::ComponentRegistry::Register<UIPersianInputField>("Corvix.UIPersianInputField");
  Platform::ComponentRegistry::Register<BadWordsFinder>("Corvix.BadWordsFinder");
  RegisterMotionComponents();
  // This hook creates the AudioManager object and marks it to survive scene changes. Until it has
  // run there is no host, so music requests are only remembered and sound effects are dropped.
  Platform::Startup::Register(Platform::StartupPhase::AfterSceneLoad, "AudioManager.OnInitialize",
                              [] { AudioManager::OnInitialize(); });
  // These three names repeat the literals that the classes return from TypeName(), including the
  // Audio part of the namespace. A rename has to touch both places.
  Platform::ComponentRegistry::Register<Audio::PlaySound>("Corvix.Audio.PlaySound");
  Platform::ComponentRegistry::Register<Audio::PlayMusic>("Corvix.Audio.PlayMusic");
  Platform::ComponentRegistry::Register<Audio::AudioTransition>("Corvix.Audio.AudioTransition");
  Platform::Startup::Register(Platform::StartupPhase::AfterSceneLoad, "AudioPlayer.OnInitialize",
                              [] { Audio::AudioPlayer::OnInitialize(); });
  Platform::ComponentRegistry::Register<Timer>("Corvix.Timer");
  Platform::ComponentRegistry::Register<MobileNotification>("Corvix.MobileNotification");
  Platform::Startup::Register(Platform::StartupPhase::AfterSceneLoad,
                              "MobileNotification.Initialize",
                              [] { MobileNotification::Initialize(); });
  // The Http component type is registered further up; this hook is the separate static set-up,
  // placed before the scene loads. Timer is split in the same way.
  Platform::Startup::Register(Platform::StartupPhase::BeforeSceneLoad, "Http.Initialize",
                              [] { Http::Initialize(); });
  Platform::Startup::Register(Platform::StartupPhase::BeforeSceneLoad, "Timer.InitializeTimer",
                              [] { Timer::InitializeTimer(); });
}

}  // namespace Corvix
