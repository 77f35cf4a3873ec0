#include "framework/core/Vibration.h"

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/prefs/Preferences.h"

namespace Corvix {

// The vibrator is asked for on every call rather than kept: the device owns it and may replace
// it (a phone build at start-up, tests), so a kept reference could outlive it.

bool Vibration::Enabled() {
  return Platform::Prefs::GetInt(kEnabledKey, 1) > 0;
}

void Vibration::SetEnabled(bool enabled) {
  Platform::Prefs::SetInt(kEnabledKey, enabled ? 1 : 0);
}

bool Vibration::HasVibrator() {
  return Platform::Device::vibrator().HasVibrator();
}

bool Vibration::HasAmplfire() {
  return Platform::Device::vibrator().HasAmplitudeControl();
}

void Vibration::Vibrate(int64_t milliseconds, int amplitude, bool cancel) {
  Platform::Vibrator& vibrator = Platform::Device::vibrator();
  if (!vibrator.HasVibrator() || !Enabled())
    return;
  if (cancel)
    vibrator.Cancel();
  if (amplitude >= 1 && vibrator.HasAmplitudeControl()) {
    vibrator.Vibrate(milliseconds, std::clamp(amplitude, 1, 255));
  } else {
    vibrator.Vibrate(milliseconds);
  }
}

void Vibration::Cancel() {
  Platform::Vibrator& vibrator = Platform::Device::vibrator();
  if (vibrator.HasVibrator())
    vibrator.Cancel();
}

}  // namespace Corvix
