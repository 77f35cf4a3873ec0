// The engine-wide uniform random source. Integer ranges exclude the top, float ranges include
// it. Seeded once per run (`--seed`) so tests and replays repeat.
#pragma once

#include <cstdint>
#include <random>

namespace Platform {

class Random {
 public:
  static void InitState(uint32_t seed);
  /// Uniform integer in [min, max); `min` when the range is empty.
  static int Range(int min, int max);
  /// Uniform float in [min, max].
  static float Range(float min, float max);
  /// Uniform float in [0, 1].
  static float value();
  static std::mt19937& engine();
};

}  // namespace Platform
