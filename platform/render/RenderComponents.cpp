/*
 * Binds each rendering component type to the string key that data refers to it by; the keys are
 * plain literals, so renaming a class leaves them alone, while changing one orphans existing data.
 */
#include "platform/render/RenderComponents.h"

#include "platform/prefab/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace Platform {

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<Light>("Light");
  ComponentRegistry::Register<LineRenderer>("LineRenderer");
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace Platform
