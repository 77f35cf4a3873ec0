/*
 * Turns ordered control points into a table of positions, directions and travelled distances, then
 * answers queries by distance. Create pairs neighbouring points, chooses sample counts and tangent
 * factors, and starts each section at the length built so far, so distances run on from one
 * section to the next. A query finds the section, then the sample pair, then interpolates. Samples
 * stay in the spline object's space and GetPoint converts them on each call, so moving that object
 * carries the path along without a rebuild.
 */
#include "framework/splines/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/core/TransformEx.h"
#include "framework/splines/Bezier.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Corvix::Spline {
namespace {

// Lengths below this count as zero, which keeps near-zero values out of the divisions and
// normalizations.
constexpr float kTiny = 1e-6f;

/// Every build reuses it; builds run on the main thread only.
std::vector<SplinePoint*>& Scratch() {
  static std::vector<SplinePoint*> points = [] {
    std::vector<SplinePoint*> reserved;
    reserved.reserve(16);
    return reserved;
  }();
  return points;
}

/// A control point as the spline object sees it. Points deeper than its children are taken
/// into the spline's space too, so a section never mixes two spaces.
Section::End EndOf(const SplinePoint& point, const Platform::Transform& spline) {
  const Platform::Transform& t = point.transform();
  // Directions have just the rotation undone, so their length does not change.
  const glm::quat toSpline = glm::inverse(spline.rotation());
  Section::End end;
  end.position = spline.InverseTransformPoint(t.position());
  end.forward = toSpline * t.forward();
  end.upward = toSpline * t.up();
  // A negative tangent tells Section to derive the length itself, so a negative `power` set by
  // hand acts like autoPower.
  end.tangent = point.autoPower ? -1.0f : point.power;
  return end;
}

}  // namespace

// ---- Section ---------------------------------------------------------------------------------

Section::Section(float startDistance, const End& a, const End& b, int parts, float power)
    : startDistance_(startDistance), endDistance_(startDistance) {
  parts = std::max(parts, 1);
  const glm::vec3 p0 = a.position;
  const glm::vec3 p3 = b.position;
  // Ends 10 apart with a power of 0.5 get tangents of length 5.
  const float length = glm::distance(p0, p3) * power;
  const float startLength = a.tangent < 0.0f ? length : a.tangent;
  const float endLength = b.tangent < 0.0f ? length : b.tangent;
  const glm::vec3 p1 = p0 + a.forward * startLength;
  // Subtracted, so that the curve arrives at `b` travelling along its forward.
  const glm::vec3 p2 = p3 - b.forward * endLength;

  points_.reserve(std::max<size_t>(32, static_cast<size_t>(parts) + 1));
  for (int i = 0; i <= parts; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(parts);
    Point point;
    point.position = Bezier::GetPoint(t, p0, p1, p2, p3);
    // The first and last samples take the control points' own forwards, so two sections meeting at
    // a point agree on the direction there. Samples between them use the direction of the step
    // just made, or the previous forward when the step has no length.
    if (i == 0) {
      point.distance = startDistance;
      point.forward = a.forward;
    } else {
      const Point& previous = points_.back();
      const glm::vec3 step = point.position - previous.position;
      const float stepLength = glm::length(step);
      // Distance is the sum of straight steps, so more parts bring it closer to the true arc
      // length.
      point.distance = previous.distance + stepLength;
      if (i == parts)
        point.forward = b.forward;
      else
        point.forward = stepLength > kTiny ? step / stepLength : previous.forward;
    }
    point.upward = Slerp(a.upward, b.upward, t);
    points_.push_back(point);
  }
  endDistance_ = points_.back().distance;
}

// Binary search for the pair of samples around `distance`. The result stays below the last index,
// so callers may read the sample after it. With samples at 0, 2, 4 and 6, a distance of 5 tries
// index 1 (2 to 4), moves up and returns 2 (4 to 6).
int Section::GetPointIndex(float distance) const {
  int lo = 0;
  int hi = static_cast<int>(points_.size()) - 1;
  int mid = 0;
  while (lo < hi) {
    mid = (lo + hi) / 2;
    const float here = points_[static_cast<size_t>(mid)].distance;
    const float next = points_[static_cast<size_t>(mid) + 1].distance;
    if (distance >= here && distance <= next)
      return mid;
    if (distance < here) {
      hi = mid;
    } else {
      if (mid + 1 >= hi)
        return mid;
      lo = mid + 1;
    }
  }
  return mid;
}

Section::Point Section::GetLocalPoint(float distance) const {
  if (points_.size() < 2)
    return {};
  const int j = GetPointIndex(distance);
  const Point& a = points_[static_cast<size_t>(j)];
  const Point& b = points_[static_cast<size_t>(j) + 1];
  const float span = b.distance - a.distance;
  // Halfway between samples at 4 and 6, a distance of 5 gives u = 0.5. Samples that coincide have
  // no span to divide by, so one of the two is taken whole.
  const float u = span > kTiny ? std::clamp((distance - a.distance) / span, 0.0f, 1.0f)
                               : (distance > a.distance ? 1.0f : 0.0f);
  Point point;
  point.distance = distance;
  point.position = glm::mix(a.position, b.position, u);
  point.forward = Slerp(a.forward, b.forward, u);
  point.upward = Slerp(a.upward, b.upward, u);
  return point;
}

std::string Section::ToString() const {
  char text[96];
  std::snprintf(text, sizeof text, "%05.2f    %05.2f    %02d", static_cast<double>(startDistance_),
                static_cast<double>(endDistance_), static_cast<int>(points_.size()));
  return text;
}

std::string Section::Point::ToString() const {
  char text[128];
  std::snprintf(text, sizeof text, "%.2f|(%.2f, %.2f, %.2f)", static_cast<double>(distance),
                static_cast<double>(position.x), static_cast<double>(position.y),
                static_cast<double>(position.z));
  return text;
}

// ---- Spline ----------------------------------------------------------------------------------

void Spline::Start() {
  Create();
}

void Spline::Create() {
  length_ = 0.0f;
  sections_.clear();
  std::vector<SplinePoint*>& points = Scratch();
  points.clear();
  for (SplinePoint* point : gameObject().GetComponentsInChildren<SplinePoint>(false))
    points.push_back(point);
  if (points.size() < 2) {
    points.clear();
    return;
  }
  sections_.reserve(std::max<size_t>(32, points.size() - 1));
  const Platform::Transform& self = transform();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const SplinePoint& a = *points[i];
    const SplinePoint& b = *points[i + 1];
    int count = parts;
    float factor = power;
    if (automatic) {
      const float d = glm::distance(a.transform().position(), b.transform().position());
      // Runs from 0 when both forwards agree, through 0.5 at a right angle, to 1 when they are
      // opposed; sharper turns thus get more samples and longer tangents.
      const float k = glm::dot(a.transform().forward(), -b.transform().forward()) * 0.5f + 0.5f;
      // With d = 10 and k = 0 this is 11.88, rounded to 12 samples; k = 1 multiplies it by 1.75,
      // giving 21.
      count =
          static_cast<int>(std::lround(d * ((d + 30.0f) / (d + 0.1f) * 0.3f) * (k * 0.75f + 1.0f)));
      // Ranges from 0.25 for agreeing forwards to 0.75 for opposed ones.
      factor = k * 0.5f + 0.25f;
    }
    // `count` is a number of samples while Section takes the number of steps between them, hence
    // the minus one.
    sections_.emplace_back(length_, EndOf(a, self), EndOf(b, self), count - 1, factor);
    length_ += sections_.back().Length();
  }
  points.clear();
}

const Section* Spline::GetSection(float distance) const {
  if (sections_.empty())
    return nullptr;
  int lo = 0;
  // One past the last section, unlike the search in GetPointIndex. Past the end `lo` runs up to it
  // while `mid` stays on the last section, so the index below is valid.
  int hi = static_cast<int>(sections_.size());
  int mid = 0;
  while (lo < hi) {
    mid = (lo + hi) / 2;
    const Section& section = sections_[static_cast<size_t>(mid)];
    if (distance >= section.startDistance() && distance <= section.endDistance())
      break;
    if (distance < section.startDistance())
      hi = mid;
    else
      lo = mid + 1;
  }
  // Points into `sections_`, so the next Create invalidates it.
  return &sections_[static_cast<size_t>(mid)];
}

Section::Point Spline::GetLocalPoint(float distance) {
  // With fewer than two control points the list stays empty, so each call tries to build again and
  // then returns the zero point.
  if (sections_.empty())
    Create();
  const Section* section = GetSection(distance);
  return section != nullptr ? section->GetLocalPoint(distance) : Section::Point{};
}

Section::Point Spline::GetPoint(float distance) {
  // With a StartDistance of 100, asking for 130 reads 30 along this spline.
  Section::Point point = GetLocalPoint(distance - startDistance_);
  const Platform::Transform& self = transform();
  // Puts back the caller's distance, since the local point carries the shifted one.
  point.distance = distance;
  point.position = self.TransformPoint(point.position);
  point.forward = self.TransformDirection(point.forward);
  point.upward = self.TransformDirection(point.upward);
  return point;
}

// ---- TestSpline ------------------------------------------------------------------------------

void TestSpline::Update() {
  Spline* path = spline.get();
  if (path == nullptr)
    return;
  const Section::Point point = path->GetPoint(distance);
  TransformEx::SetWorldPosition(transform(), point.position);
  transform().setRotation(LookRotation(point.forward, point.upward));
}

// ---- direction helpers -----------------------------------------------------------------------

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float lengthA = glm::length(a);
  const float lengthB = glm::length(b);
  // A zero vector has no direction to turn, so the two are blended linearly.
  if (lengthA < kTiny || lengthB < kTiny)
    return glm::mix(a, b, t);
  const glm::vec3 ua = a / lengthA;
  const glm::vec3 ub = b / lengthB;
  const float cosine = std::clamp(glm::dot(ua, ub), -1.0f, 1.0f);
  const float length = lengthA + (lengthB - lengthA) * t;
  // Within about 1.8 degrees the cross product is too short to give a steady axis, and a
  // normalized blend is nearly the same turn.
  if (cosine > 0.9995f)
    return glm::normalize(glm::mix(ua, ub, t)) * length;
  glm::vec3 axis = glm::cross(ua, ub);
  if (glm::length(axis) < kTiny) {
    // Opposite directions: turn about any axis across them.
    axis = glm::cross(ua, glm::vec3(1.0f, 0.0f, 0.0f));
    // The x axis fails when `ua` lies along it; y is then at right angles.
    if (glm::length(axis) < kTiny)
      axis = glm::cross(ua, glm::vec3(0.0f, 1.0f, 0.0f));
  }
  // Part of the full angle: for directions 90 degrees apart, t = 0.5 turns by 45.
  const float angle = std::acos(cosine) * t;
  return glm::angleAxis(angle, glm::normalize(axis)) * ua * length;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float length = glm::length(forward);
  if (length < kTiny)
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / length;
  glm::vec3 u = up;
  // An up along the forward, or a zero one, spans no plane with it. World y replaces it unless the
  // forward is itself nearly vertical, where z is used.
  if (glm::length(glm::cross(f, u)) < kTiny)
    u = std::fabs(f.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
  // quatLookAtLH looks along +z, the engine's forward.
  return glm::quatLookAtLH(f, glm::normalize(u));
}

}  // namespace Corvix::Spline
