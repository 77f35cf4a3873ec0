// Switching the language with the main menu and every popup over it open, as the settings'
// language button does: each switch redraws every localised text (right-to-left ones shaped and
// wrapped again). Prints the median and the slowest switch over 40, alternating English and
// Persian: the switch alone, and the switch with the frame that lays the new texts out.
//
//   kel-language-bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "game/config/Languages.h"
#include "game/screens/State_Main.h"
#include "platform/engine/Engine.h"
#include "platform/scene/World.h"

namespace {

constexpr int kSwitches = 40;
constexpr int kFrameCap = 60 * 30;
/// Every popup the content has, opened over the menu at once.
constexpr const char* kPopups[] = {
    "Popup_Settings",          "Popup_Pause",  "Popup_Reward", "Popup_Challenge",
    "Popup_Challenge_Prelose", "Popup_Confirm"};

}  // namespace

int main() {
  std::random_device entropy;
  const auto data =
      std::filesystem::temp_directory_path() / ("kel-language-bench-" + std::to_string(entropy()));
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = data.string();
  boot.echoLog = false;
  boot.watchStartUp = false;
  int result = 0;
  {
    const std::unique_ptr<App::Session> session = App::Boot(boot).session;
    Platform::Engine& engine = session->engine();
    int frames = 0;
    while (dynamic_cast<State_Main*>(Corvix::GameManager::CurrentState()) == nullptr &&
           frames++ < kFrameCap)
      engine.RunFrame();
    int opened = 0;
    for (const char* popup : kPopups)
      opened += Corvix::GameManager::OpenPopupByName(popup) != nullptr ? 1 : 0;
    for (int i = 0; i < 120; ++i)
      engine.RunFrame();
    if (dynamic_cast<State_Main*>(Corvix::GameManager::CurrentState()) == nullptr) {
      std::fprintf(stderr, "kel-language-bench: the main menu did not come up\n");
      result = 1;
    } else {
      std::vector<double> switchMs;
      std::vector<double> frameMs;
      using Clock = std::chrono::steady_clock;
      const auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
      };
      for (int i = 0; i < kSwitches; ++i) {
        const auto started = Clock::now();
        Kel::Languages::Choose(i % 2 == 0 ? 1 : 0);
        switchMs.push_back(since(started));
        engine.RunFrame();  // layout and the resize passes of the redrawn texts
        frameMs.push_back(since(started));
      }
      std::sort(switchMs.begin(), switchMs.end());
      std::sort(frameMs.begin(), frameMs.end());
      std::printf(
          "language switch, menu and %d popups open, over %d switches (target under 50 ms):\n"
          "  the switch: median %.2f ms, slowest %.2f ms\n"
          "  with its frame: median %.2f ms, slowest %.2f ms\n",
          opened, kSwitches, switchMs[switchMs.size() / 2], switchMs.back(),
          frameMs[frameMs.size() / 2], frameMs.back());
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return result;
}
