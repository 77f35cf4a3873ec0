/*
 * Hands the engine two lists: component types, each under a text name, and start-up functions,
 * each with a phase and a label. No service runs here; the lambdas only forward to static hooks
 * once the engine calls them. The hooks lean on one another: Analytics sends through Proxy and
 * adds its work to the loader, and Ad waits for the loader's completion event before it builds its
 * banner object. When moving a hook to another phase, check these links first.
 */
#include "services/ServicesModule.h"

#include "platform/prefab/ComponentRegistry.h"
#include "platform/startup/Startup.h"
#include "platform/ui/Selectable.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/MonitoringFPS.h"
#include "services/analytics/RemoteConfigTester.h"
#include "services/billing/Popup_Purchase.h"
#include "services/billing/UiPendingPurchaseButton.h"
#include "services/crossad/CrossAds.h"
#include "services/crossad/Popup_CrossAds.h"
#include "services/loader/Loader.h"
#include "services/notifications/LocalPush.h"
#include "services/profile/Profile.h"
#include "services/prompts/Popup_Internet.h"
#include "services/prompts/RateUs.h"
#include "services/sablefin/Proxy.h"
#include "services/sharing/ShareScreenshoter.h"
#include "services/ui/Popup_Loading.h"
#include "services/ui/Popup_Rewarditial.h"
#include "services/ui/UiLoadingBar.h"

namespace Infrastructure {

// Nothing here guards against a second run: a repeated call would hand every name and every hook
// to the registries again.
void RegisterModule() {
  using Platform::StartupPhase;
  // The names follow no single pattern. Popup_Loading, Popup_Internet, Popup_RateUs, MonitoringFPS
  // and UiPendingPurchaseButton carry no namespace prefix while others do, so a name cannot be
  // worked out from its type and has to be looked up here.
  Platform::ComponentRegistry::Register<Loader>("Infrastructure.Loader");
  Platform::ComponentRegistry::Register<Popup_Loading>("Popup_Loading");
  Platform::ComponentRegistry::Register<UiLoadingBar>("Infrastructure.UiLoadingBar");
  Platform::ComponentRegistry::Register<Popup_Rewarditial>("Infrastructure.Popup_Rewarditial");
  Platform::ComponentRegistry::Register<Sablefin::Proxy>("Sablefin.Proxy");
  // Ad::Initialize also adds this component from code, on an object it creates after loading.
  Platform::ComponentRegistry::Register<Ad::AdMono>("Infrastructure.Ad.AdMono");
  Platform::ComponentRegistry::Register<RemoteConfigTester>("Infrastructure.RemoteConfigTester");
  Platform::ComponentRegistry::Register<Profile::AutoSave>("Infrastructure.Profile.AutoSave");
  Platform::ComponentRegistry::Register<Popup_Internet>("Popup_Internet");
  Platform::ComponentRegistry::Register<Popup_RateUs>("Popup_RateUs");
  Platform::ComponentRegistry::Register<MonitoringFPS>("MonitoringFPS");
  Platform::ComponentRegistry::Register<CrossAd::Popup_CrossAds>(
      "Infrastructure.CrossAd.Popup_CrossAds");
  Platform::ComponentRegistry::Register<Utils::ShareScreenshoter>(
      "Infrastructure.Utils.ShareScreenshoter");
  Platform::ComponentRegistry::Register<Popup_Purchase>("Infrastructure.Popup_Purchase");
  Platform::ComponentRegistry::Register<UiPendingPurchaseButton>("UiPendingPurchaseButton");
  // Listed ahead of Analytics, whose events and user properties go out through Proxy.
  Platform::Startup::Register(StartupPhase::BeforeSceneLoad, "Proxy.OnRuntimeInitialize",
                              [] { Sablefin::Proxy::OnRuntimeInitialize(); });
  // Installs the log listener that turns errors and warnings into events, so whatever is logged
  // before this hook runs is not reported. It also adds the loader actions that fetch and await
  // the remote configuration.
  Platform::Startup::Register(StartupPhase::BeforeSceneLoad, "Analytics.Initialize",
                              [] { Analytics::Initialize(); });
  // Belongs to another phase than the two hooks above it, so the order of the lines is not the
  // order of the phases.
  Platform::Startup::Register(StartupPhase::BeforeSplashScreen, "Loader.OnRuntimeInitializeFirst",
                              [] { Loader::OnRuntimeInitializeFirst(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Loader.OnRuntimeInitialize",
                              [] { Loader::OnRuntimeInitialize(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Loading.OnRuntimeInitialize",
                              [] { Popup_Loading::OnRuntimeInitialize(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Profile.OnInitialize",
                              [] { Profile::OnInitialize(); });
  // Only subscribes to the loader's completion event; the banner height is read and the AdMono
  // object created when that event fires.
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Ad.Initialize",
                              [] { Ad::Initialize(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "CrossAds.OnRuntimeInitialized",
                              [] { CrossAd::CrossAds::OnRuntimeInitialized(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "LocalPush.Initialize",
                              [] { LocalPush::Initialize(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "MonitoringFPS.OnLoad",
                              [] { MonitoringFPS::OnLoad(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "Popup_Internet.OnRuntimeInitialize",
                              [] { Popup_Internet::OnRuntimeInitialize(); });
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "RateUs.RuntimeInitialize",
                              [] { RateUs::RuntimeInitialize(); });
}

}  // namespace Infrastructure
