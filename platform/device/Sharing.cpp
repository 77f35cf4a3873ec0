/*
 * Logs what is to be shared and then passes it to the desktop. Text and file paths share one
 * clipboard helper, whose result becomes the caller's result. Addresses first pass a scheme check,
 * and only then does the code decide between logging and starting a program.
 */
#include "platform/device/Sharing.h"

#include <SDL2/SDL.h>

#include <string_view>

#include "platform/device/Application.h"
#include "platform/device/DesktopLaunch.h"
#include "platform/log/Log.h"

namespace Platform::Sharing {
namespace {

constexpr const char* kPrefix = "[Share] ";

bool CopyToClipboard(const std::string& text) {
  if (Application::headless() || SDL_WasInit(SDL_INIT_VIDEO) == 0)
    return false;
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    Log::Warning(std::string(kPrefix) + "The clipboard refused it: " + SDL_GetError());
    return false;
  }
  return true;
}

bool HasWebScheme(std::string_view url) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (url.size() <= scheme.size())
      continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      same = c == scheme[i];
    }
    if (same)
      return true;
  }
  return false;
}

}  // namespace

bool ShareText(const std::string& title, const std::string& text) {
  Log::Info(std::string(kPrefix) + title + ": " + text);
  return CopyToClipboard(text);
}

bool ShareFile(const std::filesystem::path& path, const std::string& text) {
  Log::Info(std::string(kPrefix) + "file " + path.string() + " " + text);
  return CopyToClipboard(path.string());
}

// The check comes before the headless test, so a bad address is refused in the same way with or
// without a desktop.
bool OpenUrl(const std::string& url) {
  // A NUL byte cannot travel in an argument: the program would see a shorter address.
  if (!HasWebScheme(url) || url.find('\0') != std::string::npos) {
    Log::Warning(std::string(kPrefix) + "Refused to open \"" + DesktopLaunch::Printable(url) +
                 "\": only http and https addresses are opened");
    return false;
  }
  if (Application::headless() || !DesktopLaunch::HasDesktop()) {
    Log::Info(std::string(kPrefix) + "Open " + DesktopLaunch::Printable(url));
    return true;
  }
  return DesktopLaunch::SpawnDetached({"xdg-open", url}, kPrefix);
}

}  // namespace Platform::Sharing
