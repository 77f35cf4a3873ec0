// Mesh overdraw: an object whose mesh is drawn a second time with another material wherever a
// camera shows it (an outline or glow pass over the ordinary one). MeshOverdraw marks itself
// when a camera is about to draw its object; the persistent "MeshOverdrawer" object queues the
// extra draws every frame and clears the marks.
#pragma once

#include <vector>

#include "platform/object/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class MeshOverdraw final : public Platform::Component, public Platform::IViewWatcher {
 public:
  /// Whose mesh is drawn again; the renderer on its own object when none is set.
  Platform::Ref<Platform::MeshRenderer> meshFilter;
  /// The second pass's look; nothing is drawn without one.
  Platform::Material material;
  bool hasMaterial = true;
  KEL_FIELDS(meshFilter, material, hasMaterial)

  /// Seen by a camera since the overdrawer last drew it.
  bool visible = false;

  void OnWillRenderObject(Platform::Camera&) override { visible = true; }
  /// The enabled ones of the running engine.
  static std::vector<MeshOverdraw*> All();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

/// Lives on the persistent object the start-up hook makes.
class MeshOverdrawer final : public Platform::Component {
 public:
  KEL_NO_FIELDS
  static constexpr const char* kObjectName = "MeshOverdrawer";
  /// Makes the persistent object (once per engine run).
  static void Initialize();

  /// After the widgets that move what it draws.
  int ExecutionOrder() const override { return 1000; }

 protected:
  void LateUpdate() override;
};

}  // namespace Corvix
