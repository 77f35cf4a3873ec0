// The console's own commands: save and share the log, clear the stored data, show the folders.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "framework/console/Console.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/device/Application.h"
#include "platform/device/Sharing.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"

namespace Corvix {
namespace {

/// Local time in 100-nanosecond units since the start of year 1, as log file names use it.
int64_t LocalTicks() {
  // 621355968000000000 ticks are 719162 days of 864000000000 ticks each, the span from 0001-01-01
  // to 1970-01-01.
  constexpr int64_t kTicksToUnixEpoch = 621355968000000000;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t sinceEpoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
  // tm_gmtoff is the zone's offset from UTC in seconds, daylight saving included, and a second
  // holds 10000000 ticks: at UTC+2, 7200 s add 72000000000.
  return kTicksToUnixEpoch + sinceEpoch + static_cast<int64_t>(local.tm_gmtoff) * 10000000;
}

/// Removes everything inside `folder`, going on past what cannot be removed.
void EmptyFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // The entries are gathered before anything is removed, because it is unspecified whether an
  // iterator notices changes made to its directory. A folder that is missing or cannot be opened
  // sets ec and gives an empty list, so nothing is removed.
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());  // the same order every time
  for (const std::filesystem::path& entry : entries) {
    std::error_code removeError;
    // is_directory follows links, so the second test keeps a link to a folder from being entered:
    // the link itself is removed and what it points to stays.
    if (std::filesystem::is_directory(entry, removeError) &&
        !std::filesystem::is_symlink(entry, removeError))
      EmptyFolder(entry);
    // remove deletes a directory only when it is empty, so the recursion has to come first. It
    // also resets removeError, so the result of the tests above does not reach the warning.
    std::filesystem::remove(entry, removeError);
    if (removeError)
      Platform::Log::Warning("[Console] Could not remove " + entry.string() + ": " +
                             removeError.message());
  }
}

}  // namespace

void Console::SaveLog() {
  std::string text;
  for (const LogText& line : Lines()) {
    text += line.VisualText();
    text += '\n';
  }
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  // Each line feed gets a carriage return before it: "a\nb\n" becomes "a\r\nb\r\n", growing from 4
  // to 6 bytes.
  for (const char c : text) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  const std::string path =
      Platform::Application::temporaryCachePath() + "/log" + std::to_string(LocalTicks()) + ".txt";
  // Sharing depends on the file: when the write fails, nothing is shared.
  if (!Platform::Files::WriteFileAtomically(path, crlf)) {
    Platform::Log::Error("[Console] Could not save the log to " + path);
    return;
  }
  Platform::Log::Info("Saved to " + path);
  ShareText(Platform::Application::productName() + " " + Platform::Application::version(), crlf);
}
KEL_CONSOLE_COMMAND(&Console::SaveLog, "Save", "Log", "");

void Console::ShareText(const std::string& title, const std::string& message) {
  Platform::Sharing::ShareText(title, message);
}

void Console::ClearCache() {
  Platform::Prefs::DeleteAll();
  if (!Platform::Prefs::Save())
    Platform::Log::Warning("[Console] The emptied preferences could not be written");
  Platform::Log::Info("Cache Cleared");
}
KEL_CONSOLE_COMMAND(&Console::ClearCache, "Clear", "Cache", "");

void Console::ClearData() {
  ClearCache();
  // The folders as they are: asking for their paths would make them again.
  const Platform::Folders folders = Platform::Application::folders();
  // EmptyFolder takes away the contents and leaves the two folders themselves in place.
  EmptyFolder(folders.data);
  EmptyFolder(folders.cache);
  Platform::Log::Info("Data Cleared");
}
KEL_CONSOLE_COMMAND(&Console::ClearData, "Clear", "Data", "");

void Console::PathData() {
  Platform::Log::Info(Platform::Application::persistentDataPath());
}
KEL_CONSOLE_COMMAND(&Console::PathData, "Path", "Data", "");

void Console::PathCache() {
  Platform::Log::Info(Platform::Application::temporaryCachePath());
}
KEL_CONSOLE_COMMAND(&Console::PathCache, "Path", "Cache", "");

}  // namespace Corvix
