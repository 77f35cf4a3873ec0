#include "services/ServicesModule.h"

#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"
#include "platform/ui/Selectable.h"
#include "services/loader/Loader.h"
#include "services/ui/Popup_Loading.h"

namespace Infrastructure {

void RegisterModule() {
  using Platform::StartupPhase;
  Platform::ComponentRegistry::Register<Loader>("Infrastructure.Loader");
  Platform::ComponentRegistry::Register<Popup_Loading>("Popup_Loading");
  Platform::Startup::Register(StartupPhase::BeforeSplashScreen, "Loader.OnRuntimeInitializeFirst",
                              [] { Loader::OnRuntimeInitializeFirst(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Loader.OnRuntimeInitialize",
                              [] { Loader::OnRuntimeInitialize(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Loading.OnRuntimeInitialize",
                              [] { Popup_Loading::OnRuntimeInitialize(); });
}

}  // namespace Infrastructure
