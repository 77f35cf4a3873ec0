/*
 * Checks how frames are counted into rates and when the monitor reports them. The counter is
 * tested alone with given times; the rest boots an engine at a steady frame time, steps its clock
 * and reads the average and critical events from the fake services. Two spans run side by side:
 * short windows that are compared with the threshold, and a longer period that ends in the
 * reports. The threshold itself passes from the remote configuration into the preferences, so it
 * outlives a reboot.
 */
#include "services/analytics/MonitoringFPS.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "platform/prefs/Preferences.h"
#include "services/ServicesModule.h"
#include "services/loader/Loader.h"

namespace {

TEST(MonitoringFPSCounter, AWindowGivesItsFramesPerSecondRoundedHalvesToEven) {
  struct Case {
    int frames;
    float from, to;
    int fps;
  };
  // 61 frames in 2 s are 30.5 and give 30, while 63 are 31.5 and give 32. A window of no length
  // gives 0 instead of a division by zero.
  const std::vector<Case> cases = {
      {58, 10.0f, 12.0f, 29}, {62, 10.0f, 12.0f, 31}, {60, 10.0f, 12.0f, 30},
      {61, 10.0f, 12.0f, 30}, {63, 10.0f, 12.0f, 32}, {5, 3.0f, 3.0f, 0},
  };
  for (const Case& c : cases) {
    MonitoringFPS::Counter counter{c.frames, c.from};
    EXPECT_EQ(counter.GetFPS(c.to), c.fps) << c.frames << " frames in " << c.to - c.from << " s";
    // Reading the rate also closes the window, so a second read at the same time would find no
    // frames.
    EXPECT_EQ(counter.frameCount, 0);
    EXPECT_EQ(counter.lastUpdate, c.to) << "the next window opens where this one closed";
  }
}

class MonitoringFPSTest : public KelTest::SceneFixture {
 protected:
  MonitoringFPSTest() { Boot(1.0 / 60.0); }

  /// An engine at a steady frame time, the monitor made after `loading` seconds of frames.
  void Boot(double frameTime, double loading = 0.0,
            std::map<std::string, std::string> remote = {}) {
    Platform::EngineOptions options = DefaultOptions();
    options.frameTime = frameTime;
    Restart(options);
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
    // The remote values must be in place before the loader starts, and the loading frames must
    // pass before the monitor is made, or a test would measure something else.
    fake->remote = std::move(remote);
    StepSeconds(loading);
    MonitoringFPS::OnLoad();
    Infrastructure::Loader::OnRuntimeInitialize();
  }
  std::vector<std::string> Values(const std::string& event) const {
    std::vector<std::string> values;
    for (const std::string& json : fake->Events(event)) {
      // The searched text is 9 characters long, so the value starts at +9 and runs to the next
      // quote: {"value":"60"} gives 60. Without the field the whole JSON is returned, which makes
      // a failed comparison readable.
      const auto at = json.find("\"value\":\"");
      values.push_back(
          at == std::string::npos ? json : json.substr(at + 9, json.find('"', at + 9) - at - 9));
    }
    return values;
  }

  std::shared_ptr<KelTest::FakeServices> fake;
};

TEST_F(MonitoringFPSTest, EveryThirtyOneSecondsTheAverageAndTheWindowsAtOrBelowTheThreshold) {
  struct Case {
    double fps;
    int threshold;
    const char* average;
    std::vector<std::string> critical;
  };
  // Fifteen 2-second windows close in each 31-second period.
  const std::vector<Case> cases = {
      {60, 30, "60", {}},     {64, 30, "64", {}},     {32, 31, "32", {}},
      {32, 32, "32", {"15"}}, {32, 33, "32", {"15"}}, {16, 30, "16", {"15"}},
  };
  for (const Case& c : cases) {
    Boot(1.0 / c.fps);
    MonitoringFPS::SetFpsCriticalThreshold(c.threshold);
    StepSeconds(30.9);
    EXPECT_TRUE(Values("fps_average").empty()) << c.fps;
    StepSeconds(0.2);
    EXPECT_EQ(Values("fps_average"), std::vector<std::string>{c.average}) << c.fps;
    EXPECT_EQ(Values("fps_critical"), c.critical) << c.fps << " at " << c.threshold;
    StepSeconds(31.0);
    EXPECT_EQ(Values("fps_average").size(), 2u) << c.fps;
    EXPECT_EQ(Values("fps_critical").size(), c.critical.size() * 2) << c.fps << ": counted anew";
  }
}

TEST_F(MonitoringFPSTest, TheLoadingBeforeTheMonitorDoesNotCount) {
  Boot(1.0 / 60.0, 6.0);
  StepSeconds(31.1);
  EXPECT_EQ(Values("fps_average"), std::vector<std::string>{"60"});
  EXPECT_TRUE(Values("fps_critical").empty());
}

TEST_F(MonitoringFPSTest, AStallAtTheFirstFrameIsNotACriticalWindowBeforeItsTime) {
  // The monitor's first frame comes 5 s after it was made.
  engine().virtualClock()->Advance(5.0);
  // Just short of one 2-second window. Had the window opened when the monitor was made, the stall
  // would have closed it with about one frame in 5 s, far below the threshold.
  StepSeconds(1.9);
  auto* monitor = Platform::GameObject::Find("MonitoringFPS")->GetComponent<MonitoringFPS>();
  EXPECT_EQ(monitor->criticalFpsCount(), 0);
  StepSeconds(29.3);
  EXPECT_TRUE(Values("fps_critical").empty());
}

TEST_F(MonitoringFPSTest, TheRemoteThresholdIsKeptForRunsWithoutNetwork) {
  EXPECT_EQ(MonitoringFPS::FpsCriticalThreshold(), 30);
  Boot(1.0 / 40.0, 0.0, {{"fps_critical_threshold", "45"}});
  Step(3);
  EXPECT_EQ(MonitoringFPS::FpsCriticalThreshold(), 45);
  // The next boot has no remote value and can get 45 only from the stored preferences.
  Platform::Prefs::Save();
  Boot(1.0 / 40.0);
  Step(3);
  EXPECT_EQ(MonitoringFPS::FpsCriticalThreshold(), 45);
  StepSeconds(31.1);
  EXPECT_EQ(Values("fps_critical"), std::vector<std::string>{"15"}) << "40 is at or below 45";
}

}  // namespace
