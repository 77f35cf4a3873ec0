/*
 * Turns JSON trees into live objects. LoadFile only parses and keeps the JSON; Build later walks
 * it, creating an object per node, and ApplyNode fills in fields, attaches components and recurses
 * into the children. References between objects are paths, which may name objects not built yet,
 * so a TreeResolver collects them on the way and fills them once the tree is whole.
 * InstantiateNode does this for one tree, LoadScene for each root of a scene, both inside an
 * activation batch of the current World.
 */
#include "platform/prefab/Prefab.h"

#include <utility>
#include <vector>

#include "platform/prefab/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/World.h"

namespace Platform {
namespace {

/// Collects the references of one prefab and fills them once its tree is complete.
class TreeResolver final : public ReferenceResolver {
 public:
  // Stores the path with the setter for its field; nothing is looked up until Resolve.
  void Defer(std::string path, std::function<void(GameObject*)> assign) override {
    pending_.emplace_back(std::move(path), std::move(assign));
  }
  void Resolve(GameObject& root, const std::string& where) {
    for (auto& [path, assign] : pending_) {
      GameObject* target = &root;
      // An empty path or "." means the root itself; other paths are searched from the root, not
      // from the object holding the reference.
      if (!path.empty() && path != ".") {
        Transform* found = root.transform().Find(path);
        if (found == nullptr) {
          Log::Warning("[Prefab] " + where + ": no object \"" + path + "\" for a reference");
        }
        // A path that is not found still calls the setter, with nullptr.
        target = found ? &found->gameObject() : nullptr;
      }
      assign(target);
    }
    pending_.clear();
  }

 private:
  std::vector<std::pair<std::string, std::function<void(GameObject*)>>> pending_;
};

void ApplyTransform(const Json& node, Transform& t, JsonReader& reader) {
  reader("position", t.localPosition);
  // Without a "rotation" key the stored rotation is left alone instead of going through Euler
  // angles and back, which could change it by rounding.
  if (node.contains("rotation")) {
    glm::vec3 euler = t.localEulerAngles();
    reader("rotation", euler);
    t.setLocalEulerAngles(euler);
  }
  reader("scale", t.localScale);
}

GameObject* Build(const Json& node, Transform* parent, TreeResolver& resolver,
                  const std::string& where);

/// {"anchorMin": {x,y}, "anchorMax": …, "pivot": …, "size": {x,y}, "position": {x,y,z}}
void ApplyRect(const Json& rect, RectTransform& t, const std::string& where) {
  JsonReader reader(rect, where + ".rect");
  reader("anchorMin", t.anchorMin);
  reader("anchorMax", t.anchorMax);
  reader("pivot", t.pivot);
  reader("size", t.sizeDelta);
  glm::vec3 position = t.anchoredPosition3D();
  reader("position", position);
  t.setAnchoredPosition3D(position);
}

void ApplyNode(const Json& node, GameObject& object, TreeResolver& resolver,
               const std::string& where) {
  JsonReader reader(node, where);
  // Name, layer and tag start from the object's present values, so whatever the reader leaves
  // unset is written back unchanged. That matters for a nested prefab, whose object already
  // carries its own.
  std::string name = object.name();
  reader("name", name);
  object.setName(name);
  int layer = object.layer();
  reader("layer", layer);
  object.setLayer(layer);
  std::string tag = object.tag();
  reader("tag", tag);
  object.setTag(tag);
  ApplyTransform(node, object.transform(), reader);

  // Entries are attached as new components; they do not edit ones a nested prefab already brought.
  // A bad entry is logged and skipped, and the rest still load.
  if (auto it = node.find("components"); it != node.end() && it->is_array()) {
    for (const Json& entry : *it) {
      // "component" names the class; "type" does too when "component" is absent, which
      // leaves "type" free as a field name (an Image's type) in the first form.
      const Json* name = nullptr;
      if (entry.is_object()) {
        if (auto c = entry.find("component"); c != entry.end() && c->is_string()) {
          name = &*c;
        } else if (auto t = entry.find("type"); t != entry.end() && t->is_string()) {
          name = &*t;
        }
      }
      if (name == nullptr) {
        Log::Error("[Prefab] " + where + ": a component without a \"component\" class name");
        continue;
      }
      const std::string type = name->get<std::string>();
      auto component = ComponentRegistry::Create(type, entry, &resolver, where);
      if (!component)
        continue;
      // Set before Attach, so the component joins the object already in its final state.
      if (auto e = entry.find("enabled"); e != entry.end() && e->is_boolean()) {
        component->setEnabled(e->get<bool>());
      }
      object.Attach(std::move(component));
    }
  }
  // Children share this tree's resolver, so their paths also start at the tree's root. A child
  // that fails to build is dropped and its siblings go on.
  if (auto it = node.find("children"); it != node.end() && it->is_array()) {
    for (const Json& child : *it)
      Build(child, &object.transform(), resolver, where);
  }
  // Comes last, when the components and children are in place.
  bool active = object.activeSelf();
  reader("active", active);
  object.SetActive(active);
}

GameObject* Build(const Json& node, Transform* parent, TreeResolver& resolver,
                  const std::string& where) {
  if (!node.is_object()) {
    Log::Error("[Prefab] " + where + ": an object node must be a JSON object");
    return nullptr;
  }
  if (auto nested = node.find("prefab"); nested != node.end()) {
    if (!nested->is_string()) {
      Log::Error("[Prefab] " + where + ": \"prefab\" must be a resource path");
      return nullptr;
    }
    auto prefab = Resources::Load<Prefab>(nested->get<std::string>());
    if (!prefab) {
      Log::Error("[Prefab] " + where + ": no prefab \"" + nested->get<std::string>() + "\"");
      return nullptr;
    }
    // A nested prefab resolves its own references first; this node then adds its overrides.
    TreeResolver inner;
    // The nested prefab gets its own resolver because its paths are relative to its own root.
    GameObject* object = Build(prefab->root, parent, inner, prefab->name);
    if (object == nullptr)
      return nullptr;
    // Done before ApplyNode adds this node's children, so the prefab's paths are searched in its
    // own tree only. References in the overrides go to the outer resolver instead.
    inner.Resolve(*object, prefab->name);
    if (auto rect = node.find("rect"); rect != node.end() && object->rectTransform() != nullptr) {
      ApplyRect(*rect, *object->rectTransform(), where);
    }
    ApplyNode(node, *object, resolver, where);
    return object;
  }
  const auto rect = node.find("rect");
  // Needs a current World; InstantiateNode and LoadScene check for one before they call Build. The
  // last argument asks for a RectTransform, which ApplyRect then relies on.
  GameObject& object = World::Current()->CreateObject("GameObject", parent, rect != node.end());
  if (rect != node.end())
    ApplyRect(*rect, *object.rectTransform(), where);
  ApplyNode(node, object, resolver, where);
  return &object;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::LoadFile(const std::filesystem::path& file,
                                         const std::string& resourcePath) {
  auto json = ReadJsonFile(file, "Prefab \"" + resourcePath + "\"");
  if (!json)
    return nullptr;
  auto prefab = std::make_shared<Prefab>();
  prefab->name = resourcePath;
  prefab->root = std::move(*json);
  return prefab;
}

std::shared_ptr<SceneAsset> SceneAsset::LoadFile(const std::filesystem::path& file,
                                                 const std::string& resourcePath) {
  auto json = ReadJsonFile(file, "Scene \"" + resourcePath + "\"");
  if (!json)
    return nullptr;
  // The checks run in this order because looking up a key needs an object; LoadScene can then
  // index "objects" as a list.
  if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
    Log::Error("Scene \"" + resourcePath + "\" needs a list \"objects\"");
    return nullptr;
  }
  auto scene = std::make_shared<SceneAsset>();
  scene->name = resourcePath;
  scene->objects = (*json)["objects"];
  return scene;
}

GameObject* InstantiateNode(const Json& node, Transform* parent, const std::string& where) {
  World* world = World::Current();
  if (world == nullptr)
    return nullptr;
  // The batch stays open until the references are filled, and it must be closed on the failure
  // path too, so there is no early return after this.
  world->BeginActivationBatch();
  TreeResolver resolver;
  GameObject* object = Build(node, parent, resolver, where);
  if (object != nullptr)
    resolver.Resolve(*object, where);
  world->EndActivationBatch();
  return object;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  return InstantiateNode(prefab.root, parent, prefab.name);
}

GameObject* Instantiate(const std::shared_ptr<const Prefab>& prefab, Transform* parent) {
  return prefab ? Instantiate(*prefab, parent) : nullptr;
}

bool LoadScene(const std::string& path) {
  // The asset and the World are both checked before UnloadScene, so a wrong path leaves the
  // present scene standing.
  auto scene = Resources::Load<SceneAsset>(path);
  if (!scene) {
    Log::Error("Scene \"" + path + "\" not found");
    return false;
  }
  World* world = World::Current();
  if (world == nullptr)
    return false;
  world->UnloadScene();
  world->BeginActivationBatch();
  for (size_t i = 0; i < scene->objects.size(); ++i) {
    // One resolver per root: a reference cannot reach into another root of the scene. A root that
    // fails is skipped and the load still returns true.
    TreeResolver resolver;
    // Names the root in the log: the third object of "Levels/One" is "Levels/One[2]".
    const std::string where = path + "[" + std::to_string(i) + "]";
    if (GameObject* object = Build(scene->objects[i], nullptr, resolver, where)) {
      resolver.Resolve(*object, where);
    }
  }
  world->EndActivationBatch();
  return true;
}

}  // namespace Platform
