#include "framework/core/Vibration.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/device/Device.h"
#include "platform/prefs/Preferences.h"

namespace {

using Corvix::Vibration;

// Kept apart from the vibrator because the device owns that object and drops it when another is
// set; the log outlives each of them.
struct Calls {
  std::vector<std::string> log;
};

class FakeVibrator final : public Platform::Vibrator {
 public:
  FakeVibrator(Calls& calls, bool has, bool amplitude)
      : calls_(calls), has_(has), amplitude_(amplitude) {}
  bool HasVibrator() const override { return has_; }
  bool HasAmplitudeControl() const override { return amplitude_; }
  void Vibrate(int64_t ms) override { calls_.log.push_back("vibrate " + std::to_string(ms)); }
  void Vibrate(int64_t ms, int amplitude) override {
    calls_.log.push_back("vibrate " + std::to_string(ms) + " at " + std::to_string(amplitude));
  }
  void Cancel() override { calls_.log.push_back("cancel"); }

 private:
  Calls& calls_;
  bool has_;
  bool amplitude_;
};

class VibrationTest : public KelTest::SceneFixture {
 protected:
  // Takes the vibrator out while calls still exists, since the vibrator holds a reference to it
  // and members are destroyed only after this body.
  ~VibrationTest() override { Platform::Device::SetVibrator(nullptr); }
  void Use(bool has, bool amplitude) {
    Platform::Device::SetVibrator(std::make_unique<FakeVibrator>(calls, has, amplitude));
  }
  Calls calls;
};

TEST_F(VibrationTest, EnabledIsAStoredFlagThatDefaultsToOn) {
  EXPECT_TRUE(Vibration::Enabled());
  Vibration::SetEnabled(false);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(Platform::Prefs::GetInt(Vibration::kEnabledKey, -1), 0);
  EXPECT_FALSE(Vibration::Enabled());
  Vibration::SetEnabled(true);
  EXPECT_EQ(Platform::Prefs::GetInt(Vibration::kEnabledKey, -1), 1);
  Platform::Prefs::SetInt(Vibration::kEnabledKey, 7);
  EXPECT_TRUE(Vibration::Enabled()) << "any positive value is on";
}

TEST_F(VibrationTest, AmplitudeIsUsedWhereSupportedAndClamped) {
  Use(true, true);
  EXPECT_TRUE(Vibration::HasVibrator());
  EXPECT_TRUE(Vibration::HasAmplfire());
  Vibration::Vibrate(40);
  // The amplitude of 300 is cut to 255, and the true asks for a cancel first. The call after it
  // passes false and logs no cancel.
  Vibration::Vibrate(50, 300, true);
  Vibration::Vibrate(60, 1, false);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"vibrate 40", "cancel", "vibrate 50 at 255",
                                                 "vibrate 60 at 1"}));

  calls.log.clear();
  Use(true, false);
  // Without amplitude control the 100 is dropped and the plain form is called.
  Vibration::Vibrate(70, 100, false);
  EXPECT_EQ(calls.log, std::vector<std::string>{"vibrate 70"});
}

TEST_F(VibrationTest, NothingWhenDisabledOrWithoutAVibrator) {
  Use(true, true);
  Vibration::SetEnabled(false);
  Vibration::Vibrate(40, 100, true);
  // Even the requested cancel must not reach the device while vibration is off.
  EXPECT_TRUE(calls.log.empty());

  Vibration::SetEnabled(true);
  // Amplitude control is reported here without a vibrator, and the missing vibrator decides.
  Use(false, true);
  Vibration::Vibrate(40, 100, true);
  EXPECT_TRUE(calls.log.empty());

  Platform::Device::SetVibrator(nullptr);
  EXPECT_FALSE(Vibration::HasVibrator()) << "the desktop has none";
  // With no vibrator set, the call only has to return normally.
  Vibration::Vibrate(40);
}

}  // namespace
