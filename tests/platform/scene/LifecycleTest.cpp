/*
 * Drives a scene frame by frame and checks when components wake, start, update and die, and how
 * transforms combine up a hierarchy. Recorder components append their lifecycle calls to one
 * shared list, and the tests compare that list with the expected sequence after each Step. The
 * fixture empties the list as a test begins, and some tests empty it again to leave setup calls
 * out. Destruction takes effect at the end of a frame, so tests that look at destroyed objects do
 * so through Ref handles, which turn null, and not through the old references.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"

namespace {

using Platform::Component;
using Platform::GameObject;
using Platform::Ref;

// Shared by all Recorders of a test, so the order of entries also shows the order between
// components.
std::vector<std::string> g_calls;

/// Writes every lifecycle call as "name.Step" into g_calls.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r", int order = 0) : tag_(std::move(tag)), order_(order) {}
  // Lower values run earlier in a frame: -5 comes before 0, and 0 before 1000.
  int ExecutionOrder() const override { return order_; }
  // Public so that a test can count frames without searching g_calls.
  int updates = 0;

 protected:
  void Awake() override { g_calls.push_back(tag_ + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag_ + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag_ + ".Start"); }
  void Update() override {
    ++updates;
    g_calls.push_back(tag_ + ".Update");
  }
  void LateUpdate() override { g_calls.push_back(tag_ + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(tag_ + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag_ + ".OnDestroy"); }

 private:
  std::string tag_;
  int order_;
};

class LifecycleTest : public KelTest::SceneFixture {
 protected:
  // The test framework builds a new fixture object for each test, so entries left by the previous
  // test are dropped here.
  LifecycleTest() { g_calls.clear(); }
};

TEST_F(LifecycleTest, CallsRunInEngineOrderAcrossTheFirstFrames) {
  GameObject& o = GameObject::Create("o");
  o.AddComponent<Recorder>("a");
  // Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first Step
  // and runs once, ahead of that frame's Update.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Step(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                               "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderSortsStartAndUpdateWithCreationOrderForTies) {
  GameObject& o = GameObject::Create("o");
  o.AddComponent<Recorder>("late", 1000);
  o.AddComponent<Recorder>("first", -5);
  o.AddComponent<Recorder>("tieA", 0);
  o.AddComponent<Recorder>("tieB", 0);
  // Drops the Awake and OnEnable entries, which were made in the order of adding and not in
  // execution order.
  g_calls.clear();
  Step();
  std::vector<std::string> starts, updates;
  for (const auto& c : g_calls) {
    if (c.ends_with(".Start"))
      starts.push_back(c);
    if (c.ends_with(".Update"))
      updates.push_back(c);
  }
  // "late" was added first but has order 1000, so it comes last. The two with order 0 keep the
  // order in which they were added.
  const std::vector<std::string> order{"first", "tieA", "tieB", "late"};
  ASSERT_EQ(starts.size(), 4u);
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(starts[i], order[i] + ".Start");
    EXPECT_EQ(updates[i], order[i] + ".Update");
  }
}

TEST_F(LifecycleTest, InactiveObjectsWaitToWakeAndDisabledComponentsNeverStart) {
  GameObject& parent = GameObject::Create("parent");
  parent.SetActive(false);
  GameObject& child = GameObject::Create("child", &parent.transform());
  auto& r = child.AddComponent<Recorder>("c");
  EXPECT_TRUE(g_calls.empty()) << "nothing wakes under an inactive parent";
  EXPECT_FALSE(child.activeInHierarchy());

  // Disabled before its object ever becomes active, which separates the two conditions: Awake
  // needs only an active object, while OnEnable, Start and Update also need an enabled component.
  r.setEnabled(false);
  parent.SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake"}));
  Step();
  EXPECT_EQ(r.updates, 0);
  // Enabling calls OnEnable, and the Start that was held back comes in the next frame, before the
  // first Update.
  r.setEnabled(true);
  Step();
  EXPECT_EQ(r.updates, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update",
                                               "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndClearsHandles) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child", &parent.transform());
  child.AddComponent<Recorder>("c");
  // Handles are taken while the objects live. After the destroying frame the plain references
  // dangle, and only a Ref can still be asked.
  Ref<GameObject> parentRef(parent);
  Ref<GameObject> childRef(child);
  Ref<Recorder> recorderRef(child.GetComponent<Recorder>());
  Step();
  g_calls.clear();

  // Only marks the parent. The child and its Recorder go with it at the end of the next Step, so
  // both objects are still counted here.
  Platform::Destroy(&parent);
  EXPECT_TRUE(parentRef != nullptr) << "still there until the frame ends";
  EXPECT_EQ(world().objectCount(), 2u);
  Step();
  EXPECT_TRUE(parentRef == nullptr);
  EXPECT_TRUE(childRef == nullptr);
  EXPECT_TRUE(recorderRef == nullptr);
  EXPECT_EQ(world().objectCount(), 0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}))
      << "a component being destroyed gets no more updates";
}

TEST_F(LifecycleTest, DelayedDestructionWaitsForGameTime) {
  GameObject& o = GameObject::Create("o");
  Ref<GameObject> ref(o);
  // Due after 0.5 seconds of game time: still there after 0.4, gone after 0.4 + 0.2 = 0.6.
  Platform::Destroy(&o, 0.5f);
  StepSeconds(0.4);
  EXPECT_TRUE(ref != nullptr);
  StepSeconds(0.2);
  EXPECT_TRUE(ref == nullptr);
}

TEST_F(LifecycleTest, TrustedPosesStillSeeMovesMadeThroughTransformMembers) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child", &parent.transform());
  child.transform().localPosition = {0, 0, 1};
  {
    // Holds until the closing brace. Inside this scope a move has to go through a Transform member
    // such as setPosition or Translate to be sure of being seen; direct writes to the fields count
    // again only after it ends.
    const Platform::Transform::TrustedPoses trusted;
    EXPECT_NEAR(child.transform().position().z, 1.0f, 1e-5f);
    // The child's pose has already been read once, so this shows that a move of the parent reaches
    // a pose that was read before.
    parent.transform().setPosition({0, 4, 0});
    EXPECT_NEAR(child.transform().position().y, 4.0f, 1e-5f);
    parent.transform().Translate({2, 0, 0});
    EXPECT_NEAR(child.transform().position().x, 2.0f, 1e-5f);
  }
  // Out of the scope, fields written directly count again.
  parent.transform().localPosition = {0, 0, 0};
  EXPECT_NEAR(child.transform().position().y, 0.0f, 1e-5f);
}

TEST_F(LifecycleTest, ADelayOfWholeSecondsEndsOnTheFrameThatReachesIt) {
  // Asked at a quarter second, five seconds: gone at the end of frame 315 (t = 5.25), not later.
  Step(16);  // t = 0.25
  // The first frame runs at time 0, so 16 frames make 15 steps of 1/60 second, which is 0.25. The
  // frame counts below rest on this start.
  ASSERT_NEAR(Platform::Time::state().time, 0.25, 1e-9);
  GameObject& o = GameObject::Create("o");
  Ref<GameObject> ref(o);
  // Due at 0.25 + 5 = 5.25. A time reached in steps of 1/60 can carry a rounding error, and that
  // must not cost one more frame.
  Platform::Destroy(&o, 5.0f);
  Step(299);  // t = 5.2333
  EXPECT_TRUE(ref != nullptr);
  Step(1);  // t = 5.25
  EXPECT_TRUE(ref == nullptr);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsItsObject) {
  GameObject& o = GameObject::Create("o");
  auto& r = o.AddComponent<Recorder>("c");
  Ref<Recorder> ref(r);
  Platform::Destroy(&r);
  Step();
  EXPECT_TRUE(ref == nullptr);
  // The component is gone from the object's list as well as from the handle, and r must not be
  // used after the Step.
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(world().objectCount(), 1u);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveASceneChange) {
  GameObject& kept = GameObject::Create("kept");
  GameObject& keptChild = GameObject::Create("keptChild", &kept.transform());
  GameObject& scene = GameObject::Create("scene");
  Platform::DontDestroyOnLoad(keptChild);  // marks the whole root
  Ref<GameObject> keptRef(kept), sceneRef(scene);
  // No Step follows: unlike Destroy, unloading has removed the objects by the time it returns.
  world().UnloadScene();
  EXPECT_TRUE(keptRef != nullptr);
  EXPECT_TRUE(sceneRef == nullptr);
  // Found by name, which shows that the marked child survived together with its root.
  EXPECT_NE(GameObject::Find("keptChild"), nullptr);
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartOnTheNextFrame) {
  class Spawner : public Component {
   protected:
    void Update() override {
      // Without the flag each frame would add another Recorder, and its calls would mix with those
      // checked below.
      if (!spawned)
        gameObject().AddComponent<Recorder>("spawned");
      spawned = true;
    }
    bool spawned = false;
  };
  GameObject& o = GameObject::Create("o");
  o.AddComponent<Spawner>();
  Step();
  // The new component wakes inside the running Update but gets neither Start nor Update in that
  // frame. Entries 2 and 3 are therefore the first two calls of the next frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
  Step();
  EXPECT_EQ(g_calls[2], "spawned.Start");
  EXPECT_EQ(g_calls[3], "spawned.Update");
}

TEST_F(LifecycleTest, TransformHierarchyComposesAndKeepsWorldPoseOnReparent) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b", &a.transform());
  a.transform().localPosition = {1, 2, 3};
  a.transform().localScale = glm::vec3(2.0f);
  b.transform().localPosition = {1, 0, 0};
  // The parent's scale applies to the child's offset: 1 + 2 * 1 = 3.
  EXPECT_NEAR(b.transform().position().x, 3.0f, 1e-5f);
  // With true the world pose is kept, so the local values are rewritten: without a parent, local x
  // becomes the world's 3 and local scale the inherited 2.
  b.transform().SetParent(nullptr, true);
  EXPECT_NEAR(b.transform().localPosition.x, 3.0f, 1e-5f);
  EXPECT_NEAR(b.transform().localScale.x, 2.0f, 1e-5f);
  GameObject& c = GameObject::Create("c", &b.transform());
  EXPECT_EQ(b.transform().Find("c"), &c.transform());
  EXPECT_EQ(b.transform().Find("missing"), nullptr);
}

TEST_F(LifecycleTest, AWorldPoseReadOnceFollowsEveryLaterChangeUpTheHierarchy) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b", &a.transform());
  GameObject& c = GameObject::Create("c", &b.transform());
  Platform::Transform& t = c.transform();
  t.localPosition = {0, 0, 1};
  EXPECT_NEAR(t.position().z, 1.0f, 1e-5f);  // read, so the poses up the chain are kept

  // Fields written directly at every level, each read back through the child.
  a.transform().localPosition = {10, 0, 0};
  EXPECT_NEAR(t.position().x, 10.0f, 1e-5f);
  b.transform().localScale = glm::vec3(3.0f);
  // The child's local z of 1 is scaled by its parent: 1 * 3 = 3.
  EXPECT_NEAR(t.position().z, 3.0f, 1e-5f);
  EXPECT_NEAR(t.lossyScale().y, 3.0f, 1e-5f);
  a.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // The offset of 3 along z now points along x and adds to the root's 10, giving 13. With local z
  // at 2 below it is 10 + 2 * 3 = 16.
  EXPECT_NEAR(t.position().x, 13.0f, 1e-4f);  // +z turned to +x
  EXPECT_NEAR(t.forward().x, 1.0f, 1e-5f);
  t.localPosition = {0, 0, 2};
  EXPECT_NEAR(t.position().x, 16.0f, 1e-4f);

  // Another parent, and none: the old chain no longer counts.
  GameObject& d = GameObject::Create("d");
  d.transform().localPosition = {0, 5, 0};
  // With false the local values stay and the world pose changes: local (0, 0, 2) under a parent at
  // y = 5 gives y = 5 and x = 0.
  t.SetParent(&d.transform(), false);
  EXPECT_NEAR(t.position().y, 5.0f, 1e-5f);
  EXPECT_NEAR(t.position().x, 0.0f, 1e-5f);
  t.SetParent(nullptr, false);
  EXPECT_NEAR(t.position().y, 0.0f, 1e-5f);
  // glm matrices are stored by column, and column 3 holds the translation.
  EXPECT_NEAR(t.localToWorldMatrix()[3].z, 2.0f, 1e-5f);
}

}  // namespace

namespace {

// Sits between the Recorders on the same object, so a walk over one type has to step over another.
class Other : public Component {};

}  // namespace

TEST_F(LifecycleTest, EachComponentWalksTheSameLiveComponentsAsGetComponents) {
  GameObject& o = GameObject::Create("o");
  Recorder& a = o.AddComponent<Recorder>("a");
  o.AddComponent<Other>();
  Recorder& dying = o.AddComponent<Recorder>("dying");
  Recorder& c = o.AddComponent<Recorder>("c");
  Platform::Destroy(&dying);  // gone at the end of the frame, and no longer counted now
  std::vector<Recorder*> walked;
  for (Recorder* r : o.EachComponent<Recorder>())
    walked.push_back(r);
  // Expects the order of adding, without the Other and without the component already marked for
  // destruction.
  EXPECT_EQ(walked, (std::vector<Recorder*>{&a, &c}));
  EXPECT_EQ(walked, o.GetComponents<Recorder>());
  int others = 0;
  for (Other* other : o.EachComponent<Other>())
    others += other != nullptr ? 1 : 0;
  EXPECT_EQ(others, 1);
  GameObject& empty = GameObject::Create("empty");
  // Compared with != because that is the test a range-based for loop makes before its first pass.
  EXPECT_FALSE(empty.EachComponent<Recorder>().begin() != empty.EachComponent<Recorder>().end());
}
