// The device the game runs on: a stable id for this install, the vibrator, and system facts for
// the debug console. Behind small interfaces so an Android build can swap the desktop parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

/// Haptics. The desktop has none; a phone build supplies its own.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual bool HasVibrator() const = 0;
  /// Whether Vibrate(ms, amplitude) can vary the strength.
  virtual bool HasAmplitudeControl() const = 0;
  virtual void Vibrate(int64_t milliseconds) = 0;
  /// `amplitude` from 1 (weakest) to 255 (strongest).
  virtual void Vibrate(int64_t milliseconds, int amplitude) = 0;
  virtual void Cancel() = 0;
};

/// A desktop has no vibrator: every call is accepted and does nothing.
class NoVibrator final : public Vibrator {
 public:
  bool HasVibrator() const override { return false; }
  bool HasAmplitudeControl() const override { return false; }
  void Vibrate(int64_t) override {}
  void Vibrate(int64_t, int) override {}
  void Cancel() override {}
};

/// What the debug console shows about the machine. Screen values are 0 until a window reports
/// them through Device::SetScreen.
struct SystemInfo {
  std::string deviceModel;      // the board's product name, else the machine type ("x86_64")
  std::string deviceName;       // host name
  std::string operatingSystem;  // "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"
  std::string osName;           // "Linux"
  std::string osVersion;        // kernel release
  std::string distribution;     // os-release's PRETTY_NAME, empty when unknown
  int processorCount = 0;
  int64_t systemMemoryMB = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  float screenDpi = 0.0f;
};

class Device {
 public:
  /// A stable id for this install (32 lowercase hex digits), kept in the data folder.
  static std::string UniqueIdentifier();
  /// The same, for a given data folder and machine-id file. Keeps what "device-id" in the
  /// folder holds; else derives the id from the machine id (hashed with the application
  /// identifier, so the machine id itself never leaves) and stores it; else stores a random one.
  static std::string UniqueIdentifier(const std::filesystem::path& dataFolder,
                                      const std::filesystem::path& machineIdFile);

  /// The vibrator in use; the desktop's reports none.
  static Vibrator& vibrator();
  /// Replaces the vibrator (a phone build, tests); nullptr restores the desktop one.
  static void SetVibrator(std::unique_ptr<Vibrator> vibrator);

  /// The advertising identifier, answered on the main thread (at once on the desktop, which
  /// has none: an empty id, tracking off and the reason).
  using AdvertisingIdCallback =
      std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;
  static void RequestAdvertisingIdentifier(AdvertisingIdCallback callback);

  static SystemInfo systemInfo();
  /// Called by whoever owns the window when its size or density is known or changes.
  static void SetScreen(int width, int height, float dpi);
};

}  // namespace Platform
