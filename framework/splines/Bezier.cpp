/*
 * Evaluates cubic Bezier curves and spreads a line renderer's positions along one. The component's
 * setters and Start all go through Remake, which rewrites the renderer's existing positions and
 * leaves their number alone.
 */
#include "framework/splines/Bezier.h"

#include "platform/scene/GameObject.h"

namespace Corvix {

glm::vec3 Bezier::GetPoint(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                           const glm::vec3& p3) {
  const float u = 1.0f - t;
  // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec3 Bezier::GetPoint(const glm::vec3& startPoint, const glm::vec3& startDirection,
                           const glm::vec3& endPoint, const glm::vec3& endDirection, float t) {
  // The end direction is added too, so it points from the end back to its control point: end (10,
  // 0, 0) with direction (-2, 0, 0) puts that point at (8, 0, 0).
  return GetPoint(t, startPoint, startPoint + startDirection, endPoint + endDirection, endPoint);
}

void BezierLine::BezierLineRenderer(Platform::LineRenderer& renderer, const glm::vec3& startPoint,
                                    const glm::vec3& startDirection, const glm::vec3& endPoint,
                                    const glm::vec3& endDirection) {
  // The last index, so the final position gets t = 1: five positions use 0, 0.25, 0.5, 0.75 and 1.
  const int n = static_cast<int>(renderer.positions.size()) - 1;
  if (n < 0)
    return;
  for (int i = 0; i <= n; ++i) {
    // One position only: it sits at the start.
    const float t = n == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(n);
    renderer.positions[static_cast<size_t>(i)] = Bezier::GetPoint(
        t, startPoint, startPoint + startDirection, endPoint + endDirection, endPoint);
  }
}

void BezierLine::Remake() {
  if (Platform::LineRenderer* line = liner.get())
    BezierLineRenderer(*line, startPoint, startDirection, endPoint, endDirection);
}

void BezierLine::SetStartPoint(const glm::vec3& value) {
  startPoint = value;
  Remake();
}
void BezierLine::SetStartDirection(const glm::vec3& value) {
  startDirection = value;
  Remake();
}
void BezierLine::SetEndPoint(const glm::vec3& value) {
  endPoint = value;
  Remake();
}
void BezierLine::SetEndDirection(const glm::vec3& value) {
  endDirection = value;
  Remake();
}

void BezierLine::Awake() {
  // An assigned renderer wins, then one already on the object; a new one is the last resort.
  if (!liner) {
    Platform::LineRenderer* own = gameObject().GetComponent<Platform::LineRenderer>();
    liner = own != nullptr ? own : &gameObject().AddComponent<Platform::LineRenderer>();
  }
}

void BezierLine::Start() {
  // A scene's line holds only as many positions as it should draw; the curve is laid in here.
  Remake();
}

}  // namespace Corvix
