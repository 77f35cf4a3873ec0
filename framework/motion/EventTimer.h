// A timer that raises a scene event after a start delay and then at every interval (or once).
#pragma once

#include <string>

#include "framework/motion/SceneEvent.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class EventTimer final : public Platform::Component, public ISceneCallable {
 public:
  bool autoStart = true;
  bool repeat = true;
  float startDelay = 1.0f;
  float interval = 1.0f;
  SceneEvent targetEvent;
  KEL_FIELDS(autoStart, repeat, startDelay, interval, targetEvent)

  void StartTimer() { setEnabled(true); }
  void StopTimer() { setEnabled(false); }
  /// The next event comes a whole interval from now.
  void ResetTimer() { timer_ = interval; }
  /// Raises the event now.
  void Tick() { targetEvent.Invoke(); }
  /// Seconds until the next event.
  float timeLeft() const { return timer_; }

  bool OnSceneCall(const std::string& call, float argument) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  float timer_ = 0.0f;
};

}  // namespace Corvix
