// Game time (scaled), unscaled time and real time for the running frame, read through static
// accessors as game code expects. The loop owns the values; only it advances them.
#pragma once

#include <cstdint>

#include "platform/physics/PhysicsSettings.h"

namespace Platform {

class Clock;

class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  /// Real seconds since start-up, read from the clock now (not frozen for the frame).
  static float realtimeSinceStartup();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  /// Game time at the running fixed step.
  static float fixedTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static int64_t frameCount();
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  /// Frame time above which a frame is counted as this long (avoids a spiral after a stall).
  static float maximumDeltaTime();
  static bool inFixedStep();

  /// For the loop: begin a frame at the clock's present reading.
  struct State;
  static State& state();
};

struct Time::State {
  const Clock* clock = nullptr;
  double lastRealFrame = 0.0;
  double time = 0.0;
  double deltaTime = 0.0;
  double unscaledTime = 0.0;
  double unscaledDeltaTime = 0.0;
  double fixedTime = 0.0;
  float fixedDeltaTime = PhysicsSettings{}.fixedStep;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = -1;
  int64_t frameCount = 0;
  bool inFixedStep = false;

  void BeginFrame();
};

}  // namespace Platform
