// kel: the game, in a window or headless. The first scene's Game component opens the main menu
// once loading completes; a scripted player can play levels through the menus (--autoplay).
#include <cstdio>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/CommandLine.h"
#include "app/ScreenShow.h"
#include "framework/core/Core.h"
#include "services/config/Config.h"

int main(int argc, char** argv) {
  const App::ParseResult parsed =
      App::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kel: %s\n\n%s", parsed.error.c_str(), App::Usage().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(App::Usage().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("kel %s (Corvix %s, Kelvane %s)\n", KEL_VERSION, Corvix::Core::Version,
                Infrastructure::Config::Version);
    return 0;
  }
  if (parsed.options.show == "list") {
    for (const std::string& name : App::ShowNames())
      std::printf("%s\n", name.c_str());
    return 0;
  }
  App::BootOptions options;
  options.run = parsed.options;
  const App::BootResult booted = App::Boot(options);
  if (!booted.session) {
    std::fprintf(stderr, "kel: %s\n", booted.error.c_str());
    if (booted.showUsage)
      std::fprintf(stderr, "\n%s", App::Usage().c_str());
    return 2;
  }
  return booted.session->Run();
}
