// Cubic Bezier curves: the evaluator, and a component that lays one into its object's line
// renderer. Splines sample the same curve (Spline.h).
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class Bezier {
 public:
  /// (1−t)³·p0 + 3(1−t)²t·p1 + 3(1−t)t²·p2 + t³·p3.
  static glm::vec3 GetPoint(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                            const glm::vec3& p3);
  /// The same curve given by its ends and their directions: p1 = start + its direction, p2 =
  /// end + its direction.
  static glm::vec3 GetPoint(const glm::vec3& startPoint, const glm::vec3& startDirection,
                            const glm::vec3& endPoint, const glm::vec3& endDirection, float t);
};

/// Draws the curve from `startPoint` to `endPoint` through every position its line renderer has.
class BezierLine : public Platform::Component {
 public:
  Platform::Ref<Platform::LineRenderer> liner;
  glm::vec3 startPoint{0.0f};
  glm::vec3 startDirection{0.0f};
  glm::vec3 endPoint{0.0f};
  glm::vec3 endDirection{0.0f};
  KEL_FIELDS(liner, startPoint, startDirection, endPoint, endDirection)

  std::string TypeName() const override { return "Corvix.BezierLine"; }

  glm::vec3 StartPoint() const { return startPoint; }
  glm::vec3 StartDirection() const { return startDirection; }
  glm::vec3 EndPoint() const { return endPoint; }
  glm::vec3 EndDirection() const { return endDirection; }
  /// Each setter stores the value and redraws the line.
  void SetStartPoint(const glm::vec3& value);
  void SetStartDirection(const glm::vec3& value);
  void SetEndPoint(const glm::vec3& value);
  void SetEndDirection(const glm::vec3& value);

  static glm::vec3 CalculateBezierPoint(float t, const glm::vec3& p0, const glm::vec3& p1,
                                        const glm::vec3& p2, const glm::vec3& p3) {
    return Bezier::GetPoint(t, p0, p1, p2, p3);
  }
  static glm::vec3 GetBezierPoint(const glm::vec3& startPoint, const glm::vec3& startDirection,
                                  const glm::vec3& endPoint, const glm::vec3& endDirection,
                                  float t) {
    return Bezier::GetPoint(startPoint, startDirection, endPoint, endDirection, t);
  }
  /// Writes every position of `renderer` along the curve, evenly in t; nothing for a renderer
  /// without positions.
  static void BezierLineRenderer(Platform::LineRenderer& renderer, const glm::vec3& startPoint,
                                 const glm::vec3& startDirection, const glm::vec3& endPoint,
                                 const glm::vec3& endDirection);
  /// Redraws the line with the four vectors.
  void Remake();

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool UsesFrameLoop() const override { return false; }
};

}  // namespace Corvix
