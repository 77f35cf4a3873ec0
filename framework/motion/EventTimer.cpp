/*
 * Counts a delay down by frame time and raises the event once it falls below zero; the enabled
 * flag is the running state, so stopping keeps the time left.
 */
#include "framework/motion/EventTimer.h"

#include "platform/time/Time.h"

namespace Corvix {

void EventTimer::Start() {
  setEnabled(false);
  timer_ = startDelay;
  if (autoStart)
    setEnabled(true);
}

void EventTimer::Update() {
  timer_ -= Platform::Time::deltaTime();
  if (timer_ >= 0.0f)
    return;
  targetEvent.Invoke();
  // At most one event comes per frame: a frame of 0.35 seconds with an interval of 0.1 raises one,
  // and the excess is dropped.
  timer_ = interval;
  if (!repeat)
    setEnabled(false);
}

bool EventTimer::OnSceneCall(const std::string& call, float) {
  if (call == "StartTimer")
    StartTimer();
  else if (call == "StopTimer")
    StopTimer();
  else if (call == "ResetTimer")
    ResetTimer();
  else if (call == "Tick")
    Tick();
  else
    return false;
  return true;
}

}  // namespace Corvix
