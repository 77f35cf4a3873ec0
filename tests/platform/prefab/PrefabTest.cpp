/*
 * Builds game objects from inline prefab JSON, prefab resources and scene files, then compares the
 * resulting tree with what the data asked for. Two components exist just for these tests: one
 * records what its fields held when it woke, which exposes the order of loading, and the other
 * keeps references inside containers. The fixture registers both under the names the data uses, so
 * that has to happen before a node naming them is instantiated. The tests then reach the objects
 * by component type, child path or object name.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/prefab/Prefab.h"

namespace {

using Platform::GameObject;
using Platform::Ref;

class Widget : public Platform::Component {
 public:
  float speed = 1.0f;
  std::string label;
  Ref<GameObject> target;
  Ref<GameObject> self;
  Ref<Widget> partner;
  std::shared_ptr<const Platform::Prefab> templatePrefab;
  // Spelled out here, unlike in Chain, because one key differs from the name of its member.
  template <class V>
  void Visit(V& v) {
    KEL_FIELDS_ALL(speed, label, target, self, partner)
    v("template", templatePrefab);  // a C++ keyword as a field name
  }
  // What the fields held when Awake ran.
  std::string seenAtAwake;

 protected:
  // Takes a snapshot because a look at the fields after instantiation could not tell whether they
  // were filled before or after waking. Each reference is tested first, so an unresolved one shows
  // up as "none" instead of being dereferenced.
  void Awake() override {
    seenAtAwake = label + "/" + (target ? target->name() : "none") + "/" +
                  (partner ? partner->label : "none");
  }
};

/// References kept in containers.
class Chain : public Platform::Component {
 public:
  std::vector<Ref<GameObject>> links;
  std::map<std::string, Ref<GameObject>> named;
  std::optional<Ref<GameObject>> spare;
  KEL_FIELDS(links, named, spare)
};

class PrefabTest : public KelTest::SceneFixture {
 protected:
  // GoogleTest constructs the fixture anew for each test, so both registrations run again with the
  // same names every time.
  PrefabTest() {
    Platform::ComponentRegistry::Register<Widget>("Test.Widget");
    Platform::ComponentRegistry::Register<Chain>("Test.Chain");
  }
};

TEST_F(PrefabTest, ReferencesInListsMapsAndOptionalsReachTheirOwnSlots) {
  // The bad entries sit in the middle on purpose. Dropping 7 moves "B" from position 2 in the JSON
  // to slot 1, "C" from 3 to 2 and "A/Deep" from 4 to 3, so a reference resolved by its JSON
  // position would land in the wrong slot.
  const auto node = Platform::Json::parse(R"({"name": "Root",
    "components": [{"component": "Test.Chain",
      "links": [{"ref": "A"}, 7, {"ref": "B"}, {"ref": "C"}, {"ref": "A/Deep"}],
      "named": {"first": {"ref": "C"}, "bad": "x", "second": {"ref": "B"}},
      "spare": {"ref": "B"}}],
    "children": [{"name": "A", "children": [{"name": "Deep"}]}, {"name": "B"}, {"name": "C"}]})");
  // Has to exist before the node is instantiated, or the two problems would go unrecorded.
  KelTest::LogCapture log;
  GameObject* root = Platform::InstantiateNode(node, nullptr, "chain");
  ASSERT_NE(root, nullptr);
  const Chain* chain = root->GetComponent<Chain>();
  ASSERT_NE(chain, nullptr);
  std::vector<std::string> names;
  for (const auto& link : chain->links)
    names.push_back(link ? link->name() : "none");
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Deep"}));  // the bad entry is dropped
  // "bad" leaves no entry behind, not even one with an empty reference.
  ASSERT_EQ(chain->named.size(), 2u);
  ASSERT_TRUE(chain->named.at("first") && chain->named.at("second"));
  EXPECT_EQ(chain->named.at("first")->name(), "C");
  EXPECT_EQ(chain->named.at("second")->name(), "B");
  ASSERT_TRUE(chain->spare.has_value() && *chain->spare);
  EXPECT_EQ((*chain->spare)->name(), "B");
  EXPECT_EQ(log.Problems().size(), 2u);  // the two bad entries
}

TEST_F(PrefabTest, FieldsAndReferencesAreSetBeforeAnythingWakes) {
  GameObject* panel =
      Platform::Instantiate(Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Panel"));
  ASSERT_NE(panel, nullptr);
  auto* widget = panel->GetComponent<Widget>();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->speed, 2.5f);
  // Reads as label "root", target named "Button" and partner labelled "body". An unset reference
  // would have put "none" in its place.
  EXPECT_EQ(widget->seenAtAwake, "root/Button/body");
  EXPECT_TRUE(widget->self == panel);
  ASSERT_NE(widget->templatePrefab, nullptr);
  // The name of a loaded prefab is the path it is loaded by.
  EXPECT_EQ(widget->templatePrefab->name, "TestPrefabs/Leaf");
  EXPECT_EQ(widget->TypeName(), "Test.Widget");

  Platform::Transform* body = panel->transform().Find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->localPosition, glm::vec3(1, 2, 3));
  // Find still reaches the object by its path although its own active flag is off.
  EXPECT_FALSE(panel->transform().Find("Body/Button")->gameObject().activeSelf());
}

TEST_F(PrefabTest, NestedPrefabsTakeTheirOverridesAndKeepTheirFlags) {
  GameObject* panel =
      Platform::Instantiate(Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Panel"));
  ASSERT_NE(panel, nullptr);
  Platform::Transform* leaf = panel->transform().Find("LeafCopy");
  ASSERT_NE(leaf, nullptr);
  // The one-argument vec3 fills all three axes, so this is a uniform scale of 2.
  EXPECT_EQ(leaf->localScale, glm::vec3(2.0f));
  auto* widget = leaf->gameObject().GetComponent<Widget>();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->label, "leaf");
  EXPECT_FALSE(widget->enabled());
}

TEST_F(PrefabTest, UnknownComponentsAreLoggedAndSkipped) {
  std::vector<std::string> errors;
  Platform::Log::AddListener([&](const Platform::LogEntry& e) {
    // Other log types are ignored, so the count below is of errors alone.
    if (e.type == Platform::LogType::Error)
      errors.push_back(e.message);
  });
  GameObject* panel =
      Platform::Instantiate(Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Panel"));
  ASSERT_NE(panel, nullptr);
  Platform::Transform* broken = panel->transform().Find("Broken");
  ASSERT_NE(broken, nullptr);
  // The object itself survives; just the component that could not be created is left out.
  EXPECT_EQ(broken->gameObject().components().size(), 1u) << "only its Transform";
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Test.NoSuchThing"), std::string::npos);
}

TEST_F(PrefabTest, SceneFilesReplaceTheSceneButNotPersistentObjects) {
  GameObject& kept = GameObject::Create("Kept");
  // "Kept" is marked before the load, while "Old" stays unmarked to show that the load really
  // clears the scene.
  Platform::DontDestroyOnLoad(kept);
  GameObject::Create("Old");
  ASSERT_TRUE(Platform::LoadScene("TestScene"));
  EXPECT_NE(GameObject::Find("Kept"), nullptr);
  EXPECT_EQ(GameObject::Find("Old"), nullptr);
  EXPECT_NE(GameObject::Find("First"), nullptr);
  EXPECT_NE(GameObject::Find("Leaf"), nullptr);
  EXPECT_FALSE(Platform::LoadScene("NoSuchScene"));
}

TEST_F(PrefabTest, ResourcesAreCachedRefusedOutsideTheirRootsAndReleasedWhenUnused) {
  auto first = Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Leaf");
  auto second = Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Leaf");
  // Compares the pointers, so both loads must give the same object and not merely equal content.
  EXPECT_EQ(first, second);
  // The path climbs with ".." and ends in the same folder and name that load fine above.
  EXPECT_EQ(Platform::Resources::Load<Platform::Prefab>("../tests/resources/TestPrefabs/Leaf"),
            nullptr);
  EXPECT_EQ(Platform::Resources::Load<Platform::TextAsset>("/etc/hostname"), nullptr);
  EXPECT_EQ(Platform::Resources::Load<Platform::TextAsset>("TestPrefabs/Leaf"), nullptr)
      << "a prefab is not a text asset";
  // Counted while both pointers are still held. An asset can go once nobody outside the cache uses
  // it, so both must be reset before the unload. The check asks for fewer rather than exactly one
  // less, as other unused assets may leave too.
  const size_t cached = engine().resources().cachedCount();
  first.reset();
  second.reset();
  engine().resources().UnloadUnusedAssets();
  EXPECT_LT(engine().resources().cachedCount(), cached);
}

}  // namespace
