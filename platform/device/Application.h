// Facts about the running application and the few things it asks of the desktop: where its
// files live, opening a link, quitting. The engine calls Setup once with the resolved folders.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

/// Where the game keeps its files.
struct Folders {
  std::filesystem::path data;   // preferences, saves, the device id
  std::filesystem::path cache;  // anything that may be deleted between runs
  std::filesystem::path logs;

  /// With an override (the command line's `--data-dir DIR`) everything lives under it: data in
  /// DIR, the cache in DIR/cache, logs in DIR/logs. Without one the XDG folders are used:
  /// $XDG_DATA_HOME/kel, $XDG_CACHE_HOME/kel and $XDG_STATE_HOME/kel/logs (by default under
  /// ~/.local/share, ~/.cache and ~/.local/state). Relative XDG values are ignored, as the XDG
  /// rules ask. The folders are created; a failure is logged and the paths are kept.
  static Folders Resolve(const std::filesystem::path& overrideDir = {});
};

class Application {
 public:
  /// Called by the engine before anything else runs. `quitHandler` is what Quit() calls.
  static void Setup(const Folders& folders, bool headless, std::function<void()> quitHandler = {});
  /// Forgets the set-up, the quit request, the opened link and the opener; for a fresh engine.
  static void Reset();

  static std::string identifier();
  static std::string productName();
  /// KEL_VERSION when the build defines it (as a string literal), else the project's version.
  static std::string version();
  /// "Linux" on the desktop.
  static std::string platform();
  static bool headless();

  /// The data folder and the cache folder, created when missing. Before Setup they come from
  /// the user's XDG folders.
  static std::string persistentDataPath();
  static std::string temporaryCachePath();
  static Folders folders();

  /// Opens an http, https or mailto link in the desktop's handler (xdg-open, started directly,
  /// never through a shell). Headless or with no display the link is only logged. Other
  /// schemes, blanks and control characters are refused. True when the link was accepted.
  static bool OpenURL(const std::string& url);
  /// The last link OpenURL accepted, empty when none.
  static std::string lastOpenedURL();
  /// Replaces how accepted links are opened (tests, a platform with its own browser call); an
  /// empty function restores the desktop behaviour.
  static void SetURLOpener(std::function<void(const std::string& url)> opener);

  /// Asks the engine to quit at the end of the frame.
  static void Quit();
  static bool quitRequested();
  static void SetQuitHandler(std::function<void()> handler);
};

}  // namespace Platform
