/*
 * Enabled lights register themselves in the render scene's list and disabled ones leave it; sun()
 * returns the first entry there that passes the active-and-enabled check at call time.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"

namespace Platform {

glm::vec3 Light::direction() const {
  return glm::normalize(transform().forward());
}

Light* Light::sun() {
  return RenderScene::Get().lights.FindLive(
      [](Light& light) { return light.isActiveAndEnabled(); });
}

void Light::OnEnable() {
  RenderScene::Get().lights.Add(*this);
}

void Light::OnDisable() {
  RenderScene::Get().lights.Remove(*this);
}

RenderSettings& RenderSettings::Get() {
  return EngineState<RenderSettings>();
}

}  // namespace Platform
