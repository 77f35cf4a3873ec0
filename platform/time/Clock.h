// Where real time comes from. The desktop run reads the steady clock; headless runs and tests
// use a virtual clock that the loop advances by a fixed frame time, so runs are reproducible.
#pragma once

#include <chrono>

namespace Platform {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since the clock was created.
  virtual double Now() const = 0;
  /// Called once per frame by the loop; a real clock ignores it.
  virtual void FrameAdvanced() {}
  /// Follows the wall: the loop then sleeps to keep its frame rate. Clocks that make time up
  /// (virtual, replayed) run frames back to back.
  virtual bool real() const { return true; }
};

class SteadyClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double frameTime = 1.0 / 60.0) : frameTime_(frameTime) {}
  double Now() const override { return now_; }
  void FrameAdvanced() override { now_ += frameTime_; }
  bool real() const override { return false; }
  /// Moves time on without a frame, as a stalled frame would.
  void Advance(double seconds) { now_ += seconds; }
  double frameTime() const { return frameTime_; }

 private:
  double frameTime_;
  double now_ = 0.0;
};

}  // namespace Platform
