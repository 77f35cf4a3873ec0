// Where the frames' time goes, for benchmarks and profiling runs: the engine sums each phase of
// its frames here while `enabled` is set. Off by default, so a plain frame reads no clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace Platform {

struct FrameProfile {
  bool enabled = false;
  int64_t frames = 0;
  // Seconds summed over `frames`.
  double input = 0.0;    // window, native messages, web answers, starts
  double logic = 0.0;    // fixed updates, updates, routines, late updates, animation, audio
  double physics = 0.0;  // the physics steps
  double ui = 0.0;       // canvas layouts
  double render = 0.0;   // drawing (nothing with the null renderer) and the buffer swap
  double other = 0.0;    // end of frame, log delivery, preferences

  void Clear() {
    const bool on = enabled;
    *this = FrameProfile{};
    enabled = on;
  }
  double total() const { return input + logic + physics + ui + render + other; }

  /// The process's profile.
  static FrameProfile& Get() {
    static FrameProfile profile;
    return profile;
  }
};

/// Adds the time since the last mark to a phase; does nothing while profiling is off.
class PhaseTimer {
 public:
  explicit PhaseTimer(const FrameProfile& profile) : on_(profile.enabled) {
    if (on_)
      last_ = Clock::now();
  }
  void Into(double& phase) {
    if (!on_)
      return;
    const auto now = Clock::now();
    phase += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool on_;
  Clock::time_point last_{};
};

}  // namespace Platform
