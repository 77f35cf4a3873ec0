/*
 * Keeps one notification center per engine run in EngineState, so it is destroyed along with the
 * engine. Center() fills an empty slot on first use, and SetCenter swaps or clears it.
 */
#include "platform/device/Notifications.h"

#include <chrono>
#include <utility>

#include "platform/device/Application.h"
#include "platform/device/DesktopNotifications.h"
#include "platform/engine/Engine.h"
#include "platform/time/Calendar.h"

namespace Platform {
namespace {

struct NotificationState {
  std::unique_ptr<NotificationCenter> center;
};

}  // namespace

NotificationCenter& Notifications::Center() {
  NotificationState& state = EngineState<NotificationState>();
  if (!state.center) {
    const Engine* engine = Engine::Current();
    const bool opened = engine != nullptr && engine->options().openedFromNotification;
    const int64_t now = Platform::Calendar::UnixSeconds();
    state.center =
        std::make_unique<DesktopNotifications>(Application::persistentDataPath(), opened, now);
  }
  return *state.center;
}

void Notifications::SetCenter(std::unique_ptr<NotificationCenter> center) {
  // The previous center is destroyed here, so a reference taken earlier from Center() must not be
  // used afterwards.
  EngineState<NotificationState>().center = std::move(center);
}

}  // namespace Platform
