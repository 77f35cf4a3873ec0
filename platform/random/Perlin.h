// Classic two-dimensional gradient noise for wobbles and flicker: smooth, repeatable (a fixed
// permutation, not the engine's random source) and in [0, 1] with 0.5 on every lattice point.
#pragma once

namespace Platform {

class Perlin {
 public:
  /// Noise at (x, y), in [0, 1].
  static float Noise(float x, float y);
};

}  // namespace Platform
