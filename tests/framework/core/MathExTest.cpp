/*
 * Checks the vector helpers of MathEx: the near-zero test and the random generators. The random
 * tests first seed the shared generator with a fixed number, so that a failing draw comes back on
 * the next run. They then take hundreds of samples, check each one against its bounds, and finally
 * check that the samples together covered what they should.
 */
#include "framework/core/MathEx.h"

#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "platform/random/Random.h"

namespace {

using Corvix::MathEx;

TEST(MathExTest, AnyLooksPastTheSmallestFloat) {
  constexpr float tiny = std::numeric_limits<float>::denorm_min();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(MathEx::Any(glm::vec2(0.0f)));
  // One denorm_min still counts as zero, in either sign, while the next float up, twice that,
  // counts as nonzero.
  EXPECT_FALSE(MathEx::Any(glm::vec3(tiny, -tiny, 0.0f)));
  // NaN fails every ordered comparison, so it is not reported as a nonzero component.
  EXPECT_FALSE(MathEx::Any(glm::vec2(nan, 0.0f)));
  EXPECT_TRUE(MathEx::Any(glm::vec2(0.0f, 2.0f * tiny)));
  EXPECT_TRUE(MathEx::Any(glm::vec3(0.0f, 0.0f, -1.0f)));
  EXPECT_TRUE(MathEx::Any(glm::vec4(0.0f, 0.0f, 0.0f, 1e-30f)));
}

TEST(MathExTest, RandomOnRectEdgeLandsOnEverySideAndNowhereElse) {
  Platform::Random::InitState(7);
  const float w = 4.0f, h = 2.0f;
  std::set<char> sides;
  for (int i = 0; i < 400; ++i) {
    const glm::vec2 p = MathEx::RandomOnRectEdge(w, h);
    // Exact equality is meant: 4 / 2 and 2 / 2 have no rounding error, so a point on an edge has
    // exactly 2 or 1 there. A corner meets both conditions and records two sides.
    const bool horizontalEdge = std::fabs(p.y) == h / 2 && std::fabs(p.x) <= w / 2;
    const bool verticalEdge = std::fabs(p.x) == w / 2 && std::fabs(p.y) <= h / 2;
    ASSERT_TRUE(horizontalEdge || verticalEdge) << p.x << ", " << p.y;
    if (horizontalEdge)
      sides.insert(p.y > 0 ? 'T' : 'B');
    if (verticalEdge)
      sides.insert(p.x > 0 ? 'R' : 'L');
  }
  EXPECT_EQ(sides, (std::set<char>{'B', 'L', 'R', 'T'}));
  const glm::vec2 p = MathEx::RandomOnRectEdge(glm::vec2(0.0f, 0.0f));
  EXPECT_EQ(p, glm::vec2(0.0f));
}

TEST(MathExTest, RandomizeStaysWithinPlusMinusEachComponent) {
  Platform::Random::InitState(3);
  bool sawNegative = false;
  for (int i = 0; i < 200; ++i) {
    const glm::vec3 r = MathEx::Randomize(glm::vec3(2.0f, -0.5f, 0.0f));
    ASSERT_LE(std::fabs(r.x), 2.0f);
    ASSERT_LE(std::fabs(r.y), 0.5f);
    // A zero component leaves a range of zero width; negative zero would also compare equal.
    ASSERT_EQ(r.z, 0.0f);
    sawNegative = sawNegative || r.x < 0.0f;
    const glm::vec2 r2 = MathEx::Randomize(glm::vec2(1.0f, 3.0f));
    ASSERT_LE(std::fabs(r2.x), 1.0f);
    ASSERT_LE(std::fabs(r2.y), 3.0f);
  }
  EXPECT_TRUE(sawNegative) << "the range is symmetric, not [0, c]";
}

}  // namespace
