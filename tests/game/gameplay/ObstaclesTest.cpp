/*
 * Runs the obstacles of a level under real physics: glass that breaks in stages, dynamite, a
 * turning basket and the effect left by a destroyed scoring box. Objects are built in code with
 * the layers of PhysicsLayer, balls are dropped on them, and time is stepped until contacts and
 * timers have played out. Objects that may be destroyed on the way are held by Ref, which compares
 * equal to null once they are gone.
 */
#include <string>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/PhysicsLayer.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/prefab/Prefab.h"
#include "platform/scene/GameObject.h"

namespace {

using Platform::GameObject;
using Platform::Ref;

class ObstaclesTest : public KelTest::SceneFixture {
 protected:
  // The position is the centre of the box, so a box standing on y = 0 has to be placed at half its
  // height.
  GameObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer) {
    GameObject& o = GameObject::Create(name);
    o.setLayer(layer);
    o.transform().setPosition(position);
    o.AddComponent<Platform::BoxCollider>().size = size;
    return o;
  }
  /// A ball dropped from above `x, z` onto what lies below.
  GameObject& DropBall(glm::vec3 from) {
    GameObject& o = GameObject::Create("Ball");
    o.setLayer(PhysicsLayer::Ball());
    o.transform().setPosition(from);
    o.AddComponent<Platform::SphereCollider>().radius = 0.12f;
    o.AddComponent<Platform::Rigidbody>();
    return o;
  }
};

TEST_F(ObstaclesTest, LayersComeFromTheLayerFile) {
  EXPECT_EQ(PhysicsLayer::Ground(), 8);
  EXPECT_EQ(PhysicsLayer::Ball(), 9);
  EXPECT_GE(PhysicsLayer::Block(), 0);
  EXPECT_GE(PhysicsLayer::DeathZone(), 0);
  EXPECT_NE(PhysicsLayer::Block(), PhysicsLayer::Glass());
}

TEST_F(ObstaclesTest, AGlassPaneStopsABallPerStageAndBreaksAtTheLast) {
  GameObject& pane = Box("Pane", {0, 0, 0}, {2, 0.1f, 2}, PhysicsLayer::Glass());
  GameObject* stages[3];
  for (int i = 0; i < 3; ++i)
    stages[i] = &GameObject::Create("Stage", &pane.transform());
  // The three stage objects must be in the visuals list before the Glass wakes, because waking is
  // what leaves only the first one showing.
  world().BeginActivationBatch();
  auto& glass = pane.AddComponent<Glass>();
  for (GameObject* s : stages)
    glass.visuals.emplace_back(s);
  world().EndActivationBatch();
  EXPECT_TRUE(stages[0]->activeSelf());
  EXPECT_FALSE(stages[1]->activeSelf());

  // After the third ball the pane itself is gone, so from then on only this Ref may be asked about
  // it, not `pane` or `glass`.
  Ref<GameObject> paneRef(pane);
  // Each hit moves the index on by one and swaps the visible stage: after the first ball stage 1
  // shows and stage 0 is hidden, after the second stage 2 shows and stage 1 is hidden.
  for (int hit = 1; hit <= 2; ++hit) {
    Ref<GameObject> ball(DropBall({0, 1, 0}));
    StepSeconds(1.0);
    EXPECT_EQ(glass.index(), hit);
    EXPECT_TRUE(stages[hit]->activeSelf());
    EXPECT_FALSE(stages[hit - 1]->activeSelf());
    EXPECT_GT(ball->transform().position().y, 0.0f) << "the pane held";
    // The resting ball is taken away so that the next one falls on the bare pane and each round
    // counts one ball.
    Platform::Destroy(ball.get());
  }
  DropBall({0, 1, 0});
  StepSeconds(1.0);
  EXPECT_TRUE(paneRef == nullptr) << "the third ball breaks it";
}

TEST_F(ObstaclesTest, DynamiteSetOffByABallTakesTheBlocksInItsRadiusOnly) {
  // The ground's top is at y = 0 and the dynamite's underside rests exactly on it, so the two
  // touch from the first frame, which the half second below relies on.
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, PhysicsLayer::Ground());
  GameObject& dynamite =
      Box("Dynamite", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, PhysicsLayer::Dynamite());
  dynamite.AddComponent<Dynamite>();
  Ref<GameObject> near(Box("Near", {1.5f, 0.5f, 0}, {1, 1, 1}, PhysicsLayer::Block()));
  Ref<GameObject> far(Box("Far", {5, 0.5f, 0}, {1, 1, 1}, PhysicsLayer::Block()));
  // The wall is as far from the dynamite as the near block, 1.5 units on the other side, so only
  // its layer can be what spares it. The far block has the right layer but stands 5 units off.
  Ref<GameObject> wall(Box("Wall", {-1.5f, 0.5f, 0}, {1, 1, 1}, PhysicsLayer::Default()));
  Ref<GameObject> self(dynamite);
  StepSeconds(0.5);
  EXPECT_TRUE(self != nullptr) << "resting on the ground sets nothing off";
  DropBall({0, 2, 0});
  StepSeconds(1.0);
  EXPECT_TRUE(self == nullptr);
  EXPECT_TRUE(near == nullptr);
  EXPECT_TRUE(far != nullptr);
  EXPECT_TRUE(wall != nullptr) << "only blocks are blown away";
}

TEST_F(ObstaclesTest, ATurningBasketIsSolidForOneSecondAndEndsHalfWayRoundItsArm) {
  GameObject& root = GameObject::Create("Interactive");
  GameObject& arm = GameObject::Create("Pivot", &root.transform());
  GameObject& hoop = GameObject::Create("Hoop", &arm.transform());
  // One unit out from the pivot along z, so the hoop's world position tells directly how far the
  // arm has turned.
  hoop.transform().localPosition = {0, 0, 1};
  auto& box = hoop.AddComponent<Platform::BoxCollider>();
  box.isTrigger = true;
  auto& rotation = root.AddComponent<Rotation>();
  rotation.pivot = &arm.transform();
  rotation.basket = &hoop.transform();
  rotation.trigger = &box;
  StepSeconds(0.5);
  EXPECT_NEAR(hoop.transform().position().z, 1.0f, 1e-4f) << "rests until its first turn";

  // The turn starts only on this call, and the box turns solid at once, before any frame has run.
  rotation.SetRotations();
  EXPECT_FALSE(box.isTrigger);
  StepSeconds(0.5);
  EXPECT_FALSE(box.isTrigger);
  // Half of the one-second turn is 90 degrees, which carries the hoop from z = 1 to x = -1.
  EXPECT_NEAR(hoop.transform().position().x, -1.0f, 1e-2f) << "a quarter of the way round";
  StepSeconds(0.6);
  EXPECT_TRUE(box.isTrigger);
  EXPECT_NEAR(hoop.transform().position().z, -1.0f, 1e-3f) << "the arm swung half a turn";
  // The arm's half turn and the hoop's own turn add up to a full one in world space. The absolute
  // value is needed because w = 1 and w = -1 stand for the same facing.
  EXPECT_NEAR(std::abs(hoop.transform().rotation().w), 1.0f, 1e-3f)
      << "the hoop spun a whole turn and faces as it did";
}

TEST_F(ObstaclesTest, ADestroyedScoringBoxLeavesItsEffectUnlessDisabled) {
  auto prefab = std::make_shared<Platform::Prefab>();
  prefab->name = "Effect";
  // The copy is looked up by the name in the root, Sparkle, not by the prefab's own name.
  prefab->root = Platform::Json{{"name", "Sparkle"}};
  auto make = [&](const char* name) -> GameObject& {
    GameObject& o = GameObject::Create(name);
    o.transform().setPosition({3, 0, 0});
    auto& effect = o.AddComponent<EffectOnDestroy>();
    effect.effectPrefab = prefab;
    effect.offset = {0, 1, 0};
    effect.destroyDelay = 0.5f;
    return o;
  };
  Platform::Destroy(&make("Goal"));
  Step();
  GameObject* sparkle = GameObject::Find("Sparkle");
  ASSERT_NE(sparkle, nullptr);
  // The effect stands where the box was plus the offset: (3, 0, 0) and (0, 1, 0) give (3, 1, 0).
  EXPECT_EQ(sparkle->transform().position(), glm::vec3(3, 1, 0));
  StepSeconds(0.6);
  EXPECT_EQ(GameObject::Find("Sparkle"), nullptr) << "removed after its delay";

  // The switch is static and so holds for every such component; it has to be on before the object
  // is destroyed, since that is when the effect would be made.
  EffectOnDestroy::SetDisabled(true);
  Platform::Destroy(&make("Teardown"));
  Step();
  EXPECT_EQ(GameObject::Find("Sparkle"), nullptr);
}

}  // namespace
