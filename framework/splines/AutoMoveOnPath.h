// Moves a target along a spline at a steady speed, turned along the path when asked, and
// round again from the start once it passes the end. It plays by itself when it starts unless
// told not to; Stop puts the target back where Play found it.
#pragma once

#include <string>

#include "framework/motion/Broadcastable.h"
#include "framework/splines/Spline.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class AutoMoveOnPath : public BroadcastableBase<AutoMoveOnPath> {
 public:
  bool autoStart = true;
  /// What moves; its own object when none is set.
  Platform::Ref<Platform::Transform> target;
  Platform::Ref<Spline::Spline> path;
  /// Scene units per second of game time along the path.
  float speed = 1.0f;
  bool lookAtPathDirection = true;
  KEL_FIELDS(autoStart, target, path, speed, lookAtPathDirection)

  std::string TypeName() const override { return "Corvix.AutoMoveOnPath"; }

  /// From the path's start (the distance resets), remembering where the target stood.
  void Play(bool reset = true) override;
  /// Stops and puts the target back where Play found it.
  void Stop() override;
  /// How far along the path the target is.
  float distance() const { return distance_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Place();

  float distance_ = 0.0f;
  glm::vec3 captured_{0.0f};
};

/// Plays or stops every path mover, or those of one tag.
class AutoMoveOnPathBroadcaster final : public Broadcaster<AutoMoveOnPath> {
 public:
  std::string TypeName() const override { return "Corvix.AutoMoveOnPathBroadcaster"; }
};

}  // namespace Corvix
