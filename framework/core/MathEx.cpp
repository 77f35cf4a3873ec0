/*
 * Tests vectors for non-zero components and draws random points and offsets, with a separate draw
 * for each component.
 */
#include "framework/core/MathEx.h"

#include <limits>

#include "platform/random/Random.h"

namespace Corvix {
namespace {

// Strict on both sides: the smallest denormal itself still counts as zero, while the next float
// up, twice as large, does not.
bool Outside(float c) {
  constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
  return c > kEpsilon || c < -kEpsilon;
}

float Jitter(float c) {
  return Platform::Random::Range(-c, c);
}

}  // namespace

bool MathEx::Any(const glm::vec2& v) {
  return Outside(v.x) || Outside(v.y);
}

bool MathEx::Any(const glm::vec3& v) {
  return Outside(v.x) || Outside(v.y) || Outside(v.z);
}

bool MathEx::Any(const glm::vec4& v) {
  return Outside(v.x) || Outside(v.y) || Outside(v.z) || Outside(v.w);
}

glm::vec2 MathEx::RandomOnRectEdge(float width, float height) {
  const float halfWidth = width * 0.5f;
  const float halfHeight = height * 0.5f;
  // The pair of edges is an even choice whatever the shape: on a 4 × 2 rectangle the short edges
  // get as many points as the long ones.
  if (Platform::Random::value() < 0.5f) {
    const float x = Platform::Random::Range(-halfWidth, halfWidth);
    return {x, Platform::Random::value() < 0.5f ? halfHeight : -halfHeight};
  }
  const float y = Platform::Random::Range(-halfHeight, halfHeight);
  return {Platform::Random::value() < 0.5f ? halfWidth : -halfWidth, y};
}

glm::vec2 MathEx::Randomize(const glm::vec2& v) {
  return {Jitter(v.x), Jitter(v.y)};
}

glm::vec3 MathEx::Randomize(const glm::vec3& v) {
  return {Jitter(v.x), Jitter(v.y), Jitter(v.z)};
}

}  // namespace Corvix
