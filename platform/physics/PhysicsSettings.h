// The physics world's tuning in one record: every number the world hands Bullet, each with its
// unit and its default beside it. An engine run takes one through EngineOptions::physics; the
// game, the benchmarks and the tests read the same record instead of repeating the numbers.
#pragma once

#include <glm/glm.hpp>

namespace Platform {

struct PhysicsSettings {
  /// m/s², the pull on every body that uses gravity.
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  /// s of game time per world step (50 steps a second); the engine's fixed step.
  float fixedStep = 0.02f;
  /// Bullet steps per world step, each of fixedStep / subSteps (1: the step is taken whole).
  int subSteps = 1;
  /// Passes of the contact solver per Bullet step (Bullet's own default).
  int solverIterations = 10;

  /// Friction of every collider, static or moving (a pair's is the product of its two).
  float friction = 0.6f;
  /// Bounciness of every body (0: a ball keeps none of its speed into a surface).
  float restitution = 0.0f;
  /// m, a contact point nearer than this counts as touching and starts a contact; the pair then
  /// lasts while Bullet keeps any point (its breaking threshold is wider), so a resting body
  /// does not enter again every step.
  float touchDistance = 0.005f;

  /// A continuous body is swept once it moves more than this share of its smallest extent in a
  /// step (a sphere's extent is its radius).
  float ccdMotionFactor = 0.5f;
  /// The radius of the swept sphere, as a share of that extent.
  float ccdSweptSphereFactor = 0.9f;

  /// kg, the least mass a dynamic body is given (a mass of 0 would make it static to Bullet).
  float minMass = 1e-4f;
  /// m, the least radius or half size a shape is given.
  float minExtent = 1e-4f;
};

}  // namespace Platform
