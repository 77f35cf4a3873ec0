// Keeps a perspective camera's horizontal view fixed whatever the screen's shape: a narrower
// screen sees more vertically instead of less across.
#pragma once

#include "platform/object/Ref.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class FitToWidthProjection : public Platform::Component {
 public:
  Platform::Ref<Platform::Camera> currCamera;
  KEL_FIELDS(currCamera)

  /// Rewrites the camera's projection; the loop runs it before every render (late update).
  void UpdateProjectionMatrix();
  /// Finds the camera: the one set, else the first on the object or under it (inactive ones
  /// too), else the scene's main camera.
  void Reset();

 protected:
  void LateUpdate() override { UpdateProjectionMatrix(); }
};

}  // namespace Corvix
