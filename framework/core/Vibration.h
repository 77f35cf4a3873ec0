// The device vibrator behind the player's "vibration" setting (preference "Vibration.Enabled",
// on by default). Phones without a vibrator, and the desktop, ignore every call.
#pragma once

#include <cstdint>

namespace Corvix {

class Vibration {
 public:
  static constexpr const char* kEnabledKey = "Vibration.Enabled";

  static bool Enabled();
  static void SetEnabled(bool enabled);

  static bool HasVibrator();
  /// Whether the strength can be varied (name kept as the settings code knows it).
  static bool HasAmplfire();

  static void Vibrate(int64_t milliseconds) { Vibrate(milliseconds, 0, false); }
  /// Nothing unless the device has a vibrator and vibration is enabled. `cancel` stops a
  /// running vibration first. An `amplitude` of 1 or more plays at that strength (clamped to
  /// 1..255) where the device supports it; otherwise at the default strength.
  static void Vibrate(int64_t milliseconds, int amplitude, bool cancel);
  static void Cancel();
};

}  // namespace Corvix
