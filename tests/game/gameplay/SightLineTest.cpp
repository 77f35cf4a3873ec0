/*
 * Checks the sight geometry with hand-computed numbers: whether a segment meets an oriented box,
 * which Euler angles face a direction, and how far a rectangle must move to fit an area. The box
 * and rectangle cases are pure arithmetic, while the angle test needs a scene because it applies
 * the angles to a real transform.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "SceneFixture.h"
#include "game/gameplay/SightLine.h"
#include "platform/scene/GameObject.h"

namespace {

using Kel::Sight::ScreenRect;

TEST(SightLineTest, ASegmentCrossesATurnedScaledBoxOnlyWhereTheBoxIs) {
  // A unit box stretched to 4 x 2 x 0.5 and turned 90 degrees about y: 0.5 wide in x, 4 deep in z.
  const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 5)) *
                      glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(4, 2, 0.5f));
  // The second vector holds half sizes. Through the matrix the box covers x -0.25 to 0.25, y 0 to
  // 2 and z 3 to 7. Without the turn its depth would be 4.75 to 5.25, so the crossing at z 6.5
  // proves the rotation is applied. The line passing over falls from y 2.76 to 2.44 above the box,
  // staying clear of its top at 2.
  const Platform::Bounds unit{glm::vec3(0.0f), glm::vec3(0.5f)};
  struct Case {
    glm::vec3 from, to;
    bool crosses;
    const char* what;
  };
  for (const Case& c : {
           Case{{0, 1, 0}, {0, 1, 10}, true, "straight through its length"},
           Case{{-5, 1, 6.5f}, {5, 1, 6.5f}, true, "across, inside its depth"},
           Case{{-5, 1, 7.5f}, {5, 1, 7.5f}, false, "across, past its turned depth"},
           Case{{0.4f, 1, 0}, {0.4f, 1, 10}, false, "beside it: turned, it is only 0.5 wide"},
           Case{{0, 1, 0}, {0, 1, 2.5f}, false, "stops short of it"},
           Case{{0, 3, 0}, {0, 2.2f, 10}, false, "passes over it"},
           Case{{0, 1, 5}, {0, 1, 5.1f}, true, "starts inside it"},
       }) {
    EXPECT_EQ(Kel::Sight::SegmentCrossesBox(m, unit, c.from, c.to), c.crosses) << c.what;
  }
}

class SightAnglesTest : public KelTest::SceneFixture {};

TEST_F(SightAnglesTest, LookAnglesTurnATransformToFaceTheDirectionWithoutTheLongWayRound) {
  Platform::GameObject& o = Platform::GameObject::Create("eye");
  for (const glm::vec3& d : {glm::vec3(0, 0, 1), glm::vec3(-6, -2.2f, 3), glm::vec3(1, 2, -4),
                             glm::vec3(-3, 0.5f, -0.2f)}) {
    const glm::vec3 angles = Kel::Sight::LookAngles(d, 0.0f);
    o.transform().setLocalEulerAngles(angles);
    // The direction is normalised because forward is a unit vector, and the inputs have various
    // lengths.
    EXPECT_LT(glm::distance(o.transform().forward(), glm::normalize(d)), 1e-4f)
        << d.x << "," << d.y << "," << d.z;
  }
  // Behind the camera, seen from a yaw near 170: 190 rather than -170.
  EXPECT_NEAR(Kel::Sight::LookAngles({-0.17f, 0, -1}, 170.0f).y, 189.65f, 0.05f);
  // The same direction seen from -150 keeps -170.35, which is 20.35 away, where 189.65 would be
  // 339.65 away.
  EXPECT_NEAR(Kel::Sight::LookAngles({-0.17f, 0, -1}, -150.0f).y, -170.35f, 0.05f);
}

TEST(SightLineTest, ARectangleIsShiftedTheLeastWayInsideTheArea) {
  // The area spans x 10 to 530 and y 80 to 870, with y growing upwards. The last rectangle is
  // larger than the area both ways, so it lines up left (0 to 10) and top (1000 to 870) and still
  // sticks out at the right and bottom.
  const ScreenRect area{{10, 80}, {530, 870}};
  struct Case {
    ScreenRect rect;
    glm::vec2 shift;
    const char* what;
  };
  for (const Case& c : {
           Case{{{100, 300}, {200, 340}}, {0, 0}, "inside already"},
           Case{{{-60, 900}, {80, 940}}, {70, -70}, "over the top left corner"},
           Case{{{500, 20}, {600, 60}}, {-70, 60}, "into the bottom right corner"},
           Case{{{0, 0}, {600, 1000}}, {10, -130}, "too big: left and top edges"},
       }) {
    const glm::vec2 s = Kel::Sight::ShiftInside(c.rect, area);
    EXPECT_FLOAT_EQ(s.x, c.shift.x) << c.what;
    EXPECT_FLOAT_EQ(s.y, c.shift.y) << c.what;
  }
}

}  // namespace
