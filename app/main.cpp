// kel: the game, in a window or headless. The first scene's Game component opens the main menu
// once loading completes; a scripted player can play levels through the menus (--autoplay).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "framework/FrameworkModule.h"
#include "framework/core/Core.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "game/GameModule.h"
#include "game/profile/Profile.h"
#include "game/screens/State_Main.h"
#include "platform/device/Application.h"
#include "platform/device/ProcessClock.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/object/Ref.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"
#include "services/config/Config.h"
#include "services/loader/Loader.h"
#include "services/ui/Popup_Loading.h"

namespace {

constexpr const char* kFirstScene = "Scenes/Main";

std::vector<std::filesystem::path> ResourceRoots(const App::Options& options,
                                                 const Platform::Folders& folders) {
  if (options.resourcesDir.empty())
    return {KEL_GENERATED_RESOURCES, KEL_DEFAULT_RESOURCES};
  // Another resource folder gets its catalogue now, as the build does for ours.
  const std::filesystem::path generated = folders.cache / "resource-index";
  Platform::WriteResourceIndex(options.resourcesDir, generated);
  return {generated, options.resourcesDir};
}

/// The start-up figures, once the main menu takes taps: the wall time since the process
/// started, and the same without the time the loading cover held the menu back after loading
/// had completed (its minimum time on screen).
void WatchStartUp(Platform::Engine& engine, bool quitWhenUp) {
  Platform::RunTask([](Platform::Engine& e, bool quit, double loaded) -> Platform::Task<> {
    co_await Platform::WaitUntil([] { return Popup_Loading::instance() == nullptr; });
    const double coverGone = Platform::ProcessClock::SecondsSinceStart();
    co_await Platform::WaitUntil([] {
      const auto* menu = dynamic_cast<State_Main*>(Corvix::GameManager::CurrentState());
      if (menu == nullptr || !menu->startButton)
        return false;
      const auto* show = menu->startButton->gameObject().GetComponent<Corvix::UiShowHide>();
      return menu->startButton->gameObject().activeInHierarchy() &&
             menu->startButton->interactable() && (show == nullptr || show->isShowing());
    });
    const double up = Platform::ProcessClock::SecondsSinceStart();
    const double held = std::max(0.0, coverGone - loaded);
    char text[160];
    std::snprintf(text, sizeof text,
                  "Main menu up at level %d: interactive %.3f s after the process started, "
                  "%.3f s without the %.3f s the loading cover held it",
                  Kel::Profile::Level(), up, up - held, held);
    Platform::Log::Info(text);
    if (quit)
      e.RequestQuit();
  }(engine, quitWhenUp, Platform::ProcessClock::SecondsSinceStart()));
}

}  // namespace

int main(int argc, char** argv) {
  const App::ParseResult parsed =
      App::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kel: %s\n\n%s", parsed.error.c_str(), App::Usage().c_str());
    return 2;
  }
  const App::Options& options = parsed.options;
  if (options.help) {
    std::fputs(App::Usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kel %s (Corvix %s, Kelvane %s)\n", KEL_VERSION, Corvix::Core::Version,
                Infrastructure::Config::Version);
    return 0;
  }
  if (!options.resourcesDir.empty() && !std::filesystem::is_directory(options.resourcesDir)) {
    std::fprintf(stderr, "kel: --resources: \"%s\" is not a folder\n\n%s",
                 options.resourcesDir.c_str(), App::Usage().c_str());
    return 2;
  }

  Corvix::RegisterModule();
  Infrastructure::RegisterModule();
  Kel::RegisterModule();

  Platform::EngineOptions engineOptions;
  engineOptions.headless = options.headless;
  engineOptions.virtualClock = options.headless;
  engineOptions.frameTime = options.frameTime;
  engineOptions.seed = options.seed;
  engineOptions.dataDir = options.dataDir;
  engineOptions.servicesFile = options.servicesFile;
  engineOptions.width = options.width;
  engineOptions.height = options.height;
  // A screenshot needs something drawn: headless runs then draw off-screen.
  engineOptions.render = !options.headless || !options.screenshot.empty();
  engineOptions.offscreen = options.headless;
  engineOptions.resourceRoots = ResourceRoots(options, Platform::Folders::Resolve(options.dataDir));

  Platform::Engine engine(engineOptions);
  engine.Boot(kFirstScene);
  Platform::Ref<App::AutoPlayer> autoPlayer;
  // After the Game component's own handler, which has opened the main menu; the menu starts on
  // the next frame and reads the level then.
  Infrastructure::Loader::OnLoadCompleted().Subscribe([&engine, &options, &autoPlayer] {
    if (options.level)
      Kel::Profile::SetLevel(*options.level);
    Platform::Log::Info("Start-up complete: the campaign is at level " +
                        std::to_string(Kel::Profile::Level()));
    // A plain headless run ends once the main menu is up.
    WatchStartUp(engine, options.headless && !options.frames && !options.autoplay);
    if (options.autoplay) {
      auto& player = Platform::GameObject::Create("AutoPlayer").AddComponent<App::AutoPlayer>();
      player.Setup(*options.autoplay, options.autoplayAds);
      autoPlayer = &player;
    }
  });
  int code = engine.Run(options.frames);
  if (autoPlayer) {
    std::printf("%s\n", autoPlayer->Summary().c_str());
    if (code == 0 && !autoPlayer->ok())
      code = 1;
  }
  if (!options.screenshot.empty() && !engine.SaveScreenshot(options.screenshot))
    return 1;
  return code;
}
