/*
 * Walks Perlin::Noise along a long curve to check its range, spread and smoothness, then pins
 * exact values at lattice points and for NaN input.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/random/Perlin.h"

namespace {

using Platform::Perlin;

TEST(PerlinTest, StaysInUnitRangeIsSmoothAndVaries) {
  float lo = 1.0f;
  float hi = 0.0f;
  float biggestStep = 0.0f;
  for (int i = 0; i < 4000; ++i) {
    const float x = i * 0.013f - 20.0f;
    const float y = std::sin(i * 0.01f) * 7.0f;
    const float v = Perlin::Noise(x, y);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    // A change under 0.01 over 0.001 in x means a slope below 10 per unit.
    biggestStep = std::max(biggestStep, std::abs(Perlin::Noise(x + 0.001f, y) - v));
  }
  EXPECT_LT(lo, 0.3f) << "uses its range";
  EXPECT_GT(hi, 0.7f);
  EXPECT_LT(biggestStep, 0.01f) << "no jumps between close points";
}

TEST(PerlinTest, IsHalfOnLatticePointsAndRepeatable) {
  EXPECT_FLOAT_EQ(Perlin::Noise(0.0f, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(Perlin::Noise(3.0f, -2.0f), 0.5f);
  EXPECT_FLOAT_EQ(Perlin::Noise(1.37f, 4.2f), Perlin::Noise(1.37f, 4.2f));
  // Same offset inside two neighbouring cells, so only differing gradients can tell them apart.
  EXPECT_NE(Perlin::Noise(0.5f, 0.5f), Perlin::Noise(0.5f, 1.5f));
  EXPECT_FLOAT_EQ(Perlin::Noise(NAN, 1.0f), 0.5f) << "bad input gives the midpoint";
}

}  // namespace
