// Makes a copy of a template (a prefab, or an object of the scene) at its own object's world
// position and rotation, under a parent, when asked or when it starts.
#pragma once

#include <memory>
#include <string>

#include "framework/motion/SceneEvent.h"
#include "platform/object/Ref.h"
#include "platform/prefab/Prefab.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class Instantiator final : public Platform::Component, public ISceneCallable {
 public:
  bool instantiateOnStart = false;
  /// None: the scene root.
  Platform::Ref<Platform::Transform> parent;
  /// The template; a scene object is used when no prefab is set.
  std::shared_ptr<const Platform::Prefab> prefab;
  Platform::Ref<Platform::GameObject> original;
  KEL_FIELDS(instantiateOnStart, parent, prefab, original)

  /// The copy, or none without a template.
  Platform::GameObject* InstantiateObject();
  bool OnSceneCall(const std::string& call, float argument) override;

 protected:
  void Start() override;
};

}  // namespace Corvix
