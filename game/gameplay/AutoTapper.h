// A scripted player for headless runs and tests: it throws the human racer's ball whenever the
// ball's flight from the hand, as it stands this frame, would pass through a scoring box in
// the racer's lane. It plays a level the way a player who always times the tap right would.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

class AutoTapper : public Platform::Component {
 public:
  KEL_NO_FIELDS

  /// Throws counted since the tapper started.
  int taps() const { return taps_; }
  /// Whether a ball leaving `from` with `velocity` would pass through a scoring box.
  static bool WouldScore(const glm::vec3& from, const glm::vec3& velocity);

  // After the racers have moved this frame.
  int ExecutionOrder() const override { return 100; }

 protected:
  void Update() override;

 private:
  int taps_ = 0;
};
