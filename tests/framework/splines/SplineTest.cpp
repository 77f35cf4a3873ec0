#include "framework/splines/Spline.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "framework/splines/AutoMoveOnPath.h"
#include "framework/splines/Bezier.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/GameObject.h"

namespace {

using Corvix::Bezier;
using Corvix::Spline::Section;
using Corvix::Spline::Spline;
using Corvix::Spline::SplinePoint;
using Platform::GameObject;

constexpr float kPi = std::numbers::pi_v<float>;

/// The rotation whose forward is `forward` (y up).
glm::quat Facing(glm::vec3 forward) {
  return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0.0f, 1.0f, 0.0f));
}

class SplineTest : public KelTest::SceneFixture {
 protected:
  /// A spline with one control point per entry (position, forward), as direct children.
  Spline& Make(const std::vector<std::pair<glm::vec3, glm::vec3>>& points) {
    GameObject& root = GameObject::Create("path");
    Spline& spline = root.AddComponent<Spline>();
    for (const auto& [position, forward] : points) {
      GameObject& p = GameObject::Create("point", &root.transform());
      p.transform().SetLocalPositionAndRotation(position, Facing(forward));
      p.AddComponent<SplinePoint>();
    }
    return spline;
  }
  Spline& Straight() { return Make({{{0, 0, 0}, {1, 0, 0}}, {{10, 0, 0}, {1, 0, 0}}}); }

  /// A quarter circle of radius `r` about the origin in the ground plane, with the tangent
  /// length that makes a cubic closest to a circle.
  Spline& Quarter(float r) {
    Spline& spline = Make({{{r, 0, 0}, {0, 0, 1}}, {{0, 0, r}, {-1, 0, 0}}});
    spline.automatic = false;
    spline.parts = 64;
    spline.power = 0.5523f / std::numbers::sqrt2_v<float>;
    spline.Create();
    return spline;
  }
};

TEST_F(SplineTest, ArcLengthMatchesAStraightLineAndAQuarterCircle) {
  Spline& line = Straight();
  line.Create();
  ASSERT_EQ(line.sections().size(), 1u);
  EXPECT_NEAR(line.Length(), 10.0f, 1e-4f);
  // Ten units apart facing along the line: round(10 × (40 / 10.1 × 0.3)) = 12 samples.
  EXPECT_EQ(line.sections()[0].points().size(), 12u);

  line.automatic = false;
  line.parts = 10;
  line.Create();
  EXPECT_EQ(line.sections()[0].points().size(), 10u) << "parts is the sample count";
  EXPECT_NEAR(line.Length(), 10.0f, 1e-4f);

  const float r = 10.0f;
  Spline& arc = Quarter(r);
  EXPECT_NEAR(arc.Length(), kPi * r / 2.0f, kPi * r / 2.0f * 1e-3f);
  for (float d : {0.0f, 3.0f, 7.85f, 12.0f, arc.Length()}) {
    const glm::vec3 p = arc.GetPoint(d).position;
    EXPECT_NEAR(glm::length(p), r, r * 1e-3f) << "at " << d;
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  }
  // Half way along is half way round.
  const glm::vec3 middle = arc.GetPoint(arc.Length() / 2.0f).position;
  EXPECT_NEAR(std::atan2(middle.z, middle.x), kPi / 4.0f, 2e-3f);
}

TEST_F(SplineTest, PointsAreLookedUpByDistanceInWorldSpace) {
  Spline& line = Straight();
  line.transform().localPosition = {0.0f, 5.0f, 0.0f};
  line.transform().localRotation = glm::angleAxis(kPi / 2.0f, glm::vec3(0, 1, 0));
  line.Create();
  struct Case {
    float distance;
    float along;
  };
  // Past the end gives the end, before the start the start.
  for (const Case c : {Case{0.0f, 0.0f}, Case{2.5f, 2.5f}, Case{5.0f, 5.0f}, Case{9.99f, 9.99f},
                       Case{25.0f, 10.0f}, Case{-3.0f, 0.0f}}) {
    const Section::Point local = line.GetLocalPoint(c.distance);
    EXPECT_NEAR(local.position.x, c.along, 1e-3f) << c.distance;
    EXPECT_FLOAT_EQ(local.distance, c.distance);
    const Section::Point world = line.GetPoint(c.distance);
    // Turned a quarter about y: local +x is world −z.
    EXPECT_NEAR(world.position.z, -c.along, 1e-3f) << c.distance;
    EXPECT_NEAR(world.position.y, 5.0f, 1e-4f);
    EXPECT_NEAR(world.forward.z, -1.0f, 1e-3f);
    EXPECT_NEAR(world.upward.y, 1.0f, 1e-3f);
  }
  // A chained spline answers on the shared distance axis.
  line.SetStartDistance(100.0f);
  EXPECT_NEAR(line.GetPoint(104.0f).position.z, -4.0f, 1e-3f);
  EXPECT_FLOAT_EQ(line.GetPoint(104.0f).distance, 104.0f);

  // Several sections: each holds its own stretch of the distance.
  Spline& bent = Make({{{0, 0, 0}, {1, 0, 0}}, {{10, 0, 0}, {1, 0, 0}}, {{20, 0, 0}, {1, 0, 0}}});
  bent.Create();
  ASSERT_EQ(bent.sections().size(), 2u);
  EXPECT_EQ(bent.GetSection(3.0f), &bent.sections()[0]);
  EXPECT_EQ(bent.GetSection(15.0f), &bent.sections()[1]);
  EXPECT_EQ(bent.GetSection(-1.0f), &bent.sections()[0]);
  EXPECT_EQ(bent.GetSection(99.0f), &bent.sections()[1]);
  EXPECT_NEAR(bent.GetPoint(15.0f).position.x, 15.0f, 1e-3f);
}

TEST_F(SplineTest, SampleIndexFindsThePairAroundADistance) {
  const Section::End a{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1.0f};
  const Section::End b{{4, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1.0f};
  const Section section(0.0f, a, b, 4, 1.0f / 3.0f);  // control points evenly spread: t is x/4
  ASSERT_EQ(section.points().size(), 5u);
  struct Case {
    float distance;
    int index;
  };
  for (const Case c : {Case{-1.0f, 0}, Case{0.0f, 0}, Case{0.5f, 0}, Case{1.5f, 1}, Case{2.5f, 2},
                       Case{3.5f, 3}, Case{4.0f, 3}, Case{9.0f, 3}}) {
    EXPECT_EQ(section.GetPointIndex(c.distance), c.index) << c.distance;
  }
  EXPECT_EQ(section.ToString(), "00.00    04.00    05");
}

TEST_F(SplineTest, ADegenerateSectionHasBothEndsAndNoDivisionByZero) {
  const Section::End a{{1, 2, 3}, {0, 0, 1}, {0, 1, 0}, -1.0f};
  const Section::End b{{1, 2, 5}, {0, 0, 1}, {0, 1, 0}, -1.0f};
  for (int parts : {1, 0, -5}) {
    const Section section(0.0f, a, b, parts, 0.25f);
    ASSERT_EQ(section.points().size(), 2u) << parts;
    EXPECT_EQ(section.points().front().position, a.position);
    EXPECT_EQ(section.points().back().position, b.position);
    const glm::vec3 mid = section.GetLocalPoint(1.0f).position;
    EXPECT_NEAR(mid.z, 4.0f, 1e-4f) << parts;
  }
  // Two points on top of each other: a section of length 0 that still answers with its point.
  const Section flat(0.0f, a, a, 0, 0.25f);
  ASSERT_EQ(flat.points().size(), 2u);
  const Section::Point p = flat.GetLocalPoint(0.0f);
  EXPECT_EQ(p.position, a.position);
  EXPECT_FALSE(std::isnan(p.forward.x) || std::isnan(p.upward.y));

  // Automatic points this close give a sample count of 1, hence parts 0.
  Spline& close = Make({{{0, 0, 0}, {1, 0, 0}}, {{0.01f, 0, 0}, {1, 0, 0}}});
  close.Create();
  ASSERT_EQ(close.sections().size(), 1u);
  EXPECT_EQ(close.sections()[0].points().size(), 2u);
  EXPECT_NEAR(close.Length(), 0.01f, 1e-5f);
  EXPECT_FALSE(std::isnan(close.GetPoint(0.005f).position.x));
}

TEST_F(SplineTest, ASplineWithoutSectionsAnswersNone) {
  Spline& single = Make({{{3, 0, 0}, {1, 0, 0}}});
  Spline& bare = GameObject::Create("bare").AddComponent<Spline>();
  for (Spline* spline : {&single, &bare}) {
    spline->Create();
    EXPECT_EQ(spline->Length(), 0.0f);
    EXPECT_TRUE(spline->sections().empty());
    EXPECT_EQ(spline->GetSection(0.0f), nullptr);
    EXPECT_EQ(spline->GetSection(5.0f), nullptr);
    const Section::Point p = spline->GetLocalPoint(1.0f);
    EXPECT_EQ(p.position, glm::vec3(0.0f));
    EXPECT_EQ(p.forward, glm::vec3(0.0f));
  }
  // An inactive point does not count; built lazily once there are two.
  Spline& later = Make({{{0, 0, 0}, {1, 0, 0}}, {{10, 0, 0}, {1, 0, 0}}});
  later.transform().GetChild(1)->gameObject().SetActive(false);
  later.Create();
  EXPECT_TRUE(later.sections().empty());
  later.transform().GetChild(1)->gameObject().SetActive(true);
  EXPECT_NEAR(later.GetLocalPoint(4.0f).position.x, 4.0f, 1e-3f);
}

TEST_F(SplineTest, BezierFormsAgreeAndALineIsLaidAlongTheCurve) {
  const glm::vec3 p0{0, 0, 0}, p1{1, 4, 0}, p2{5, 4, 2}, p3{6, 0, 0};
  const glm::vec3 half = Bezier::GetPoint(0.5f, p0, p1, p2, p3);
  const glm::vec3 expected = (p0 + 3.0f * p1 + 3.0f * p2 + p3) / 8.0f;
  EXPECT_NEAR(glm::distance(half, expected), 0.0f, 1e-5f);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    const glm::vec3 byDirections = Bezier::GetPoint(p0, p1 - p0, p3, p2 - p3, t);
    EXPECT_NEAR(glm::distance(byDirections, Bezier::GetPoint(t, p0, p1, p2, p3)), 0.0f, 1e-5f);
  }

  GameObject& object = GameObject::Create("line");
  auto& renderer = object.AddComponent<Platform::LineRenderer>();
  renderer.positions.assign(5, glm::vec3(0.0f));
  auto& line = object.AddComponent<Corvix::BezierLine>();
  EXPECT_EQ(line.liner.get(), &renderer) << "takes its object's line renderer";
  line.startPoint = p0;
  line.startDirection = p1 - p0;
  line.endPoint = p3;
  line.SetEndDirection(p2 - p3);  // a setter redraws
  ASSERT_EQ(renderer.positions.size(), 5u);
  EXPECT_EQ(renderer.positions.front(), p0);
  EXPECT_NEAR(glm::distance(renderer.positions[2], expected), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(renderer.positions.back(), p3), 0.0f, 1e-5f);

  // Without a renderer of its own it brings one.
  auto& bare = GameObject::Create("bare").AddComponent<Corvix::BezierLine>();
  ASSERT_NE(bare.liner.get(), nullptr);
  bare.Remake();
  EXPECT_TRUE(bare.liner->positions.empty());
}

TEST_F(SplineTest, AMoverGoesAlongThePathAndRoundAgain) {
  Spline& line = Straight();
  GameObject& coin = GameObject::Create("coin");
  coin.transform().localPosition = {0.0f, -7.0f, 0.0f};
  auto& mover = coin.AddComponent<Corvix::AutoMoveOnPath>();
  mover.path = &line;
  mover.speed = 6.0f;  // units per second
  Step();              // starts: plays by itself
  StepSeconds(1.0);
  EXPECT_NEAR(coin.transform().position().x, mover.distance(), 1e-3f);
  EXPECT_NEAR(mover.distance(), 6.0f, 0.15f);
  EXPECT_NEAR(coin.transform().forward().x, 1.0f, 1e-3f) << "turned along the path";
  StepSeconds(1.0);  // past the end of the ten units: round again from the start
  EXPECT_LT(mover.distance(), 3.0f);
  EXPECT_NEAR(coin.transform().position().x, mover.distance(), 1e-3f);

  // Stopped through its broadcaster, as the other motion widgets are.
  GameObject::Create("broadcaster").AddComponent<Corvix::AutoMoveOnPathBroadcaster>().StopAll();
  EXPECT_EQ(coin.transform().localPosition, glm::vec3(0.0f, -7.0f, 0.0f));
  const float stopped = mover.distance();
  StepSeconds(0.5);
  EXPECT_EQ(mover.distance(), stopped);
  mover.Play(true);
  EXPECT_EQ(mover.distance(), 0.0f);

  // Not started by itself, and not turned when told so.
  GameObject& other = GameObject::Create("other");
  auto& still = other.AddComponent<Corvix::AutoMoveOnPath>();
  still.path = &line;
  still.autoStart = false;
  still.lookAtPathDirection = false;
  Step(3);
  EXPECT_EQ(other.transform().position(), glm::vec3(0.0f));
  still.Play(true);
  StepSeconds(0.5);
  EXPECT_NEAR(other.transform().position().x, 0.5f, 0.05f);
  EXPECT_NEAR(other.transform().forward().z, 1.0f, 1e-5f);
}

TEST_F(SplineTest, TheTryOutComponentSitsOnThePath) {
  Spline& arc = Quarter(10.0f);
  GameObject& probe = GameObject::Create("probe");
  auto& test = probe.AddComponent<Corvix::Spline::TestSpline>();
  test.spline = &arc;
  test.distance = arc.Length();
  Step();
  EXPECT_NEAR(glm::distance(probe.transform().position(), glm::vec3(0, 0, 10)), 0.0f, 1e-3f);
  EXPECT_NEAR(probe.transform().forward().x, -1.0f, 1e-3f);
}

}  // namespace
