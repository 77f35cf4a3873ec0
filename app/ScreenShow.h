// `kel --show NAME`: once loading completes, brings the game to one named screen or popup the way
// a player gets there (the buttons' own press handlers, the back key, the modes' own hooks, the
// scripted player for play itself), waits for it to settle and ends the run, so the screenshot
// of the last frame is that screen. The frames before it are not drawn: only the picture is
// wanted. tools/screens/run captures the golden screens with it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class Engine;
}

namespace App {

/// The names --show takes, in the order the screens page lists them.
std::vector<std::string> ShowNames();
bool IsShowName(std::string_view name);

/// Starts going to the screen `name`; call once loading has completed. `done` is told whether
/// the screen was reached (else an error line says where it got stuck) and the run then ends.
void StartShow(const std::string& name, Platform::Engine& engine, std::function<void(bool)> done);

/// The main menu is up: its START button is shown and takes taps.
bool MainMenuTakesTaps();

}  // namespace App
