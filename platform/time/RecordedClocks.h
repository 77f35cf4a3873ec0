// The clocks of runs that must play the same again. A recording clock reads the steady clock
// once per frame, so every reading inside a frame agrees and the frame's time can be written
// down; a replaying clock gives those times back, frame by frame, and can keep to the wall.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include "platform/time/Clock.h"

namespace Platform {

class RecordingClock final : public Clock {
 public:
  /// The time of the first frame and of every frame since, in order (0 first).
  const std::vector<double>& times() const { return times_; }
  double Now() const override { return now_; }
  void FrameAdvanced() override {
    now_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    times_.push_back(now_);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double now_ = 0.0;
  std::vector<double> times_{0.0};
};

class ReplayingClock final : public Clock {
 public:
  /// `times` as a recording clock wrote them. With `keepPace`, a frame is not handed out before
  /// its recorded moment on the wall (a replay watched in a window).
  ReplayingClock(std::vector<double> times, bool keepPace)
      : times_(std::move(times)), keepPace_(keepPace) {
    if (times_.empty())
      times_.push_back(0.0);
  }
  double Now() const override { return times_[std::min(index_, times_.size() - 1)] + beyond_; }
  void FrameAdvanced() override {
    if (index_ + 1 < times_.size()) {
      ++index_;
    } else {
      // Past the recording: frames go on at its last step.
      const size_t n = times_.size();
      beyond_ += n > 1 ? times_[n - 1] - times_[n - 2] : 1.0 / 60.0;
    }
    if (keepPace_) {
      const auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(Now()));
      std::this_thread::sleep_until(due);
    }
  }
  bool real() const override { return false; }

 private:
  std::vector<double> times_;
  bool keepPace_;
  size_t index_ = 0;
  double beyond_ = 0.0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace Platform
