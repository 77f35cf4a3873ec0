/*
 * Checks two components that fit a camera to the screen: one scales the orthographic size by the
 * screen height, the other rewrites two elements of the projection matrix. The sizing tests set
 * the screen and the camera's own values before adding the component, then step frames so that it
 * can act on them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/widgets/FitToWidthProjection.h"
#include "game/gameplay/CameraDisplayScale.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/window/Screen.h"

namespace {

class CameraFitTest : public KelTest::SceneFixture {};

TEST_F(CameraFitTest, OrthographicSizeFollowsTheScreenHeightOnce) {
  Platform::Screen::Set(720, 1280, 160.0f);
  Platform::GameObject& o = Platform::GameObject::Create("ui camera");
  auto& camera = o.AddComponent<Platform::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 6.0f;
  o.AddComponent<CameraDisplayScale>();
  // Three frames rather than one, so that a scale applied again each frame would show: 6 x 2/3 is
  // 4, but three times over it would be about 1.78.
  Step(3);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 4.0f) << "1280 of 1920 is two thirds, once";
}

TEST_F(CameraFitTest, FixedWidthProjectionSetsTheTwoScaleElementsFromTheWholeAngle) {
  Platform::Screen::Set(540, 1080, 160.0f);  // aspect 0.5
  Platform::GameObject& o = Platform::GameObject::Create("play camera");
  auto& camera = o.AddComponent<Platform::Camera>();
  camera.fieldOfView = 30.0f;
  const glm::mat4 plain = camera.projectionMatrix();
  auto& fit = o.AddComponent<Corvix::FitToWidthProjection>();
  Step();
  const glm::mat4 m = camera.projectionMatrix();
  // The tangent is of the whole 30 degrees, about 0.577, where a usual perspective matrix takes
  // half the angle. So m[0][0] is about 1.732, and m[1][1] is that times the aspect 0.5, about
  // 0.866.
  const float a = std::tan(30.0f * 0.017453292f);
  EXPECT_NEAR(m[0][0], 1.0f / a, 1e-5f);
  EXPECT_NEAR(m[1][1], 0.5f / a, 1e-5f);
  EXPECT_EQ(m[2], plain[2]) << "depth terms untouched";
  EXPECT_EQ(m[3], plain[3]);
  EXPECT_EQ(camera.transparencySortMode, Platform::TransparencySortMode::Orthographic);
  EXPECT_TRUE(fit.currCamera == &camera);
}

TEST_F(CameraFitTest, WithoutACameraTheFitSwitchesItselfOffAndResetFindsTheMainOne) {
  Platform::GameObject& main = Platform::GameObject::Create("Main Camera");
  main.setTag("MainCamera");
  auto& camera = main.AddComponent<Platform::Camera>();
  Platform::GameObject& other = Platform::GameObject::Create("no camera");
  auto& fit = other.AddComponent<Corvix::FitToWidthProjection>();
  Step();
  EXPECT_FALSE(fit.enabled());
  fit.Reset();
  EXPECT_TRUE(fit.currCamera == &camera);
}

}  // namespace
