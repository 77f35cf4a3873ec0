#include "game/GameModule.h"

#include "game/gameplay/CameraDisplayScale.h"
#include "game/gameplay/Hud.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/Segment.h"
#include "game/gameplay/UiScoreView.h"
#include "game/loader/Loader.h"
#include "platform/prefab/ComponentRegistry.h"

namespace Kel {

void RegisterModule() {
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
}

}  // namespace Kel
