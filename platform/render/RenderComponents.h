// Registers the rendering components with the component registry so prefabs and scene files
// can place them: "Camera", "MeshRenderer", "Light", "LineRenderer", "ParticleSystem".
#pragma once

namespace Platform {

void RegisterRenderComponents();

}  // namespace Platform
