/*
 * Draws integers and floats from one shared Mersenne Twister, so each draw shifts the results of
 * later ones.
 */
#include "platform/random/Random.h"

#include <cmath>

namespace Platform {

std::mt19937& Random::engine() {
  // Built on first use with a fixed seed, so runs repeat even without InitState.
  static std::mt19937 e(0x6b656cu);
  return e;
}

void Random::InitState(uint32_t seed) {
  engine().seed(seed);
}

int Random::Range(int min, int max) {
  if (max <= min)
    return min;
  // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
  return static_cast<int>(d(engine()));
}

float Random::Range(float min, float max) {
  if (max < min)
    std::swap(min, max);
  // Closed interval: draw from [0, 1] inclusive.
  const double u = static_cast<double>(engine()()) / static_cast<double>(std::mt19937::max());
  return static_cast<float>(min + (max - min) * u);
}

float Random::value() {
  return Range(0.0f, 1.0f);
}

}  // namespace Platform
