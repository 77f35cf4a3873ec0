/*
 * Holds one process-wide set of frame timings, which the accessors read and BeginFrame advances
 * from the clock. While a fixed step runs, time and deltaTime answer from the fixed-step values,
 * so the same game code works in either kind of step.
 */
#include "platform/time/Time.h"

#include <algorithm>

#include "platform/time/Clock.h"

namespace Platform {

Time::State& Time::state() {
  static State s;
  return s;
}

float Time::time() {
  return static_cast<float>(state().inFixedStep ? state().fixedTime : state().time);
}
float Time::deltaTime() {
  return state().inFixedStep ? state().fixedDeltaTime * state().timeScale
                             : static_cast<float>(state().deltaTime);
}
float Time::unscaledTime() {
  return static_cast<float>(state().unscaledTime);
}
float Time::unscaledDeltaTime() {
  return static_cast<float>(state().unscaledDeltaTime);
}
float Time::realtimeSinceStartup() {
  return state().clock ? static_cast<float>(state().clock->Now()) : 0.0f;
}
float Time::fixedDeltaTime() {
  return state().fixedDeltaTime;
}
void Time::setFixedDeltaTime(float seconds) {
  if (seconds > 0.0f)
    state().fixedDeltaTime = seconds;
}
float Time::fixedTime() {
  return static_cast<float>(state().fixedTime);
}
float Time::timeScale() {
  return state().timeScale;
}
void Time::setTimeScale(float scale) {
  state().timeScale = std::max(0.0f, scale);
}
int64_t Time::frameCount() {
  return state().frameCount;
}
int Time::targetFrameRate() {
  return state().targetFrameRate;
}
void Time::setTargetFrameRate(int fps) {
  state().targetFrameRate = fps;
}
float Time::maximumDeltaTime() {
  return state().maximumDeltaTime;
}
bool Time::inFixedStep() {
  return state().inFixedStep;
}

void Time::State::BeginFrame() {
  // Without a clock the last reading is reused, so the frame has zero length.
  const double now = clock ? clock->Now() : lastRealFrame;
  double real = std::max(0.0, now - lastRealFrame);
  lastRealFrame = now;
  // The first frame has no earlier reading to measure from.
  if (frameCount == 0)
    real = 0.0;
  // With the default maximum, a 2 s stall counts as 1/3 s, and at timeScale 0.5 game time gains
  // 1/6 s.
  const double unscaled = std::min(real, static_cast<double>(maximumDeltaTime));
  unscaledDeltaTime = unscaled;
  unscaledTime += unscaled;
  deltaTime = unscaled * timeScale;
  time += deltaTime;
  ++frameCount;
}

}  // namespace Platform
