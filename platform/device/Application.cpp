/*
 * Holds the process-wide application state: folders, headless flag, quit handling and link
 * opening. Setup fills it and Reset empties it; if folders are asked for before Setup, they are
 * resolved from the environment on first use and kept. One mutex guards the state, and handlers
 * are copied out and called after it is released, so they may call back into Application.
 */
#include "platform/device/Application.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/device/DesktopLaunch.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr const char* kFolderName = "kel";

struct AppState {
  std::mutex mutex;
  std::optional<Folders> folders;
  bool headless = false;
  std::function<void()> quitHandler;
  std::function<void(const std::string&)> opener;
  std::string lastURL;
  bool quitRequested = false;
};

// Built on first use, which C++ makes thread-safe, so it is ready even for calls made during
// static initialisation.
AppState& State() {
  static AppState state;
  return state;
}

// Tries HOME, then the user database, then a per-user folder under the temporary directory.
// Relative paths are passed over, as they would depend on the working directory.
std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry also returns 0, with `found` left null, so both are tested. The
  // strings in `entry` point into `buffer`; the returned path copies them.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  std::error_code ec;
  std::filesystem::path fallback = std::filesystem::temp_directory_path(ec);
  if (ec)
    fallback = "/tmp";
  fallback /= "kel-home-" + std::to_string(::getuid());
  Log::Warning("[Application] No home folder is known; using " + fallback.string());
  return fallback;
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
std::filesystem::path XdgFolder(const char* variable, const char* defaultUnderHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  return HomeFolder() / defaultUnderHome;
}

// Failure is only logged, so callers still get the path even when the folder could not be made.
void CreateFolder(const std::filesystem::path& folder) {
  std::string error;
  if (!Files::EnsureDirectory(folder, &error))
    Log::Warning("[Application] " + error);
}

Folders CurrentFolders() {
  AppState& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (s.folders)
      return *s.folders;
  }
  // Resolving touches the disk and may log, so it runs without the lock. Another thread may store
  // folders meanwhile; the second check keeps those, so all callers see the same set.
  Folders resolved = Folders::Resolve();
  std::lock_guard lock(s.mutex);
  if (!s.folders)
    s.folders = std::move(resolved);
  return *s.folders;
}

// Only `text` is lowered, so `prefix` must already be lower case. Just the ASCII letters are
// folded, whatever the locale.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

bool AcceptableURL(std::string_view url) {
  for (const char c : url) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; the cast
    // lets UTF-8 bytes through.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f)
      return false;
  }
  for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (StartsWithNoCase(url, scheme))
      return url.size() > scheme.size();
  }
  return false;
}

}  // namespace

// With an override, everything sits under one root: "/x" gives data "/x", cache "/x/cache" and
// logs "/x/logs". Without one, each kind follows its own XDG variable, so XDG_DATA_HOME=/d gives
// "/d/kel".
Folders Folders::Resolve(const std::filesystem::path& overrideDir) {
  Folders folders;
  if (!overrideDir.empty()) {
    std::error_code ec;
    // Made absolute so that a later change of working directory does not move the folders.
    std::filesystem::path root = std::filesystem::absolute(overrideDir, ec);
    if (ec)
      root = overrideDir;
    folders.data = root;
    folders.cache = root / "cache";
    folders.logs = root / "logs";
  } else {
    folders.data = XdgFolder("XDG_DATA_HOME", ".local/share") / kFolderName;
    folders.cache = XdgFolder("XDG_CACHE_HOME", ".cache") / kFolderName;
    folders.logs = XdgFolder("XDG_STATE_HOME", ".local/state") / kFolderName / "logs";
  }
  CreateFolder(folders.data);
  CreateFolder(folders.cache);
  CreateFolder(folders.logs);
  return folders;
}

// Clears an earlier quit request so a new run does not start out quitting. The URL opener and last
// URL are left as they were.
void Application::Setup(const Folders& folders, bool headless, std::function<void()> quitHandler) {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  s.folders = folders;
  s.headless = headless;
  s.quitHandler = std::move(quitHandler);
  s.quitRequested = false;
}

void Application::Reset() {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  // With no folders stored, the next query resolves them again from the environment.
  s.folders.reset();
  s.headless = false;
  s.quitHandler = nullptr;
  s.opener = nullptr;
  s.lastURL.clear();
  s.quitRequested = false;
}

std::string Application::identifier() {
  return "com.kelvane.kel";
}
std::string Application::productName() {
  return "Kel";
}

std::string Application::version() {
#ifdef KEL_VERSION
  return KEL_VERSION;
#else
  return "0.1.0";
#endif
}

std::string Application::platform() {
#ifdef __ANDROID__
  return "Android";
#else
  return "Linux";
#endif
}

bool Application::headless() {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  return s.headless;
}

std::string Application::persistentDataPath() {
  const Folders folders = CurrentFolders();
  CreateFolder(folders.data);  // the player may have removed it while the game runs
  return folders.data.string();
}

std::string Application::temporaryCachePath() {
  const Folders folders = CurrentFolders();
  // Made again on each call, in case the cache was cleared while the program runs.
  CreateFolder(folders.cache);
  return folders.cache.string();
}

Folders Application::folders() {
  return CurrentFolders();
}

// True means the link was accepted, not that something opened it: headless runs and failed
// launches only log it and still return true.
bool Application::OpenURL(const std::string& url) {
  if (!AcceptableURL(url)) {
    Log::Warning("[Application] Refused to open \"" + DesktopLaunch::Printable(url) +
                 "\": only http, https and mailto links are opened");
    return false;
  }
  AppState& s = State();
  std::function<void(const std::string&)> opener;
  bool headless = false;
  {
    std::lock_guard lock(s.mutex);
    // Recorded before the way of opening is chosen, so lastOpenedURL reports the link in headless
    // runs too. A refused link leaves the earlier value in place.
    s.lastURL = url;
    opener = s.opener;
    headless = s.headless;
  }
  // A set opener takes precedence over both the headless check and the desktop launch.
  if (opener) {
    opener(url);
  } else if (headless || !DesktopLaunch::HasDesktop()) {
    Log::Info("[Application] Open link: " + url);
  } else if (!DesktopLaunch::SpawnDetached({"xdg-open", url}, "[Application] ")) {
    Log::Warning("[Application] Open link: " + url);
  }
  return true;
}

std::string Application::lastOpenedURL() {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  return s.lastURL;
}

void Application::SetURLOpener(std::function<void(const std::string&)> opener) {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  s.opener = std::move(opener);
}

void Application::Quit() {
  AppState& s = State();
  std::function<void()> handler;
  {
    std::lock_guard lock(s.mutex);
    // Set before the handler runs, so quitRequested is already true inside it, and stays set when
    // there is no handler.
    s.quitRequested = true;
    // The copy keeps the function alive through the call even if SetQuitHandler or Reset replaces
    // the stored one.
    handler = s.quitHandler;
  }
  if (handler) {
    handler();
  } else {
    Log::Info("[Application] Quit asked, but no engine is running to stop");
  }
}

bool Application::quitRequested() {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  return s.quitRequested;
}

void Application::SetQuitHandler(std::function<void()> handler) {
  AppState& s = State();
  std::lock_guard lock(s.mutex);
  s.quitHandler = std::move(handler);
}

}  // namespace Platform
