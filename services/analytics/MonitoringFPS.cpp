#include "services/analytics/MonitoringFPS.h"

#include <cmath>
#include <string>

#include "platform/prefs/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"

int MonitoringFPS::Counter::GetFPS(float unscaledTime) {
  const double seconds = static_cast<double>(unscaledTime) - static_cast<double>(lastUpdate);
  // The default rounding mode rounds halves to even.
  const int fps = seconds > 0.0 ? static_cast<int>(std::nearbyint(frameCount / seconds)) : 0;
  lastUpdate = unscaledTime;
  frameCount = 0;
  return fps;
}

int MonitoringFPS::FpsCriticalThreshold() {
  return Platform::Prefs::GetInt(kThresholdKey, kDefaultThreshold);
}

void MonitoringFPS::SetFpsCriticalThreshold(int value) {
  Platform::Prefs::SetInt(kThresholdKey, value);
}

void MonitoringFPS::OnLoad() {
  Platform::GameObject& object = Platform::GameObject::Create("MonitoringFPS");
  Platform::DontDestroyOnLoad(object);
  object.AddComponent<MonitoringFPS>();
  Infrastructure::Loader::AddPostloadAction(kLoaderOrder, []() -> Platform::Task<> {
    SetFpsCriticalThreshold(Infrastructure::Analytics::RemoteConfig::Get(
        "fps_critical_threshold", static_cast<int32_t>(FpsCriticalThreshold())));
    co_await Platform::NextFrame();
  });
}

void MonitoringFPS::Update() {
  if (!measuring_) {
    // The windows open with the first frame counted: the loading before the monitor existed
    // has no frames here, and a window over it would read as a slow device at every start.
    measuring_ = true;
    const float now = Platform::Time::realtimeSinceStartup();
    averageFPS_.lastUpdate = now;
    criticalFPS_.lastUpdate = now;
    StartCoroutine(Ticker());
  }
  ++averageFPS_.frameCount;
  ++criticalFPS_.frameCount;
}

Platform::Task<> MonitoringFPS::Ticker() {
  // Started with the windows, so the first check covers a full window.
  int checkTicks = 0;
  int reportTicks = 0;
  while (true) {
    co_await Platform::WaitForSecondsRealtime(1.0f);
    const float now = Platform::Time::realtimeSinceStartup();
    if (++checkTicks == kCriticalTicks) {
      checkTicks = 0;
      if (FpsCriticalThreshold() >= criticalFPS_.GetFPS(now))
        ++criticalFpsCount_;
    }
    if (++reportTicks == kReportTicks) {
      reportTicks = 0;
      SubmitFPS();
    }
  }
}

void MonitoringFPS::SubmitFPS() {
  using Infrastructure::Analytics;
  const std::string average =
      std::to_string(averageFPS_.GetFPS(Platform::Time::realtimeSinceStartup()));
  Analytics::Design::NewEvent(Analytics::Default, "fps_average", true,
                              {std::string("value"), average});
  if (criticalFpsCount_ > 0) {
    const std::string count = std::to_string(criticalFpsCount_);
    Analytics::Design::NewEvent(Analytics::Default, "fps_critical", true,
                                {std::string("value"), count});
    criticalFpsCount_ = 0;
  }
}
