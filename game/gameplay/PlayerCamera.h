// The play camera: follows the human racer with the configured poses, steady while it bounces,
// a smoothed chase while it flies, and a slow cinematic sway once it heads for the podium. On
// the way to the podium it aims between the racer and the podium and backs off until both fit
// the view; whatever scenery still stands in the way is faded (SightFade), never moved.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "game/gameplay/SightFade.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

class PlayerCamera : public Platform::Component {
 public:
  /// Opacity of scenery in the way, as a share of its own, and the seconds a fade takes.
  float fadedAlpha = 0.25f;
  float fadeSeconds = 0.2f;
  /// On the finish, the share of the view kept free at each edge around the racer and podium.
  float finishMargin = 0.1f;
  /// How fast the finish aim follows the racer and podium (share per second).
  float finishAimRate = 6.0f;
  KEL_FIELDS(fadedAlpha, fadeSeconds, finishMargin, finishAimRate)

  /// Per axis, a to b by that axis's factor of t, each factor clamped to [0, 1].
  static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, const glm::vec3& t);

  /// The camera's local position and local Euler angles (degrees) being steered.
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  /// Scenery in the way only matters to what is drawn: a run that draws nothing (headless
  /// balance runs) skips the sight fade unless this asks for it.
  bool fadeWhenNothingDraws = false;

  void Ready();
  void Playing();
  void FollowHero();
  void CinematicFinished();

  const Kel::SightFade& sight() const { return sight_; }

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  /// Smooths towards the playing pose around `anchor`.
  void Chase(const glm::vec3& anchor);
  /// The points the view must show: the racer, and on the finish the podium places.
  void CollectSubjects(bool withPodium);
  /// Fades what stands between the camera and the subjects.
  void ClearSight();

  Kel::SightFade sight_;
  std::array<glm::vec3, 12> subjects_{};
  size_t subjectCount_ = 0;
  std::vector<Platform::Transform*> spared_;
};
