// Paths through ordered control points: a spline samples the cubic curve between each pair of
// its SplinePoint objects into an arc-length table, so a follower asks for the position, forward
// and up at any travelled distance with two binary searches and one interpolation. Building runs
// when the spline starts or on Create(); moving the points later changes nothing until then.
// Moving things along a spline is AutoMoveOnPath's business.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix::Spline {

/// One control point: its object's position, forward axis (the tangent) and up axis (the roll).
class SplinePoint : public Platform::Component {
 public:
  /// The tangent length comes from the section length (else `power`).
  bool autoPower = true;
  float power = 1.0f;
  KEL_FIELDS(autoPower, power)

  std::string TypeName() const override { return "Corvix.Spline.SplinePoint"; }

 private:
  bool UsesFrameLoop() const override { return false; }
};

/// The sampled curve between two consecutive control points.
class Section {
 public:
  struct Point {
    /// Arc length from the spline's start.
    float distance = 0.0f;
    /// In the spline object's space.
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f};
    glm::vec3 upward{0.0f};
    std::string ToString() const;
  };

  /// The ends of a section in the spline object's space, with their tangent lengths (negative:
  /// derived from the section length).
  struct End {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 upward{0.0f, 1.0f, 0.0f};
    float tangent = -1.0f;
  };

  /// Samples `parts` + 1 points from `a` to `b`; fewer than one part is sampled as one (two
  /// samples), so even two points on top of each other give a section with both ends.
  Section(float startDistance, const End& a, const End& b, int parts, float power);

  const std::vector<Point>& points() const { return points_; }
  float startDistance() const { return startDistance_; }
  float endDistance() const { return endDistance_; }
  float Length() const { return endDistance_ - startDistance_; }

  /// The point at `distance`, interpolated between the samples around it (clamped to the
  /// section's ends); its `distance` is the one asked for.
  Point GetLocalPoint(float distance) const;
  /// The sample at or before `distance`: 0 before the start, the last pair's first past the end.
  int GetPointIndex(float distance) const;
  /// "SS.SS    EE.EE    NN": start, end and sample count.
  std::string ToString() const;

 private:
  std::vector<Point> points_;
  float startDistance_ = 0.0f;
  float endDistance_ = 0.0f;
};

class Spline : public Platform::Component {
 public:
  /// Each section's sample count and tangent factor come from its geometry (else `parts` and
  /// `power`).
  bool automatic = true;
  int parts = 10;
  float power = 0.5f;
  template <class V>
  void Visit(V& v) {
    v("auto", automatic);
    v("parts", parts);
    v("power", power);
  }

  std::string TypeName() const override { return "Corvix.Spline.Spline"; }

  /// Rebuilds the sections from the active control points on this object and below it, in
  /// hierarchy order; fewer than two leave the spline empty.
  void Create();

  /// The point `distance` along the spline in its own space (building it first when it has no
  /// sections); an all-zero point when it stays empty.
  Section::Point GetLocalPoint(float distance);
  /// The point at `distance` − StartDistance, in world space, with `distance` as asked.
  Section::Point GetPoint(float distance);
  /// The section that holds `distance` (the first or last one out of range); none when the
  /// spline has no sections.
  const Section* GetSection(float distance) const;

  const std::vector<Section>& sections() const { return sections_; }
  float Length() const { return length_; }
  /// Where this spline starts on a distance axis several splines share.
  float StartDistance() const { return startDistance_; }
  void SetStartDistance(float distance) { startDistance_ = distance; }

 protected:
  void Start() override;

 private:
  bool UsesFrameLoop() const override { return false; }

  std::vector<Section> sections_;
  float length_ = 0.0f;
  float startDistance_ = 0.0f;
};

/// Puts its own object at `distance` along `spline` every frame, facing along it: for trying a
/// path out.
class TestSpline : public Platform::Component {
 public:
  Platform::Ref<Spline> spline;
  float distance = 0.0f;
  KEL_FIELDS(spline, distance)

  std::string TypeName() const override { return "Corvix.Spline.TestSpline"; }

 protected:
  void Update() override;
};

/// Turns `direction` along the way from `a` to `b` by `t` (0 to 1), the length going linearly
/// from one to the other; for the directions the table keeps.
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
/// The rotation that looks along `forward` with `up` as up; identity for no forward, and some
/// up when `up` is along `forward`.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up);

}  // namespace Corvix::Spline
