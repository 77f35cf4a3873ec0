#include "framework/widgets/FitToWidthProjection.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace Corvix {

void FitToWidthProjection::UpdateProjectionMatrix() {
  if (!currCamera) {
    currCamera = gameObject().GetComponent<Platform::Camera>();
    setEnabled(currCamera != nullptr);
    if (!currCamera)
      return;
  }
  Platform::Camera& camera = *currCamera;
  // The field of view is taken whole as the angle, not halved: the content is tuned to it.
  const float a = std::tan(camera.fieldOfView * 0.017453292f);
  camera.ResetProjectionMatrix();  // the other elements follow the camera's own settings
  glm::mat4 projection = camera.projectionMatrix();
  projection[0][0] = 1.0f / a;
  projection[1][1] = camera.aspect() / a;
  camera.SetProjectionMatrix(projection);
  camera.transparencySortMode = Platform::TransparencySortMode::Orthographic;
}

void FitToWidthProjection::Reset() {
  if (currCamera)
    return;
  if (auto* own = gameObject().GetComponentInChildren<Platform::Camera>(true)) {
    currCamera = own;
    return;
  }
  currCamera = Platform::Camera::main();
}

}  // namespace Corvix
