// Field frame rates for analytics: every 31 seconds of real time the average frame rate of that
// period, and how many of its 2-second windows fell to or below a critical rate (a remote-tuned
// threshold kept in the preferences). It lives on its own persistent object from the first scene
// on and counts real time only, so pauses of the game's time scale do not matter.
#pragma once

#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

class MonitoringFPS : public Platform::Component {
 public:
  KEL_NO_FIELDS

  static constexpr const char* kThresholdKey = "MonitoringFPS.FpsCriticalThreshold";
  static constexpr int kDefaultThreshold = 30;
  /// The post-load order of the threshold read.
  static constexpr int kLoaderOrder = 90;
  /// Ticks of one real second per critical window and per report.
  static constexpr int kCriticalTicks = 2;
  static constexpr int kReportTicks = 31;

  /// One measuring window.
  struct Counter {
    int frameCount = 0;
    /// Real time the window opened.
    float lastUpdate = 0.0f;
    /// Closes the window at `unscaledTime` and opens the next: its frames per second, rounded
    /// to the nearest whole number (halves to even); 0 for a window of no length.
    int GetFPS(float unscaledTime);
  };

  /// A window at or below this many frames per second is critical.
  static int FpsCriticalThreshold();
  static void SetFpsCriticalThreshold(int value);

  /// Start-up hook after the first scene: the monitor's object and the threshold read.
  static void OnLoad();
  /// Sends the average of the period and, when there were any, its critical windows.
  void SubmitFPS();

  int criticalFpsCount() const { return criticalFpsCount_; }

 protected:
  void Update() override;

 private:
  Platform::Task<> Ticker();

  Counter averageFPS_;
  Counter criticalFPS_;
  int criticalFpsCount_ = 0;
  bool measuring_ = false;
};
