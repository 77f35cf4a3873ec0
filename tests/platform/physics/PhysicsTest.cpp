/*
 * Plays small scenes through the platform's physics and checks what game code can see of them:
 * poses, velocities, callbacks and query results. The fixture's helpers build boxes and balls, the
 * step calls run frames, and small components on the objects log events or drive bodies. Tests
 * that compare several cases restart the engine for each, so nothing made in one case may be used
 * in the next. Many expected heights follow from sizes: a box 1 m high centred on 0 has its top at
 * 0.5, so a ball of radius 0.5 rests with its centre at 1.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/prefab/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using namespace Platform;

/// Counts the events its object receives and remembers what they named.
class Recorder : public Component {
 public:
  int triggers = 0;
  int collisions = 0;
  // Trigger and collision events share this list, in the order they came.
  std::vector<std::string> others;
  // Overwritten by each collision. It holds pointers to the other side, so it is good only while
  // that object lives.
  Collision last;

  void OnTriggerEnter(Collider& other) override {
    ++triggers;
    others.push_back(other.gameObject().name());
  }
  void OnCollisionEnter(const Collision& collision) override {
    ++collisions;
    others.push_back(collision.gameObject->name());
    last = collision;
  }
};

/// Destroys the other object from inside its own callback.
class Destroyer : public Component {
 public:
  // Chooses between removal on the spot and removal through Destroy, which lets the object last
  // until the end of the frame.
  bool immediate = false;
  // The counter belongs to the test, because this component may itself be destroyed. It has to be
  // set before the first contact, which writes through it unchecked.
  int* calls = nullptr;
  void OnCollisionEnter(const Collision& collision) override {
    ++*calls;
    if (immediate) {
      DestroyImmediate(collision.gameObject);
    } else {
      Destroy(collision.gameObject);
    }
  }
};

class PhysicsTest : public KelTest::SceneFixture {
 protected:
  // Makes a collider without a Rigidbody, so it is static until a test adds one. The size is the
  // full extent: a height of 1 reaches 0.5 above and below the position.
  BoxCollider& Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                   bool trigger = false) {
    GameObject& o = GameObject::Create(name);
    o.transform().setPosition(position);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
  }
  // Makes a body that falls. The Rigidbody is returned because most tests steer it; the collider
  // is reached through its object.
  Rigidbody& Ball(const std::string& name, glm::vec3 position, float radius = 0.5f) {
    GameObject& o = GameObject::Create(name);
    o.transform().setPosition(position);
    o.AddComponent<SphereCollider>().radius = radius;
    return o.AddComponent<Rigidbody>();
  }
};

TEST_F(PhysicsTest, BallDroppedOnBoxComesToRestOnIt) {
  Box("Ground", {0, 0, 0}, {10, 1, 10});
  Rigidbody& ball = Ball("Ball", {0, 3, 0});
  StepSeconds(3.0);
  EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);
  EXPECT_NEAR(glm::length(ball.velocity()), 0.0f, 0.05f);
}

// At 80 m/s and 0.02 s a step, the ball goes from 2 m to about 0.4 and then to about -1.2. It
// touches the board only while its centre is within 0.145 m of it (0.12 radius plus half of 0.05),
// so no step ends in contact and only a sweep between the poses can find the board.
TEST_F(PhysicsTest, ContinuousDetectionStopsAFastBallAtAThinBoxDiscreteDoesNot) {
  struct Case {
    CollisionDetectionMode mode;
    bool staysAbove;
  };
  for (const Case& c : {Case{CollisionDetectionMode::Continuous, true},
                        Case{CollisionDetectionMode::Discrete, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Restart(DefaultOptions());
    Box("Board", {0, 0, 0}, {4, 0.05f, 4});
    Rigidbody& ball = Ball("Ball", {0, 2, 0}, 0.12f);
    ball.collisionDetectionMode = c.mode;
    ball.setVelocity({0, -80, 0});  // 1.6 m per step, far more than the board and the ball
    StepSeconds(1.0);
    // The sign of the height is enough: a stopped ball stays above the board, one that got through
    // keeps falling.
    EXPECT_EQ(ball.transform().position().y > 0.0f, c.staysAbove) << ball.transform().position().y;
  }
}

// The slope and the starting velocity of 2 both push along x. The unfrozen round proves that they
// do move the ball, without which the frozen one would show nothing.
TEST_F(PhysicsTest, FrozenPositionXStaysWhileTheRestMoves) {
  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen);
    Restart(DefaultOptions());
    BoxCollider& slope = Box("Slope", {0, 0, 0}, {20, 1, 20});
    slope.transform().setEulerAngles({0, 0, 25});  // pushes a ball sideways along x
    Rigidbody& ball = Ball("Ball", {0.5f, 3, 0});
    ball.constraints = frozen ? RigidbodyConstraints::FreezePositionX : RigidbodyConstraints::None;
    ball.setVelocity({2, 0, 3});
    StepSeconds(1.5);
    const glm::vec3 p = ball.transform().position();
    EXPECT_GT(p.z, 2.0f);
    if (frozen) {
      // The frozen axis must keep its exact value, not just stay close, and the 2 m/s given along
      // it must be gone as well.
      EXPECT_FLOAT_EQ(p.x, 0.5f);
      EXPECT_FLOAT_EQ(ball.velocity().x, 0.0f);
    } else {
      EXPECT_GT(std::abs(p.x - 0.5f), 0.5f);
    }
  }
}

TEST_F(PhysicsTest, ABodyFreedOfItsConstraintsMovesOffWithTheVelocityGivenAtOnce) {
  Rigidbody& block = Ball("Block", {0, 5, 0});
  block.constraints = RigidbodyConstraints::FreezeAll;
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(block.transform().position().y, 5.0f);
  // Field and velocity change in the same frame with no step between. The velocity must not be
  // held back by the constraints that applied at the last step, and it reads back at once.
  block.constraints = RigidbodyConstraints::None;
  block.setVelocity({0, 0, 10});
  EXPECT_FLOAT_EQ(block.velocity().z, 10.0f);
  StepSeconds(0.5);
  // 10 m/s for half a second is 5 m, so 4 leaves room for a late start but not for a lost
  // velocity. The height below 5 shows gravity has the body again.
  EXPECT_GT(block.transform().position().z, 4.0f);
  EXPECT_LT(block.transform().position().y, 5.0f);
}

// The ball needs several steps to fall through the hoop, yet each side may hear of it only once.
TEST_F(PhysicsTest, TriggerEnterOncePerEntryOnBothSides) {
  BoxCollider& hoop = Box("Hoop", {0, 0, 0}, {2, 0.4f, 2}, true);
  auto& hoopLog = hoop.gameObject().AddComponent<Recorder>();
  Rigidbody& ball = Ball("Ball", {0, 2, 0}, 0.2f);
  auto& ballLog = ball.gameObject().AddComponent<Recorder>();

  StepSeconds(1.5);
  EXPECT_LT(ball.transform().position().y, -2.0f);  // a trigger never holds anything up
  EXPECT_EQ(hoopLog.triggers, 1);
  EXPECT_EQ(ballLog.triggers, 1);
  EXPECT_EQ(hoopLog.collisions + ballLog.collisions, 0);
  EXPECT_EQ(hoopLog.others, std::vector<std::string>{"Ball"});
  EXPECT_EQ(ballLog.others, std::vector<std::string>{"Hoop"});

  // At 2 m the ball is clear of the hoop, which ends the first overlap. Its speed is cleared too,
  // or it would go on with what it gained in the first fall.
  ball.transform().setPosition({0, 2, 0});  // a second pass is a second entry
  ball.setVelocity({0, 0, 0});
  StepSeconds(1.5);
  EXPECT_EQ(hoopLog.triggers, 2);
  EXPECT_EQ(ballLog.triggers, 2);
}

TEST_F(PhysicsTest, StaticCollidersNeverMeetEachOtherAKinematicBodyStillMeetsThem) {
  struct Case {
    const char* name;
    bool kinematic;  // the first box has a kinematic body; otherwise both are static
    bool secondIsTrigger;
    int triggers, collisions;
  };
  // Static colliders raise no events even when they overlap from the start; a kinematic body on
  // one side is enough for a trigger to notice.
  for (const Case& c : {Case{"static on static", false, false, 0, 0},
                        Case{"static in static trigger", false, true, 0, 0},
                        Case{"kinematic in static trigger", true, true, 1, 0}}) {
    SCOPED_TRACE(c.name);
    Restart(DefaultOptions());
    BoxCollider& a = Box("A", {0, 0, 0}, {1, 1, 1});
    if (c.kinematic)
      a.gameObject().AddComponent<Rigidbody>().isKinematic = true;
    BoxCollider& b = Box("B", {0.5f, 0, 0}, {1, 1, 1}, c.secondIsTrigger);
    auto& aLog = a.gameObject().AddComponent<Recorder>();
    auto& bLog = b.gameObject().AddComponent<Recorder>();
    StepSeconds(0.5);
    // From 0.5 to 0.25 the boxes never part, so the move must neither start an event between
    // static colliders nor count as a second entry for the kinematic one.
    b.transform().setPosition({0.25f, 0, 0});  // moved by code, still overlapping
    StepSeconds(0.5);
    EXPECT_EQ(aLog.triggers, c.triggers);
    EXPECT_EQ(bLog.triggers, c.triggers);
    EXPECT_EQ(aLog.collisions + bLog.collisions, c.collisions);
  }
}

TEST_F(PhysicsTest, ABallComesToRestAndSleepsWhicheverWayItIsTurned) {
  // Some turns read back from Bullet as quaternions a few units in the last place off unit
  // length; those must not pass for a move by code, which wakes the body every step.
  for (const glm::vec3 degrees : {glm::vec3(0, 0, 0), glm::vec3(84, 0, 78), glm::vec3(70, 88, 0),
                                  glm::vec3(84, 77, 0), glm::vec3(10, 20, 30)}) {
    SCOPED_TRACE(testing::Message() << degrees.x << " " << degrees.y << " " << degrees.z);
    Restart(DefaultOptions());
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 1.5f, 0});
    ball.transform().setEulerAngles(degrees);
    // The ball has only half a metre to fall; the rest of the time is for it to lie still long
    // enough to be put to sleep.
    StepSeconds(5.0);
    EXPECT_EQ(glm::length(ball.velocity()), 0.0f);  // exactly: Bullet zeroes a sleeping body
    EXPECT_EQ(glm::length(ball.angularVelocity()), 0.0f);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);
  }
}

TEST_F(PhysicsTest, ATurnByCodeOfAHundredthOfADegreeReachesTheBody) {
  BoxCollider& floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.normal.x, 0.0f);
  floor.transform().setEulerAngles({0, 0, 0.01f});
  // There is no step between the turn and this ray, so the query itself has to bring the new pose
  // into the world. A turn by 0.01 degrees tilts the normal by about 0.000175, roughly nine times
  // the tolerance, so a turn dropped as too small would fail here.
  ASSERT_TRUE(Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_NEAR(hit.normal.x, -std::sin(glm::radians(0.01f)), 2e-5f);
}

TEST_F(PhysicsTest, AStaticColliderFollowsMovesOfItsParentsAndARigidbodyAddedLater) {
  // The floor sits under a holder; both have been synced (and left alone) for a while.
  GameObject& holder = GameObject::Create("Holder");
  BoxCollider& floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
  floor.transform().SetParent(&holder.transform(), false);
  Rigidbody& ball = Ball("Ball", {0, 3, 0});
  StepSeconds(1.5);
  ASSERT_NEAR(ball.transform().position().y, 1.0f, 0.05f);

  // The holder's field written directly carries the floor away: the ball falls.
  holder.transform().localPosition.x = 20.0f;
  // The floor is 4 m wide and now spans x from 18 to 22, leaving nothing under the ball at 0. The
  // write went to a field of the parent, not to the floor or through a setter, and must be noticed
  // all the same.
  StepSeconds(1.0);
  EXPECT_LT(ball.transform().position().y, -1.0f);

  // A rigidbody added to a resting static box makes it fall too.
  BoxCollider& crate = Box("Crate", {40, 5, 0}, {1, 1, 1});
  // Half a second without a Rigidbody first, so that the crate already exists in the world as a
  // static box when its kind changes.
  StepSeconds(0.5);
  EXPECT_NEAR(crate.transform().position().y, 5.0f, 1e-4f);
  crate.gameObject().AddComponent<Rigidbody>();
  // Free fall covers about 1.2 m in half a second, so the crate ends below 4.
  StepSeconds(0.5);
  EXPECT_LT(crate.transform().position().y, 4.0f);
}

TEST_F(PhysicsTest, TriggerSwitchedToSolidHoldsTheBall) {
  BoxCollider& box = Box("Box", {0, 0, 0}, {4, 1, 4}, true);
  Rigidbody& ball = Ball("Ball", {0, 3, 0});
  StepSeconds(1.5);
  ASSERT_LT(ball.transform().position().y, -1.0f);

  // The same collider changes its kind while the ball is far below; the ball is then put back for
  // a second try.
  box.isTrigger = false;
  ball.transform().setPosition({0, 3, 0});
  ball.setVelocity({0, 0, 0});
  // Added only now, so its counters hold nothing from the fall through the trigger.
  auto& log = ball.gameObject().AddComponent<Recorder>();
  StepSeconds(2.0);
  EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);
  EXPECT_EQ(log.collisions, 1);
  EXPECT_EQ(log.triggers, 0);
}

TEST_F(PhysicsTest, CollisionEnterOncePerNewContactWithWhatMet) {
  BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
  auto& groundLog = ground.gameObject().AddComponent<Recorder>();
  Rigidbody& ball = Ball("Ball", {0, 3, 0});
  auto& ballLog = ball.gameObject().AddComponent<Recorder>();

  StepSeconds(3.0);  // lands and rests: one contact however long it lasts
  EXPECT_EQ(ballLog.collisions, 1);
  EXPECT_EQ(groundLog.collisions, 1);
  EXPECT_EQ(ballLog.last.collider, &ground);
  // The ground has no Rigidbody, so the ball is told of none; the collider is what names the
  // ground.
  EXPECT_EQ(ballLog.last.rigidbody, nullptr);
  EXPECT_EQ(groundLog.last.rigidbody, &ball);
  // The top of the ground, where the two meet.
  EXPECT_NEAR(ballLog.last.point.y, 0.5f, 0.1f);
  EXPECT_GT(ballLog.last.normal.y, 0.9f);             // from the ground towards the ball
  EXPECT_LT(groundLog.last.normal.y, -0.9f);          // and the other way round
  // Each side sees the other's motion relative to itself, so the two reports have opposite signs,
  // just like the normals.
  EXPECT_LT(ballLog.last.relativeVelocity.y, -5.0f);  // falling 2 m: about 6 m/s at impact
  EXPECT_GT(groundLog.last.relativeVelocity.y, 5.0f);

  // Lifting the ball ends the contact, so the second landing counts as a new one.
  ball.transform().setPosition({0, 2, 0});
  ball.setVelocity({0, 0, 0});
  StepSeconds(2.0);
  EXPECT_EQ(ballLog.collisions, 2);
  EXPECT_EQ(groundLog.collisions, 2);
}

TEST_F(PhysicsTest, LayerMatrixFromTheConfigKeepsIgnoredLayersApart) {
  // The pair to ignore comes from the configuration; the cases below show that it also holds for
  // bodies in the world.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"),
                                               LayerMask::NameToLayer("Ball")));
  struct Case {
    const char* groundLayer;
    bool holds;
  };
  for (const Case& c : {Case{"Player", false}, Case{"Ground", true}}) {
    SCOPED_TRACE(c.groundLayer);
    Restart(DefaultOptions());
    BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
    ground.gameObject().setLayer(LayerMask::NameToLayer(c.groundLayer));
    Rigidbody& ball = Ball("Ball", {0, 3, 0});
    ball.gameObject().setLayer(LayerMask::NameToLayer("Ball"));
    auto& log = ball.gameObject().AddComponent<Recorder>();
    StepSeconds(2.0);
    // A held ball rests at 1, and one that falls through is far below after two seconds, so 0.5
    // tells them apart.
    EXPECT_EQ(ball.transform().position().y > 0.5f, c.holds);
    EXPECT_EQ(log.collisions, c.holds ? 1 : 0);
  }
}

TEST_F(PhysicsTest, LayerSettingsSkipBadEntriesAndKeepTheGoodOnes) {
  // An array is not the expected document: the call says so and leaves the current layers as they
  // were.
  EXPECT_FALSE(Physics::ApplyLayerSettings(Json::array()));
  EXPECT_EQ(LayerMask::NameToLayer("Ball"), 9);  // the file's layers survive a bad document

  // A layer's number is its place in the list, so the bad entry 7 still takes up place 1 and
  // leaves it nameless: Wall is 2 and Ghost is 3. Of the ignore entries only the first is a pair
  // of known names; the others are passed over without failing the call.
  ASSERT_TRUE(Physics::ApplyLayerSettings(Json::parse(R"({
    "layers": ["Default", 7, "Wall", "Ghost"],
    "ignore": [["Ghost", "Wall"], ["Ghost"], ["Nope", "Wall"], "x"]})")));
  EXPECT_EQ(LayerMask::NameToLayer("Wall"), 2);
  // A document that is accepted replaces the whole table, so names from the old one are gone.
  EXPECT_EQ(LayerMask::NameToLayer("Ball"), -1);
  EXPECT_EQ(LayerMask::LayerToName(1), "");
  // The pair was given once, as Ghost and Wall, and must hold in either order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 2));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(2, 0));
  // An unknown name adds no bit: 4 for Wall and 8 for Ghost.
  EXPECT_EQ(LayerMask::GetMask("Wall", "Ghost", "Nope"), (1 << 2) | (1 << 3));
}

TEST_F(PhysicsTest, OverlapSphereAndRaycastHonourMasksTriggersAndActivity) {
  auto layer = [](Collider& c, const char* name) {
    c.gameObject().setLayer(LayerMask::NameToLayer(name));
  };
  BoxCollider& ground = Box("Ground", {0, 0, 0}, {4, 1, 4});
  layer(ground, "Ground");
  BoxCollider& basket = Box("Basket", {1, 1, 0}, {0.5f, 0.5f, 0.5f});
  layer(basket, "Basket");
  BoxCollider& hoop = Box("Hoop", {-1, 1, 0}, {0.5f, 0.2f, 0.5f}, true);
  layer(hoop, "Trigger");
  BoxCollider& far = Box("Far", {30, 0, 0}, {1, 1, 1}, true);
  BoxCollider& shade = Box("Shade", {0, 3, 0}, {1, 0.1f, 1});
  layer(shade, "Ignore Raycast");

  // Sorted, so that the comparison does not depend on the order in which the world finds them.
  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found)
      out.push_back(c->gameObject().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  // The sphere spans 0 to 2 in height. The ground's top at 0.5 and the two small boxes, whose near
  // sides are 0.75 m away, lie inside; the shade at 3 does not. The hoop shows that overlaps
  // include triggers.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 1.0f)), (Names{"Basket", "Ground", "Hoop"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 1.0f, LayerMask::GetMask("Ground"))),
            Names{"Ground"});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 1.0f, LayerMask::GetMask("Basket", "Trigger"))),
            (Names{"Basket", "Hoop"}));

  // Hoop and Far, whatever their layers; switching an object off takes its box out of the list
  // without a step.
  std::vector<BoxCollider*> triggers = Physics::ActiveTriggerBoxes();
  EXPECT_EQ(triggers.size(), 2u);
  far.gameObject().SetActive(false);
  triggers = Physics::ActiveTriggerBoxes();
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(triggers[0], &hoop);

  // Down through the ignored shade and the trigger's column: the ground's top.
  RaycastHit hit;
  // Without a mask the ray passes over the Ignore Raycast layer, and it never stops at a trigger.
  // From 5 down to the ground's top at 0.5 is the 4.5 expected.
  ASSERT_TRUE(Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider, &ground);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  // At x = -1 the ray runs through the hoop, which reaches from -1.25 to -0.75, and still reports
  // the ground.
  ASSERT_TRUE(Physics::Raycast(Ray{{-1, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider, &ground);
  // Naming all layers includes the ignored one, so the shade now stops the ray.
  ASSERT_TRUE(Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, 10.0f, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, &shade);
  // The ground is 4.5 m away and the limit is 4.
  EXPECT_FALSE(
      Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, 4.0f, LayerMask::GetMask("Ground"), hit));
}

TEST_F(PhysicsTest, DestroyingTheOtherObjectInsideACallbackIsSafe) {
  for (const bool immediate : {false, true}) {
    SCOPED_TRACE(immediate);
    Restart(DefaultOptions());
    int destroyerCalls = 0;
    BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 2, 0});
    std::vector<Recorder*> logs;
    // Whichever side hears first destroys the other; nothing after that may see it.
    for (GameObject* o : {&ground.gameObject(), &ball.gameObject()}) {
      auto& d = o->AddComponent<Destroyer>();
      d.immediate = immediate;
      d.calls = &destroyerCalls;
      // The Recorder comes after the Destroyer on the same object, so it also shows whether later
      // components still hear of a contact whose other side has just been removed.
      logs.push_back(&o->AddComponent<Recorder>());
    }
    // These references compare equal to null once their object is gone, which the plain references
    // above cannot show; after the step those must not be used until it is known who survived.
    Ref<GameObject> groundRef(ground.gameObject());
    Ref<GameObject> ballRef(ball.gameObject());
    StepSeconds(1.5);
    // One call in all: the destroyed side must not get its own half of the same contact.
    EXPECT_EQ(destroyerCalls, 1);
    EXPECT_NE(groundRef == nullptr, ballRef == nullptr);  // exactly one went
    Recorder* survivor = groundRef ? logs[0] : logs[1];
    EXPECT_EQ(survivor->collisions, 0);
    EXPECT_TRUE(Physics::OverlapSphere({0, 1, 0}, 3.0f).size() == 1u);
  }
}

TEST_F(PhysicsTest, DeactivatingOrDestroyingLeavesTheWorldAtOnce) {
  BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
  Rigidbody& ball = Ball("Ball", {0, 3, 0});
  StepSeconds(2.0);
  ASSERT_NEAR(ball.transform().position().y, 1.0f, 0.05f);

  // The rays and the sphere are placed at x = 3, away from the ball, so they can only meet the
  // ground. They are asked before any step, since the collider must be gone at once.
  ground.gameObject().SetActive(false);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray{{3, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_TRUE(Physics::OverlapSphere({3, 0, 0}, 0.5f).empty());
  // A body at rest may be asleep, so losing its support has to wake it.
  Step(10);
  EXPECT_LT(ball.transform().position().y, 0.9f);  // the resting ball falls: nothing holds it

  ground.gameObject().SetActive(true);
  EXPECT_TRUE(Physics::Raycast(Ray{{3, 5, 0}, {0, -1, 0}}, hit));
  Destroy(&ground.gameObject());  // the object goes at the end of the frame, its body now
  EXPECT_FALSE(Physics::Raycast(Ray{{3, 5, 0}, {0, -1, 0}}, hit));
}

// At 3 m/s an even frame moves 0.05 m. Without interpolation a frame shows either a whole step of
// 0.06 m or nothing, and never 0.05.
TEST_F(PhysicsTest, InterpolationShowsInBetweenPosesOnFramesBetweenSteps) {
  // Frames of 1/60 s over steps of 1/50 s: only in-between poses move the body every frame.
  for (const auto mode : {RigidbodyInterpolation::Interpolate, RigidbodyInterpolation::None}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Restart(DefaultOptions());
    Rigidbody& ball = Ball("Ball", {0, 0, 0});
    ball.useGravity = false;
    ball.interpolation = mode;
    ball.setVelocity({0, 0, 3});
    // A few frames first, so that there are two simulated poses to blend between.
    Step(6);
    int evenFrames = 0;
    int stalls = 0;
    for (int i = 0; i < 30; ++i) {
      const float before = ball.transform().position().z;
      Step();
      const float moved = ball.transform().position().z - before;
      if (std::abs(moved - 3.0f / 60.0f) < 1e-3f)
        ++evenFrames;
      if (moved == 0.0f)
        ++stalls;
      // The pose shown may lag behind the simulated one but must not run ahead of it.
      EXPECT_LE(ball.transform().position().z, ball.position().z + 1e-5f);
    }
    if (mode == RigidbodyInterpolation::Interpolate) {
      EXPECT_EQ(evenFrames, 30);
    } else {
      EXPECT_EQ(evenFrames, 0);
      // Thirty frames last half a second and hold only about 25 steps, so some frames pass without
      // one.
      EXPECT_GT(stalls, 0);
    }
  }
}

/// Raises its kinematic body by 2 cm a step up to a height, as a lift would.
class Lift : public Component {
 public:
  float height = 0.0f;

 protected:
  void FixedUpdate() override {
    auto* rb = gameObject().GetComponent<Rigidbody>();
    const glm::vec3 p = rb->position();
    // The last rise is cut to what is left, so the body stops exactly at the height. At the
    // default of 0 a body at the origin is never asked to move.
    if (p.y < height)
      rb->MovePosition(p + glm::vec3(0, std::min(0.02f, height - p.y), 0));
  }
};

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityFollowsMovePositionAndCarriesABall) {
  BoxCollider& platform = Box("Lift", {0, 0, 0}, {4, 1, 4});
  Rigidbody& body = platform.gameObject().AddComponent<Rigidbody>();
  body.isKinematic = true;
  Lift& lift = platform.gameObject().AddComponent<Lift>();
  Rigidbody& ball = Ball("Ball", {0, 3, 0});
  StepSeconds(2.0);
  // Compared exactly: a kinematic body that nobody moves must not give way to gravity or to the
  // ball's weight.
  EXPECT_EQ(platform.transform().position(), glm::vec3(0, 0, 0));
  EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);

  lift.height = 1.0f;
  // One metre at 2 cm a step takes 50 steps, or one second; the other second lets the ball settle.
  StepSeconds(2.0);
  EXPECT_NEAR(platform.transform().position().y, 1.0f, 1e-4f);
  EXPECT_NEAR(ball.transform().position().y, 2.0f, 0.05f);  // carried up, not left inside
}

TEST_F(PhysicsTest, AFiveBoxPrefabMadeDestroyedAndMadeAgainIsInTheWorldEachTime) {
  // Five colliders: the sync looks ahead four places, at colliders that have no body yet.
  const auto prefab = Resources::Load<Prefab>("TestPrefabs/FiveBoxes");
  ASSERT_NE(prefab, nullptr);
  // Sends a ray down at each whole x from -2 to 2 and expects Box1 to Box5 in that order, x = -2
  // giving "Box1". Checking the name keeps a box in the wrong place from counting.
  auto boxesHit = [] {
    int hits = 0;
    RaycastHit hit;
    for (int x = -2; x <= 2; ++x) {
      if (Physics::Raycast(Ray{{static_cast<float>(x), 5, 0}, {0, -1, 0}}, hit) &&
          hit.collider->gameObject().name() == "Box" + std::to_string(x + 3))
        ++hits;
    }
    return hits;
  };
  // The second round shows that nothing left from the destroyed boxes keeps the new ones out of
  // the world or stands in for them.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    GameObject* boxes = Instantiate(prefab);
    ASSERT_NE(boxes, nullptr);
    Step(3);
    EXPECT_EQ(boxesHit(), 5);
    Destroy(boxes);
    Step(3);
    EXPECT_EQ(boxesHit(), 0);
  }
}

/// Counts the fixed steps of its object.
class StepCounter : public Component {
 public:
  int steps = 0;

 protected:
  void FixedUpdate() override { ++steps; }
};

TEST_F(PhysicsTest, EachSettingOfTheEngineOptionsReachesTheWorld) {
  // Every case is played with the defaults and with one setting changed; only the changed one
  // may show its effect.
  struct Case {
    const char* name;
    std::function<void(PhysicsSettings&)> change;
    // Builds its own scene, plays it and tells whether the changed setting's effect is seen. Its
    // limit has to lie between the results of the default and the changed value.
    std::function<bool()> shows;
  };
  // True when the ball was stopped. At this speed the default settings stop it in continuous mode
  // only, so one case looks for a stop in discrete mode and the other for a miss in continuous
  // mode.
  auto fastBallThroughThinBoard = [this](CollisionDetectionMode mode) {
    Box("Board", {0, 0, 0}, {4, 0.05f, 4});
    Rigidbody& ball = Ball("Ball", {0, 2, 0}, 0.12f);
    ball.collisionDetectionMode = mode;
    ball.setVelocity({0, -80, 0});  // 1.6 m per 0.02 s step
    StepSeconds(1.0);
    return ball.transform().position().y > 0.0f;
  };
  const Case cases[] = {
      {"gravity",
       [](PhysicsSettings& s) {
         s.gravity = {0, -4, 0};
       },
       [this] {
         Rigidbody& ball = Ball("Ball", {0, 10, 0});
         StepSeconds(1.0);
         // With a gravity of 4 the ball falls about 2 m in a second; the default takes it nearly
         // 5.
         return Physics::gravity().y == -4.0f && 10.0f - ball.transform().position().y < 3.0f;
       }},
      {"fixed step", [](PhysicsSettings& s) { s.fixedStep = 0.01f; },
       [this] {
         auto& counter = GameObject::Create("Counter").AddComponent<StepCounter>();
         StepSeconds(1.0);
         // Halving the step doubles the count from about 50 to about 100, and 75 lies between.
         return Time::fixedDeltaTime() == 0.01f && counter.steps > 75;
       }},
      {"friction", [](PhysicsSettings& s) { s.friction = 0.0f; },
       [this] {
         BoxCollider& slope = Box("Slope", {0, 0, 0}, {20, 1, 20});
         slope.transform().setEulerAngles({0, 0, 15});  // less steep than the default holds
         BoxCollider& crate = Box("Crate", {0, 1.1f, 0}, {1, 1, 1});
         crate.transform().setEulerAngles({0, 0, 15});
         crate.gameObject().AddComponent<Rigidbody>();
         // The crate starts slightly above the slope. Its position is taken after it has landed,
         // so that the drop is not mistaken for sliding.
         StepSeconds(0.5);
         const glm::vec3 settled = crate.transform().position();
         StepSeconds(1.5);
         return glm::length(crate.transform().position() - settled) > 0.5f;
       }},
      {"restitution", [](PhysicsSettings& s) { s.restitution = 0.8f; },
       [this] {
         Box("Ground", {0, 0, 0}, {10, 1, 10});
         Rigidbody& ball = Ball("Ball", {0, 2, 0});
         // The ball starts at 2 m, so the highest point may be measured only after the landing, or
         // the start itself would pass for a bounce.
         StepSeconds(0.7);  // has landed
         float highest = 0.0f;
         for (int i = 0; i < 30; ++i) {
           Step();
           highest = std::max(highest, ball.transform().position().y);
         }
         return highest > 1.3f;  // it rests at 1
       }},
      // 8 cm a Bullet step: less than the depth over which the ball and the board overlap.
      {"sub-steps", [](PhysicsSettings& s) { s.subSteps = 20; },
       [&] { return fastBallThroughThinBoard(CollisionDetectionMode::Discrete); }},
      {"continuous detection", [](PhysicsSettings& s) { s.ccdMotionFactor = 1000.0f; },
       [&] { return !fastBallThroughThinBoard(CollisionDetectionMode::Continuous); }},
      {"touch distance", [](PhysicsSettings& s) { s.touchDistance = -1.0f; },
       [this] {
         Box("Ground", {0, 0, 0}, {10, 1, 10});
         Rigidbody& ball = Ball("Ball", {0, 2, 0});
         auto& log = ball.gameObject().AddComponent<Recorder>();
         StepSeconds(2.0);
         // Both halves matter: the setting must silence the report of the contact while the ground
         // still holds the ball.
         return std::abs(ball.transform().position().y - 1.0f) < 0.05f && log.collisions == 0;
       }},
  };
  for (const Case& c : cases) {
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (changed ? " changed" : " by default"));
      // A fresh copy each time, so a change made for one case does not carry over to the next. The
      // change goes in before Restart, which builds the world from these options.
      EngineOptions options = DefaultOptions();
      if (changed)
        c.change(options.physics);
      Restart(options);
      EXPECT_EQ(c.shows(), changed);
    }
  }
}

TEST_F(PhysicsTest, PrefabFieldsReachTheComponents) {
  // Create finds components by name, so the physics ones have to be registered first.
  RegisterPhysicsComponents();
  auto made = ComponentRegistry::Create(
      "Rigidbody",
      Json::parse(R"({"mass": 2.5, "isKinematic": true, "constraints": 126, "interpolation": 1})"),
      nullptr, "test");
  auto* rb = dynamic_cast<Rigidbody*>(made.get());
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 2.5f);
  EXPECT_TRUE(rb->isKinematic);
  // 126 is 2 + 4 + 8 + 16 + 32 + 64: six flags set together, which must read as FreezeAll.
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeAll);
  EXPECT_EQ(rb->interpolation, RigidbodyInterpolation::Interpolate);

  auto box = ComponentRegistry::Create(
      "BoxCollider", Json::parse(R"({"center": {"x": 0, "y": 1, "z": 0}, "isTrigger": true,
                        "size": {"x": 2, "y": 3, "z": 4}})"),
      nullptr, "test");
  auto* b = dynamic_cast<BoxCollider*>(box.get());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->isTrigger);
  EXPECT_EQ(b->size, glm::vec3(2, 3, 4));
  EXPECT_EQ(b->center, glm::vec3(0, 1, 0));
  // No field is required: an empty object still gives a collider, with its defaults.
  EXPECT_NE(ComponentRegistry::Create("SphereCollider", Json::object(), nullptr, "test"), nullptr);
}

}  // namespace

TEST_F(PhysicsTest, ARigidbodySwitchedOffHoldsItsObjectStillAndOnAgainLetsItFall) {
  Rigidbody& ball = Ball("Ball", {0, 10, 0});
  StepSeconds(0.5);
  // About 1.2 m down after half a second, so the ball is moving when it is switched off and its
  // speed has to be held as well.
  const float fell = ball.transform().position().y;
  ASSERT_LT(fell, 9.0f);

  // Nothing else changes: neither the pose nor anything in the scene.
  ball.setEnabled(false);
  StepSeconds(0.5);
  EXPECT_NEAR(ball.transform().position().y, fell, 1e-4f);

  ball.setEnabled(true);
  StepSeconds(0.5);
  EXPECT_LT(ball.transform().position().y, fell - 0.5f);
}

TEST_F(PhysicsTest, BodyFieldsChangedInFlightAreAppliedOnceAndStay) {
  Rigidbody& ball = Ball("Ball", {0, 10, 0});
  StepSeconds(0.2);
  ball.useGravity = false;
  // The ball already has speed from its fall and would drift on without gravity, so it is stopped
  // to make it float.
  ball.setVelocity({0, 0, 0});
  StepSeconds(0.5);
  const glm::vec3 floating = ball.transform().position();
  // The world's gravity changing must not hand gravity back to a body that has none.
  Physics::setGravity({0.0f, -20.0f, 0.0f});
  // The world now pulls harder, and the ball without gravity must not move at all.
  StepSeconds(0.5);
  EXPECT_NEAR(ball.transform().position().y, floating.y, 1e-3f);

  ball.useGravity = true;
  ball.drag = 50.0f;  // heavy drag: it sinks slowly
  StepSeconds(0.5);
  const float sunk = floating.y - ball.transform().position().y;
  EXPECT_GT(sunk, 0.0f);
  // Free fall at 20 m/s² would cover 2.5 m in this time, so less than 0.5 shows the drag at work,
  // and more than 0 that gravity is back.
  EXPECT_LT(sunk, 0.5f);
  // The gravity is set through a static call, not on an object of this test, so the default is put
  // back for whatever runs next.
  Physics::setGravity(PhysicsSettings{}.gravity);
}

TEST_F(PhysicsTest, BallsOfOneSizeShareNothingThatChangingOneCouldChangeForTheOther) {
  Box("Floor", {0, 0, 0}, {20, 1, 4});
  Rigidbody& left = Ball("Left", {-3, 3, 0});
  Rigidbody& right = Ball("Right", {3, 3, 0});
  StepSeconds(2.0);
  ASSERT_NEAR(left.transform().position().y, 1.0f, 0.05f);
  ASSERT_NEAR(right.transform().position().y, 1.0f, 0.05f);

  // Both balls were made with the same radius, so they might be given one shape between them.
  // Growing the left one must raise it to 0.5 + 1 = 1.5 and leave the right one at 1.
  left.gameObject().GetComponent<SphereCollider>()->radius = 1.0f;
  StepSeconds(2.0);
  EXPECT_NEAR(left.transform().position().y, 1.5f, 0.05f);
  EXPECT_NEAR(right.transform().position().y, 1.0f, 0.05f);

  // A ball made later with the old size gets the old size.
  Rigidbody& late = Ball("Late", {0, 3, 0});
  StepSeconds(2.0);
  // A resting height of 1.5 here would mean that the changed size had been kept under the old one.
  EXPECT_NEAR(late.transform().position().y, 1.0f, 0.05f);
}
