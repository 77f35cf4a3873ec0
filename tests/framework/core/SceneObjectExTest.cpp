/*
 * Checks that cloning a scene object gives an independent copy, and that materials can be pointed
 * at the textures loaded now. The first test builds a small tree whose components refer to each
 * other and to an object outside it, clones it, and compares the copy field by field. It then
 * changes and destroys the copy to show that the source is untouched. The other tests cover
 * cloning through a component of a UI object and refreshing renderers across a tree.
 */
#include "framework/core/SceneObjectEx.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Image.h"

namespace {

using Corvix::SceneObjectEx;
using Platform::GameObject;
using Platform::Ref;

// An element type with its own serialised fields, so that a clone has to follow a reference held
// inside a list of structs.
struct Slot {
  std::string label;
  Ref<GameObject> holder;
  KEL_FIELDS(label, holder)
};

/// Serialised fields of every shape a clone must carry, and what it saw when it woke.
class Carrier : public Platform::Component {
 public:
  int count = 0;
  std::string title;
  std::vector<float> weights;
  Ref<GameObject> inside;   // an object of the cloned tree
  Ref<GameObject> outside;  // an object elsewhere
  Ref<Platform::Transform> insideTransform;
  Ref<Carrier> sibling;  // a component of the cloned tree
  // Holds references one level deeper than the members above; those into the tree must be
  // redirected here too.
  std::vector<Slot> slots;
  KEL_FIELDS(count, title, weights, inside, outside, insideTransform, sibling, slots)

  int countWhenAwake = -1;
  int runTime = 0;  // not serialised

 protected:
  // Records the value of count at the moment of waking. A copy that woke before its fields were
  // filled in would show 0 here, and one that never woke would keep -1.
  void Awake() override { countWhenAwake = count; }
};

// Deliberately left out of the registry, so that a clone has to warn about it and go on without
// it.
class Unlisted : public Platform::Component {};

class SceneObjectExTest : public KelTest::SceneFixture {
 protected:
  // Clone carries over registered components only, so Carrier must be registered before a test
  // clones one. The test framework builds a new fixture for each test, so this runs once per test.
  SceneObjectExTest() { Platform::ComponentRegistry::Register<Carrier>("Test.Carrier"); }
};

TEST_F(SceneObjectExTest, CloneCopiesComponentsIntoIndependentObjects) {
  GameObject& elsewhere = GameObject::Create("elsewhere");
  GameObject& root = GameObject::Create("root");
  GameObject& child = GameObject::Create("child", &root.transform());
  auto& carrier = root.AddComponent<Carrier>();
  auto& childCarrier = child.AddComponent<Carrier>();
  carrier.count = 7;
  carrier.title = "seven";
  carrier.weights = {0.5f, 2.0f};
  // The references are mixed on purpose: inside, insideTransform, sibling and the first slot point
  // into the tree being cloned, while outside and the second slot point at an object that is not
  // part of it.
  carrier.inside = &child;
  carrier.outside = &elsewhere;
  carrier.insideTransform = &child.transform();
  carrier.sibling = &childCarrier;
  carrier.slots = {{"a", &child}, {"b", &elsewhere}};
  // Set to something other than its initial 0, so that a copied value would be noticed.
  carrier.runTime = 99;
  childCarrier.setEnabled(false);
  root.AddComponent<Unlisted>();

  // The capture has to exist before the clone is made, or the warning about Unlisted would be
  // missed.
  KelTest::LogCapture log;
  GameObject& copy = SceneObjectEx::Clone(root);
  bool warned = false;
  for (const std::string& line : log.Problems())
    warned = warned || line.find("not a registered component") != std::string::npos;
  EXPECT_TRUE(warned);
  // The unregistered component is dropped, but the rest of the clone still succeeds.
  EXPECT_EQ(copy.GetComponent<Unlisted>(), nullptr);

  auto* cloned = copy.GetComponent<Carrier>();
  ASSERT_NE(cloned, nullptr);
  ASSERT_NE(cloned, &carrier);
  EXPECT_EQ(cloned->count, 7);
  EXPECT_EQ(cloned->countWhenAwake, 7) << "fields are in before it wakes";
  EXPECT_EQ(cloned->title, "seven");
  EXPECT_EQ(cloned->weights, carrier.weights);
  EXPECT_EQ(cloned->runTime, 0) << "run-time state is not copied";
  GameObject& childCopy = copy.transform().GetChild(0)->gameObject();
  auto* childCloned = childCopy.GetComponent<Carrier>();
  ASSERT_NE(childCloned, nullptr);
  // The enabled flag is not among the fields listed in Carrier, yet it has to be carried over as
  // well.
  EXPECT_FALSE(childCloned->enabled());
  // References into the tree point into the copy; the rest stay.
  EXPECT_EQ(cloned->inside.get(), &childCopy);
  EXPECT_EQ(cloned->insideTransform.get(), &childCopy.transform());
  EXPECT_EQ(cloned->sibling.get(), childCloned);
  EXPECT_EQ(cloned->outside.get(), &elsewhere);
  ASSERT_EQ(cloned->slots.size(), 2u);
  EXPECT_EQ(cloned->slots[0].holder.get(), &childCopy);
  EXPECT_EQ(cloned->slots[1].holder.get(), &elsewhere);

  // Independent: changing one leaves the other.
  cloned->count = 1;
  // Growing the copied vector and relabelling a copied slot would show up in the source if the two
  // shared storage.
  cloned->weights.push_back(3.0f);
  cloned->slots[0].label = "changed";
  EXPECT_EQ(carrier.count, 7);
  EXPECT_EQ(carrier.weights.size(), 2u);
  EXPECT_EQ(carrier.slots[0].label, "a");
  EXPECT_EQ(carrier.inside.get(), &child);
  // Destruction takes effect by the end of the frame, hence the step before the source is looked
  // at again.
  Platform::Destroy(&copy);
  Step();
  EXPECT_EQ(carrier.inside.get(), &child);
  EXPECT_EQ(root.GetComponent<Carrier>(), &carrier);
}

TEST_F(SceneObjectExTest, TypedCloneGivesTheCopysComponentAndUiRectanglesStayRectangles) {
  GameObject& canvas = GameObject::CreateUI("canvas");
  GameObject& panel = GameObject::CreateUI("panel", &canvas.transform());
  panel.rectTransform()->sizeDelta = {240.0f, 200.0f};
  panel.rectTransform()->anchorMin = {0.0f, 1.0f};
  auto& image = panel.AddComponent<Platform::Image>();
  image.color = {1.0f, 0.0f, 0.0f, 0.5f};
  // Cloning through a component copies the object that holds it and returns the matching component
  // of the copy, so the caller need not search for it.
  Platform::Image* copied = SceneObjectEx::Clone(image, &canvas.transform(), false);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied, &image);
  EXPECT_EQ(copied->color, image.color);
  EXPECT_EQ(copied->transform().parent(), &canvas.transform());
  // A copy built with a plain transform would give null here and lose its size and anchors.
  ASSERT_NE(copied->gameObject().rectTransform(), nullptr);
  EXPECT_EQ(copied->gameObject().rectTransform()->sizeDelta, glm::vec2(240.0f, 200.0f));
  EXPECT_EQ(copied->gameObject().rectTransform()->anchorMin, glm::vec2(0.0f, 1.0f));
}

TEST_F(SceneObjectExTest, RefreshMaterialsTakesTheTexturesLoadedNow) {
  GameObject& root = GameObject::Create("root");
  GameObject& hidden = GameObject::Create("hidden", &root.transform());
  hidden.SetActive(false);
  auto& renderer = hidden.AddComponent<Platform::MeshRenderer>();
  auto& plain = root.AddComponent<Platform::MeshRenderer>();
  // A stale texture that carries the name of a resource, as one from an older catalogue would.
  auto stale = std::make_shared<Platform::Texture2D>(1, 1);
  // The name is the only link between this 1 by 1 texture and the resource; the refresh has to
  // find the replacement through it.
  stale->name = "Sprites/UI/star_icon";
  renderer.material.texture = stale;
  // The check below compares pointers, so it relies on a repeated load of the same path giving the
  // same texture object.
  auto live = Platform::Resources::Load<Platform::Texture2D>("Sprites/UI/star_icon");
  ASSERT_NE(live, nullptr) << "the game resources hold it";
  SceneObjectEx::RefreshMaterials(root);
  EXPECT_EQ(renderer.material.texture, live) << "inactive objects too";
  EXPECT_EQ(plain.material.texture, nullptr) << "no texture stays none";
}

}  // namespace
