// The part of the game configuration that only the asset supplies: camera poses, lane spacing,
// vibration lengths and the testers' debug code. It never changes at run time and is never
// saved.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/serialize/Json.h"

namespace Kel::Model {

/// Vibration lengths in milliseconds; carried, not read yet.
struct Vibration {
  int win = 70;
  int lose = 70;
  KEL_FIELDS(win, lose)
};

/// One camera pose relative to the player.
struct PositionRotation {
  /// Per-axis following rate; times the frame time it is each axis's interpolation factor.
  glm::vec3 blending{1.0f, 1.0f, 1.0f};
  /// Camera offset from the player.
  glm::vec3 position{1.0f, 1.0f, 1.0f};
  /// Euler angles in degrees.
  glm::vec3 rotation{0.0f, 0.0f, 0.0f};
  KEL_FIELDS(blending, position, rotation)
};

struct CinematicCamera {
  PositionRotation playing;
  PositionRotation finished;
  KEL_FIELDS(playing, finished)
};

struct StaticModel {
  Vibration vibration;
  /// Lateral spacing between the lanes of racing players.
  float playersDistance = 2.0f;
  CinematicCamera camera;
  /// Typed into the settings popup's code field, switches debug mode on; empty never matches.
  /// Only the shipped asset sets it: kept out of the dynamic part so a remote config can never
  /// change or reveal it, and out of the code so a build without the asset has no code at all.
  std::string debugCode;
  KEL_FIELDS(vibration, playersDistance, camera, debugCode)
};

}  // namespace Kel::Model
