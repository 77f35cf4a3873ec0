#include "services/ServicesModule.h"

#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"
#include "services/loader/Loader.h"

namespace Infrastructure {

void RegisterModule() {
  using Platform::StartupPhase;
  Platform::ComponentRegistry::Register<Loader>("Infrastructure.Loader");
  Platform::Startup::Register(StartupPhase::BeforeSplashScreen, "Loader.OnRuntimeInitializeFirst",
                              [] { Loader::OnRuntimeInitializeFirst(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Loader.OnRuntimeInitialize",
                              [] { Loader::OnRuntimeInitialize(); });
}

}  // namespace Infrastructure
