// Small vector helpers for spawning and jitter, drawing from the engine's random source.
#pragma once

#include <glm/glm.hpp>

namespace Corvix {

class MathEx {
 public:
  /// True when any component lies outside ±(the smallest positive float); NaN never does.
  static bool Any(const glm::vec2& v);
  static bool Any(const glm::vec3& v);
  static bool Any(const glm::vec4& v);

  /// A random point on the edge of a width × height rectangle centred at 0: half the time on
  /// the top or bottom edge, else on the left or right one, uniform along it.
  static glm::vec2 RandomOnRectEdge(float width, float height);
  static glm::vec2 RandomOnRectEdge(const glm::vec2& size) {
    return RandomOnRectEdge(size.x, size.y);
  }

  /// Each component c replaced by a uniform value in [−c, c].
  static glm::vec2 Randomize(const glm::vec2& v);
  static glm::vec3 Randomize(const glm::vec3& v);
};

}  // namespace Corvix
