// Camera maths without a GPU: where world points land on the screen, and back.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/window/Screen.h"

namespace {

using Platform::Camera;
using Platform::GameObject;

// Sets the screen to 540 x 960 before and after each test, since the pixel values expected below
// are worked out from that size.
class CameraTest : public KelTest::SceneFixture {
 protected:
  CameraTest() { Platform::Screen::Set(540, 960, 160.0f); }
  ~CameraTest() override { Platform::Screen::Set(540, 960, 160.0f); }

  // Sets only the pose and the projection kind; a test whose numbers need a certain field of view,
  // clip plane or depth sets it afterwards.
  Camera& MakeCamera(glm::vec3 position, glm::vec3 euler, bool orthographic = false) {
    GameObject& o = GameObject::Create("Camera");
    o.transform().localPosition = position;
    o.transform().setLocalEulerAngles(euler);
    Camera& c = o.AddComponent<Camera>();
    c.orthographic = orthographic;
    return c;
  }
};

// The tolerance applies to each component alone: for screen points that is pixels in x and y, but
// world units of depth in z.
void ExpectNear(const glm::vec3& got, const glm::vec3& want, float tolerance,
                const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(CameraTest, PerspectiveViewPlacesTheEdgesOfTheFieldOfViewAtTheScreenEdges) {
  Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 0});
  camera.fieldOfView = 60.0f;
  const float d = 10.0f;
  // The field of view is the full vertical angle, so half of it, 30 degrees, reaches the top edge:
  // 10 * tan 30 = 5.77. The width follows from the aspect ratio: 5.77 * 540 / 960 = 3.25. Half of
  // each, to the left and up, must then land at 270 - 135 = 135 and 480 + 240 = 720.
  const float halfH = d * std::tan(glm::radians(30.0f));
  const float halfW = halfH * 540.0f / 960.0f;
  struct Case {
    glm::vec3 world;
    glm::vec3 screen;
  } cases[] = {
      {{0, 0, d}, {270, 480, d}},
      {{0, halfH, d}, {270, 960, d}},
      {{0, -halfH, d}, {270, 0, d}},
      // +x is the camera's right: the world is left-handed, so no mirror image.
      {{halfW, 0, d}, {540, 480, d}},
      {{-halfW * 0.5f, halfH * 0.5f, d}, {135, 720, d}},
      {{0, 0, 2 * d}, {270, 480, 2 * d}},
  };
  for (const Case& c : cases) {
    ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 0.02f, "world to screen");
  }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeightWhateverTheDistance) {
  Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0}, true);
  camera.orthographicSize = 4.0f;
  // 4 * 540 / 960 = 2.25. The far corner at z = 95 is 100 in front of the camera at -5 and still
  // meets the screen edge.
  const float halfW = 4.0f * 540.0f / 960.0f;
  ExpectNear(camera.WorldToScreenPoint({0, 4, 0}), {270, 960, 5}, 0.02f, "top edge");
  ExpectNear(camera.WorldToScreenPoint({halfW, -4, 95}), {540, 0, 100}, 0.02f, "far corner");
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorldForTurnedAndOffsetCameras) {
  struct Setup {
    bool orthographic;
    glm::vec3 position;
    glm::vec3 euler;
    glm::vec4 rect;
  } setups[] = {
      {false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
      {false, {3, 5, -7}, {25, -40, 10}, {0, 0, 1, 1}},
      {false, {1, 2, 3}, {-10, 170, 0}, {0.5f, 0.25f, 0.5f, 0.5f}},
      {true, {-2, 8, 1}, {60, 30, 0}, {0, 0, 1, 1}},
      {true, {0, 0, 0}, {0, 90, 45}, {0.1f, 0.2f, 0.3f, 0.6f}},
  };
  // These count from the corner of the whole screen, not of the camera's rect. The third setup's
  // rect covers x 270 to 540 and y 240 to 720, so {0, 0} lies outside it and must still convert
  // both ways.
  const glm::vec3 screens[] = {{270, 480, 1}, {0, 0, 0.5f}, {540, 960, 50}, {12.5f, 900, 7}};
  for (const Setup& s : setups) {
    Camera& camera = MakeCamera(s.position, s.euler, s.orthographic);
    camera.rect = s.rect;
    const std::string what = std::string(s.orthographic ? "ortho" : "perspective") + " at " +
                             std::to_string(s.position.x) + "," + std::to_string(s.euler.y);
    for (const glm::vec3& screen : screens) {
      // ScreenToWorldPoint is worked out from the field of view; WorldToScreenPoint goes
      // through the matrices, so a round trip checks one against the other.
      const glm::vec3 world = camera.ScreenToWorldPoint(screen);
      ExpectNear(camera.WorldToScreenPoint(world), screen, 0.05f, what);
      // The depth is the distance along the camera's forward.
      EXPECT_NEAR(glm::dot(world - s.position, camera.transform().forward()), screen.z, 1e-3f)
          << what;

      const Platform::Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f) << what;
      EXPECT_NEAR(camera.WorldToScreenPoint(ray.origin).z, camera.nearClipPlane, 1e-3f) << what;
      // The world point under the screen point lies on the ray.
      const glm::vec3 along = world - ray.origin;
      // With a unit direction this is the distance along the ray to the point nearest to world, so
      // a sideways miss shows up in the comparison. screen.z cannot serve as t: it is measured
      // from the camera along its forward, while the ray starts at the near plane.
      const float t = glm::dot(along, ray.direction);
      ExpectNear(ray.GetPoint(t), world, 2e-3f, what + " ray");
    }
  }
}

TEST_F(CameraTest, ProjectionTimesViewMatchesTheGlClipVolume) {
  Camera& camera = MakeCamera({0, 1, -4}, {0, 30, 0});
  camera.nearClipPlane = 0.5f;
  camera.farClipPlane = 50.0f;
  const glm::mat4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const glm::vec3 eye = camera.transform().position();
  const glm::vec3 forward = camera.transform().forward();
  // Takes a point on the view axis to clip space and divides by w; GL depth runs from -1 at the
  // near plane to 1 at the far one.
  auto ndcDepth = [&](float distance) {
    const glm::vec4 clip = vp * glm::vec4(eye + forward * distance, 1.0f);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(ndcDepth(0.5f), -1.0f, 1e-4f);
  EXPECT_NEAR(ndcDepth(50.0f), 1.0f, 1e-4f);
  // Behind the camera w is negative: nothing there can be drawn.
  EXPECT_LT((vp * glm::vec4(eye - forward, 1.0f)).w, 0.0f);
  // cameraToWorld undoes worldToCamera.
  const glm::mat4 round = camera.cameraToWorldMatrix() * camera.worldToCameraMatrix();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(round[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  // Made first and enabled throughout, yet never picked for lack of the tag, even when main is
  // null.
  Camera& untagged = MakeCamera({}, {});
  Camera& first = MakeCamera({}, {});
  first.gameObject().setTag("MainCamera");
  Camera& second = MakeCamera({}, {});
  second.gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), &first);
  first.setEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // The order of these two calls matters: second comes back before first and so goes ahead of it.
  // Swapped, they would make first the main camera again.
  second.gameObject().SetActive(true);
  first.setEnabled(true);
  // Re-enabled: it now comes after the one that stayed on.
  EXPECT_EQ(Camera::main(), &second);
  Platform::Destroy(&second.gameObject());
  Step();
  EXPECT_EQ(Camera::main(), &first);
  (void)untagged;
}

TEST_F(CameraTest, AllCamerasRunByDepthThenEnableOrder) {
  Camera& a = MakeCamera({}, {});
  a.depth = 2;
  Camera& b = MakeCamera({}, {});
  b.depth = -1;
  Camera& c = MakeCamera({}, {});
  c.depth = 2;
  Camera& off = MakeCamera({}, {});
  off.setEnabled(false);
  // b leads with the lowest depth; a and c tie at 2, so a, enabled earlier, goes before c; the
  // disabled camera is left out.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&b, &a, &c}));
}

}  // namespace
