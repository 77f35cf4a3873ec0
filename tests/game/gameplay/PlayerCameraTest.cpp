/*
 * Drives the chase camera behind a real race and checks what the player gets to see. Boxes are
 * placed on the line from the camera to the racer's chest, and the camera's SightFade is asked how
 * far each has faded and what its material looks like. The last test follows the racer to the
 * podium frame by frame and projects the racer and the podium places into the picture. Each test
 * builds a level and starts the racer, then gives the camera time to settle before measuring.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "game/gameplay/PhysicsLayer.h"
#include "game/gameplay/PlayerCamera.h"
#include "game/gameplay/Segment.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/window/Screen.h"

namespace {

using Platform::GameObject;
using State = Player::StateMode;

class PlayerCameraTest : public KelTest::RaceFixture {
 protected:
  // The camera is made before any Build call, so it is already there when the level loads and the
  // first frames run.
  PlayerCameraTest() {
    Platform::Screen::Set(540, 960, 160.0f);
    GameObject& o = GameObject::Create("Main Camera");
    o.setTag("MainCamera");
    camera = &o.AddComponent<Platform::Camera>();
    follow = &o.AddComponent<PlayerCamera>();
  }

  // `at` is a world position even under a parent, as it is set after the object is attached. The
  // material starts opaque with alpha 1, which the tests rely on as the authored state.
  Platform::MeshRenderer& Box(const char* name, const glm::vec3& at, const glm::vec3& size,
                              Platform::Transform* parent = nullptr) {
    GameObject& o = GameObject::Create(name, parent);
    o.transform().setPosition(at);
    return o.AddComponent<Platform::MeshRenderer>(Platform::Mesh::Box(size),
                                                  Platform::Material::Lit({0.8f, 0.3f, 0.3f, 1}));
  }

  /// The point on screen, in front of the camera and inside the picture.
  bool InView(const glm::vec3& p) const {
    // The depth test is needed because a point behind the camera can still project to x and y
    // between 0 and 1.
    const glm::vec3 v = camera->WorldToViewportPoint(p);
    return v.z > camera->nearClipPlane && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
  }

  Platform::Camera* camera = nullptr;
  PlayerCamera* follow = nullptr;
};

TEST_F(PlayerCameraTest, ABoxBetweenTheCameraAndTheRacerFadesAndIsAsAuthoredOnceOutOfTheWay) {
  Build(1, {kPlain, kPlain});
  Player& racer = Racer(0);
  racer.Play();
  StepSeconds(1.0);
  // Eye and chest are read once, after the chase has settled, and every box below is placed from
  // these two points.
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 chest = racer.transform().position() + glm::vec3(0, 0.8f, 0);
  const glm::vec3 between = glm::mix(eye, chest, 0.5f);

  Platform::MeshRenderer& wall = Box("wall", between, {3, 3, 0.3f});
  // Authored see-through: it keeps its own opacity and blending when it comes back.
  Platform::MeshRenderer& pane = Box("pane", glm::mix(eye, chest, 0.3f), {3, 3, 0.1f});
  // Set before the first look at the pane, so that this counts as its authored state: its alpha of
  // 0.6 is what the fade multiplies and what must come back.
  pane.material.transparent = true;
  pane.material.color.a = 0.6f;
  // Shifted six units sideways with a half width of 1.5, so its nearest edge is still 4.5 units
  // from the line.
  Platform::MeshRenderer& beside = Box("beside", between + glm::vec3(6, 0, 0), {3, 3, 0.3f});
  // The ball and the racer's own box do lie on the line or at its end; they are spared for what
  // they are, by layer and by parent, not for where they stand.
  Platform::MeshRenderer& ball = Box("ball", glm::mix(eye, chest, 0.7f), {0.5f, 0.5f, 0.5f});
  ball.gameObject().setLayer(PhysicsLayer::Ball());
  Platform::MeshRenderer& own = Box("own", chest, {0.4f, 0.6f, 0.4f}, &racer.transform());
  ASSERT_GT(camera->WorldToViewportPoint(chest).z, camera->WorldToViewportPoint(between).z);

  StepSeconds(0.5);
  const Kel::SightFade& sight = follow->sight();
  EXPECT_EQ(sight.FadeOf(wall), 1.0f);
  EXPECT_TRUE(wall.material.transparent) << "a faded wall must let the racer show through";
  EXPECT_NEAR(wall.material.color.a, follow->fadedAlpha, 1e-5f);
  // The fade scales the authored alpha instead of replacing it, so a pane that was already
  // see-through ends fainter than the wall.
  EXPECT_NEAR(pane.material.color.a, 0.6f * follow->fadedAlpha, 1e-5f);
  struct Kept {
    const Platform::MeshRenderer& r;
    const char* why;
  };
  for (const Kept& k : {Kept{beside, "off the line of sight"}, Kept{ball, "a ball"},
                        Kept{own, "part of the racer"}}) {
    EXPECT_EQ(sight.FadeOf(k.r), 0.0f) << k.why;
    EXPECT_FALSE(k.r.material.transparent) << k.why;
    EXPECT_EQ(k.r.material.color.a, 1.0f) << k.why;
  }

  // Moved 20 units to either side, both must lose their fade. The wall goes back to opaque, while
  // the pane stays transparent at exactly 0.6.
  wall.transform().setPosition(between + glm::vec3(20, 0, 0));
  pane.transform().setPosition(between + glm::vec3(-20, 0, 0));
  StepSeconds(0.5);
  EXPECT_EQ(sight.FadeOf(wall), 0.0f);
  EXPECT_FALSE(wall.material.transparent);
  EXPECT_EQ(wall.material.color.a, 1.0f);
  EXPECT_TRUE(pane.material.transparent);
  EXPECT_EQ(pane.material.color.a, 0.6f);
}

// The camera keeps its list of renderers to look at between frames; renderers switched off,
// switched on again or destroyed in play are seen as they are at the next look.
TEST_F(PlayerCameraTest, RenderersSwitchedOrDestroyedInPlayAreSeenAsTheyAreAtTheNextLook) {
  Build(1, {kPlain, kPlain});
  Player& racer = Racer(0);
  racer.Play();
  StepSeconds(1.0);
  // A point on the line from the camera to the racer's chest as they are now.
  auto onTheLine = [&](float share) {
    const glm::vec3 chest = racer.transform().position() + glm::vec3(0, 0.8f, 0);
    return glm::mix(camera->transform().position(), chest, share);
  };
  Platform::MeshRenderer& wall = Box("wall", onTheLine(0.5f), {3, 3, 0.3f});
  Platform::MeshRenderer& pane = Box("pane", onTheLine(0.4f), {3, 3, 0.1f});
  GameObject& doomed = Box("doomed", onTheLine(0.3f), {3, 3, 0.1f}).gameObject();
  StepSeconds(0.5);
  const Kel::SightFade& sight = follow->sight();
  ASSERT_EQ(sight.FadeOf(wall), 1.0f);
  ASSERT_EQ(sight.FadeOf(pane), 1.0f);

  // Under AddressSanitizer a look at the destroyed renderer would fail here.
  Platform::Destroy(&doomed);
  // Switched off while fully faded: the fade has to be undone on an inactive renderer too, or it
  // would come back still see-through.
  pane.gameObject().SetActive(false);
  // Placed again on the present line, so that a loss of fade could not be blamed on the camera
  // having moved.
  wall.transform().setPosition(onTheLine(0.5f));
  StepSeconds(0.5);
  EXPECT_EQ(sight.FadeOf(wall), 1.0f) << "still in the way";
  EXPECT_EQ(sight.FadeOf(pane), 0.0f) << "switched off, it is in nobody's way";
  EXPECT_EQ(pane.material.color.a, 1.0f) << "and is as authored";

  // Put in the way before it is switched on, so the camera has to notice the renderer's return and
  // not just a change of place.
  pane.transform().setPosition(onTheLine(0.4f));
  pane.gameObject().SetActive(true);
  StepSeconds(0.5);
  EXPECT_EQ(sight.FadeOf(pane), 1.0f) << "switched on again in the way";
}

TEST_F(PlayerCameraTest, OnTheWayToThePodiumAndOnItTheRacerAndEveryPodiumPlaceStayInView) {
  Build(1, {kPlain});
  Player& racer = Racer(0);
  racer.Play();
  StepSeconds(1.0);
  // Dunk sends the racer from the only track segment towards the finish, which is the last entry
  // in the segment list.
  racer.Dunk();
  ASSERT_EQ(racer.State(), State::Finishing);
  const Segment& finish = *Segment::all().back();
  ASSERT_TRUE(finish.isEnd);
  // The camera needs a moment to turn from the chase; from then on every frame counts.
  StepSeconds(0.5);
  int frames = 0;
  int finishedFrames = 0;
  // Runs until 180 frames have passed in the Finished state. The cap of 1200 keeps a racer who
  // never arrives from looping forever; the count after the loop then fails.
  while (finishedFrames < 180 && frames < 1200) {
    Step(1);
    ++frames;
    if (racer.State() == State::Finished)
      ++finishedFrames;
    const glm::vec3 feet = racer.transform().position();
    // The feet and a point 1.25 above them stand for the whole body, so a racer cut off at head or
    // foot fails as well.
    ASSERT_TRUE(InView(feet) && InView(feet + glm::vec3(0, 1.25f, 0)))
        << "racer out of view at frame " << frames;
    for (const auto& place : finish.rankPlaces)
      ASSERT_TRUE(InView(place->position())) << "podium place out of view at frame " << frames;
  }
  EXPECT_EQ(finishedFrames, 180);
}

}  // namespace
