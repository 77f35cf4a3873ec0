// The play camera: follows the human racer with the configured poses, steady while it bounces,
// a smoothed chase while it flies, and a slow cinematic sway once it heads for the podium.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

class PlayerCamera : public Platform::Component {
 public:
  KEL_NO_FIELDS

  /// Per axis, a to b by that axis's factor of t, each factor clamped to [0, 1].
  static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, const glm::vec3& t);

  /// The camera's local position and local Euler angles (degrees) being steered.
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};

  void Ready();
  void Playing();
  void FollowHero();
  void CinematicFinished();

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  /// Smooths towards the playing pose around `anchor`.
  void Chase(const glm::vec3& anchor);
};
