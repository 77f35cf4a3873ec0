#include "framework/FrameworkModule.h"

#include "framework/core/Components.h"
#include "framework/net/Http.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"

namespace Corvix {

void RegisterModule() {
  RegisterCoreComponents();
  Platform::ComponentRegistry::Register<Http>("Corvix.Http");
  Platform::Startup::Register(Platform::StartupPhase::BeforeSceneLoad, "Http.Initialize",
                              [] { Http::Initialize(); });
}

}  // namespace Corvix
