/*
 * Checks the transform helpers and the parts of SceneObjectEx that work on the hierarchy: removing
 * and switching children, searching for components up and down, world scale, facing a direction,
 * and cloning a tree. Removal happens in two stages, which the tests look at separately: an object
 * leaves its parent at once but exists until the frame ends, so a step comes between the two
 * checks. The clone tests share one small tree, built by their own fixture, whose local and world
 * positions differ.
 */
#include "framework/core/TransformEx.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "framework/core/SceneObjectEx.h"
#include "platform/scene/GameObject.h"

namespace {

using Corvix::SceneObjectEx;
using Corvix::TransformEx;
using Platform::GameObject;
using Platform::Ref;
using Platform::Transform;

// Carries nothing; the searches below are judged by which instance they return.
class Marker : public Platform::Component {};

class TransformExTest : public KelTest::SceneFixture {
 protected:
  /// A root with children "0" … "n-1".
  Transform& Parent(int children) {
    Transform& root = GameObject::Create("root").transform();
    for (int i = 0; i < children; ++i)
      GameObject::Create(std::to_string(i), &root);
    return root;
  }
  // Names in sibling order, so a comparison covers both which children are left and how they are
  // arranged.
  static std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (const Transform* c : t.children())
      names.push_back(c->gameObject().name());
    return names;
  }
  static std::vector<bool> ChildActive(const Transform& t) {
    std::vector<bool> flags;
    for (const Transform* c : t.children())
      flags.push_back(c->gameObject().activeSelf());
    return flags;
  }
};

TEST_F(TransformExTest, RemoveChildrenTakesTheRangeOutAtOnce) {
  struct Case {
    int start, count;
    std::vector<std::string> left;
  };
  // A count of -1 means up to the last child, and a count that runs past the end is cut short: {3,
  // 10} takes only "3" and "4". A start of 5, one past the last child, removes nothing.
  const Case cases[] = {
      {1, 2, {"0", "3", "4"}},
      {0, 0, {"0", "1", "2", "3", "4"}},
      {3, -1, {"0", "1", "2"}},
      {3, 10, {"0", "1", "2"}},
      {0, -1, {}},
      {5, 2, {"0", "1", "2", "3", "4"}},
  };
  for (const auto& c : cases) {
    Transform& root = Parent(5);
    // These handles turn false once their object is destroyed, which lets the test count survivors
    // without touching freed objects.
    std::vector<Ref<GameObject>> all;
    for (Transform* child : root.children())
      all.emplace_back(&child->gameObject());
    TransformEx::RemoveChildren(root, c.start, c.count);
    // Read before the step: the children must be gone from the parent already, not only when the
    // frame ends.
    EXPECT_EQ(ChildNames(root), c.left) << "start " << c.start << " count " << c.count;
    Step();
    size_t alive = 0;
    for (const auto& o : all)
      alive += o ? 1 : 0;
    EXPECT_EQ(alive, c.left.size()) << "the removed ones are destroyed by the frame's end";
    SceneObjectEx::DestroyNow(&root.gameObject());
  }
}

TEST_F(TransformExTest, DestroyNowDetachesAndDeactivatesBeforeTheFrameEnds) {
  Transform& root = Parent(2);
  GameObject& first = root.GetChild(0)->gameObject();
  Ref<GameObject> handle(&first);
  SceneObjectEx::DestroyNow(&first);
  // The plain reference may be used only up to the step below; after that, only the handle can
  // still be asked.
  EXPECT_EQ(first.transform().parent(), nullptr);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_EQ(root.childCount(), 1);
  EXPECT_TRUE(handle) << "still there until the frame ends";
  Step();
  EXPECT_FALSE(handle);
  // Both overloads accept null and do nothing.
  SceneObjectEx::DestroyNow(nullptr);
  TransformEx::DestroyNow(nullptr);
}

TEST_F(TransformExTest, ActiveChildAndAllChildrenSwitches) {
  Transform& root = Parent(4);
  TransformEx::SetActiveChild(root, 2);
  EXPECT_EQ(ChildActive(root), (std::vector<bool>{false, false, true, false}));
  // An index past the last child matches none of them, so every child is switched off.
  TransformEx::SetActiveChild(root, 7);
  EXPECT_EQ(ChildActive(root), (std::vector<bool>{false, false, false, false}));
  TransformEx::SetChilderenActive(root, true);
  EXPECT_EQ(ChildActive(root), (std::vector<bool>{true, true, true, true}));
  TransformEx::SetChilderenActive(root, false);
  EXPECT_EQ(ChildActive(root), (std::vector<bool>{false, false, false, false}));
}

TEST_F(TransformExTest, ComponentSearchesUpAndDownWithAndWithoutInactives) {
  GameObject& top = GameObject::Create("top");
  Marker& topMarker = top.AddComponent<Marker>();
  GameObject& middle = GameObject::Create("middle", &top.transform());
  GameObject& leaf = GameObject::Create("leaf", &middle.transform());

  // The middle object has no Marker, so the search has to climb past it to the top.
  EXPECT_EQ(TransformEx::GetComponentInParent<Marker>(leaf.transform(), false), &topMarker);
  top.SetActive(false);
  // The only Marker now sits on an inactive object, so it counts only when inactives are asked
  // for.
  EXPECT_EQ(TransformEx::GetComponentInParent<Marker>(leaf.transform(), false), nullptr);
  EXPECT_EQ(TransformEx::GetComponentInParent<Marker>(leaf.transform(), true), &topMarker);
  top.SetActive(true);

  // Downwards: own first, then the subtree; an inactive holder only when asked.
  Marker& leafMarker = leaf.AddComponent<Marker>();
  leaf.SetActive(false);
  // The first flag lets the search go below the object, the second lets it accept inactive
  // holders. The middle object has no Marker of its own, so both are needed to reach the one on
  // the inactive leaf.
  EXPECT_EQ(SceneObjectEx::GetComponent<Marker>(middle, true, false), nullptr);
  EXPECT_EQ(SceneObjectEx::GetComponent<Marker>(middle, true, true), &leafMarker);
  EXPECT_EQ(SceneObjectEx::GetComponent<Marker>(middle, false, true), nullptr);
  // This overload starts from a component instead of an object and finds the Marker on that
  // component's own object first.
  EXPECT_EQ(SceneObjectEx::GetComponent<Marker>(topMarker, true, true), &topMarker);
  leaf.SetActive(true);

  // GetChild: the child's own, else below it.
  GameObject& second = GameObject::Create("second", &top.transform());
  Marker& secondMarker = second.AddComponent<Marker>();
  // Child 0 is the middle object, which has no Marker, so the result comes from the leaf below it.
  // Child 1 has its own. An index off either end gives null.
  EXPECT_EQ(TransformEx::GetChild<Marker>(top.transform(), 0), &leafMarker);
  EXPECT_EQ(TransformEx::GetChild<Marker>(top.transform(), 1), &secondMarker);
  EXPECT_EQ(TransformEx::GetChild<Marker>(top.transform(), 2), nullptr);
  EXPECT_EQ(TransformEx::GetChild<Marker>(top.transform(), -1), nullptr);
}

TEST_F(TransformExTest, WorldScaleIgnoresRotationAndLookDirectionFaces) {
  GameObject& outer = GameObject::Create("outer");
  outer.transform().localScale = {2.0f, 2.0f, 2.0f};
  outer.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  GameObject& inner = GameObject::Create("inner", &outer.transform());
  inner.transform().localScale = {1.0f, 3.0f, 0.5f};
  // The local scales are multiplied axis by axis: 2 * 1, 2 * 3 and 2 * 0.5. Measured along the
  // world axes, the quarter turn of the outer object would swap x and y.
  const glm::vec3 scale = TransformEx::GetWorldScale(inner.transform());
  EXPECT_FLOAT_EQ(scale.x, 2.0f);
  EXPECT_FLOAT_EQ(scale.y, 6.0f);
  EXPECT_FLOAT_EQ(scale.z, 1.0f);

  Transform& looker = GameObject::Create("looker").transform();
  // Standing away from the origin shows that the argument is a direction and not a point to look
  // at. The direction (3, 0, 4) has length 5, which gives a forward of (0.6, 0, 0.8).
  looker.localPosition = {5.0f, 1.0f, -2.0f};
  TransformEx::LookDirection(looker, {3.0f, 0.0f, 4.0f});
  const glm::vec3 forward = looker.forward();
  EXPECT_NEAR(forward.x, 0.6f, 1e-5f);
  EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
  EXPECT_NEAR(forward.z, 0.8f, 1e-5f);
  EXPECT_NEAR(looker.up().y, 1.0f, 1e-5f);
}

// Provides a ball at local (1, 2, 3) under a holder at (10, 0, 0), so its world position is (11,
// 2, 3) and a test can tell which of the two a clone took over.
class CloneTest : public TransformExTest {
 protected:
  CloneTest() {
    holder.transform().localPosition = {10.0f, 0.0f, 0.0f};
    source.setTag("Ball");
    source.setLayer(5);
    source.transform().localPosition = {1.0f, 2.0f, 3.0f};
    source.transform().localScale = {2.0f, 2.0f, 2.0f};
    GameObject& child = GameObject::Create("child", &source.transform());
    child.transform().localPosition = {0.0f, 1.0f, 0.0f};
    // An inactive child with an object below it shows that flags are copied per object and that
    // the copy goes deeper than one level.
    child.SetActive(false);
    GameObject::Create("grandchild", &child.transform());
  }
  // The holder must be declared before the source: members are initialised in this order, before
  // the constructor body, and the source is created under the holder.
  GameObject& holder = GameObject::Create("holder");
  GameObject& source = GameObject::Create("ball", &holder.transform());
};

TEST_F(CloneTest, CopiesTheTreeFlagsAndLocalValuesUnderTheSameParent) {
  source.SetActive(false);
  // The first flag keeps the parent, the second keeps the local values.
  GameObject& copy = SceneObjectEx::Clone(source, true, true);
  EXPECT_NE(&copy, &source);
  EXPECT_EQ(copy.name(), "ball");
  EXPECT_EQ(copy.tag(), "Ball");
  EXPECT_EQ(copy.layer(), 5);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(copy.transform().parent(), &holder.transform());
  EXPECT_EQ(copy.transform().localPosition, source.transform().localPosition);
  EXPECT_EQ(copy.transform().localScale, source.transform().localScale);
  ASSERT_EQ(copy.transform().childCount(), 1);
  const GameObject& child = copy.transform().GetChild(0)->gameObject();
  EXPECT_EQ(child.name(), "child");
  EXPECT_FALSE(child.activeSelf());
  EXPECT_EQ(child.transform().localPosition, glm::vec3(0.0f, 1.0f, 0.0f));
  ASSERT_EQ(child.transform().childCount(), 1);
  EXPECT_EQ(child.transform().GetChild(0)->gameObject().name(), "grandchild");
  EXPECT_EQ(source.transform().childCount(), 1) << "the source is left as it was";
}

TEST_F(CloneTest, WithoutParentTheCopyKeepsTheWorldPoseAtTheRoot) {
  GameObject& loose = SceneObjectEx::Clone(source, false, false);
  EXPECT_EQ(loose.transform().parent(), nullptr);
  EXPECT_EQ(loose.transform().position(), glm::vec3(11.0f, 2.0f, 3.0f));

  // Keeping world values under the old parent reads as the world pose in local terms.
  GameObject& kept = SceneObjectEx::Clone(source, true, false);
  EXPECT_EQ(kept.transform().parent(), &holder.transform());
  // The world position is written as the local one under a holder that is itself at x = 10, so the
  // copy does not stand where the source does.
  EXPECT_EQ(kept.transform().localPosition, glm::vec3(11.0f, 2.0f, 3.0f));

  GameObject& other = GameObject::Create("other");
  other.transform().localPosition = {0.0f, 100.0f, 0.0f};
  // With true the copy stays where the source is in the world; the new parent's height of 100 is
  // made up for in its local position.
  GameObject& attached = SceneObjectEx::Clone(source, &other.transform(), true);
  EXPECT_EQ(attached.transform().parent(), &other.transform());
  EXPECT_EQ(attached.transform().position(), glm::vec3(11.0f, 2.0f, 3.0f));
  // With false the source's world position becomes the local one, so the parent's offset is added:
  // 100 + 2 gives 102.
  GameObject& local = SceneObjectEx::Clone(source, &other.transform(), false);
  EXPECT_EQ(local.transform().position(), glm::vec3(11.0f, 102.0f, 3.0f));
}

}  // namespace
