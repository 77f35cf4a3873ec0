// Starting a desktop helper program (xdg-open) from the game: the program and its arguments go
// to posix_spawnp as a vector, never through a shell, so nothing in an argument is ever run.
// The child is not waited for; a thread of its own reaps it, so no zombie stays behind.
#pragma once

#include <string>
#include <vector>

namespace Platform::DesktopLaunch {

/// True when a desktop session is there to show things: DISPLAY or WAYLAND_DISPLAY is set.
bool HasDesktop();

/// Starts argv[0] (looked up on PATH) with argv as its arguments and returns at once; false,
/// with a logged reason under `logPrefix`, when it could not be started. A child that ends
/// with a failure is reported in the log when it is reaped.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& logPrefix);

/// Makes a text safe for one log line: control bytes become '?', and it is cut at 512 bytes.
std::string Printable(const std::string& text);

}  // namespace Platform::DesktopLaunch
