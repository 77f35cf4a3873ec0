#include "services/config/Config.h"

#include <utility>

#include "framework/console/Console.h"
#include "platform/device/Application.h"
#include "platform/prefs/Preferences.h"
#include "services/ads/Ad.h"

namespace Infrastructure {
namespace {

constexpr const char* kDebugModeKey = "FoundationConfigs.DebugMode";

struct DebugListeners {
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(bool)>>> list;
};

}  // namespace

void Config::OnInitialize() {
  Corvix::Console::OnDisplayInfo() = [](const std::string&) {
    return "Ver: " + Platform::Application::version() +
           "\nId: " + Corvix::Console::DisplayDeviceID();
  };
  // Re-applied so that whatever debug mode switches on happens in this run too.
  if (DebugMode())
    SetDebugMode(true);
}

bool Config::DebugMode() {
  return Platform::Prefs::GetInt(kDebugModeKey, 0) > 0;
}

void Config::SetDebugMode(bool on) {
  Platform::Prefs::SetInt(kDebugModeKey, on ? 1 : 0);
  Corvix::Console::SetEnabled(on);
  // Testers see the whole screen; switching off leaves the banner to whoever wants it.
  if (on)
    Ad::Banner() = false;
  // Copied: a listener may remove itself.
  const auto listeners = Platform::EngineState<DebugListeners>().list;
  for (const auto& [id, fn] : listeners)
    fn(on);
}

int Config::OnDebugModeChanged(std::function<void(bool)> listener) {
  auto& state = Platform::EngineState<DebugListeners>();
  state.list.emplace_back(state.nextId, std::move(listener));
  return state.nextId++;
}

void Config::RemoveDebugModeListener(int id) {
  std::erase_if(Platform::EngineState<DebugListeners>().list,
                [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Infrastructure
