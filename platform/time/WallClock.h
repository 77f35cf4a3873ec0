// Limits on outside work (a download, a server's answer, the store's or the native side's
// answer) are wall-clock seconds in every mode. A headless run's frame clock races ahead of real
// time, so a limit read from it would pass in milliseconds and a slow server could never make it.
// Game logic keeps the frame clock; only these limits read this one.
#pragma once

namespace Platform {

class Clock;

class WallClock {
 public:
  /// Steady seconds since the process started.
  static double Now();
  /// Tests put a clock they move by hand in its place; none goes back to the steady clock.
  static void Use(const Clock* clock);
};

/// A limit on outside work, started when made.
class WallDeadline {
 public:
  explicit WallDeadline(double seconds) : start_(WallClock::Now()), seconds_(seconds) {}
  double Elapsed() const { return WallClock::Now() - start_; }
  bool Passed() const { return Elapsed() >= seconds_; }

 private:
  double start_;
  double seconds_;
};

}  // namespace Platform
