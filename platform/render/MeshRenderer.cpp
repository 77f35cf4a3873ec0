#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"

namespace Platform {

Bounds MeshRenderer::worldBounds() const {
  if (!mesh)
    return {transform().position(), glm::vec3(0.0f)};
  const Bounds& local = mesh->bounds();
  const glm::mat4 m = transform().localToWorldMatrix();
  const glm::vec3 center = glm::vec3(m * glm::vec4(local.center, 1.0f));
  // The extents of a transformed box: each axis is the sum of the absolute matrix columns.
  const glm::mat3 a(m);
  glm::vec3 extents(0.0f);
  for (int axis = 0; axis < 3; ++axis)
    extents += glm::abs(a[axis]) * local.extents[axis];
  return {center, extents};
}

void MeshRenderer::OnEnable() {
  RenderScene::Get().meshRenderers.Add(*this);
}

void MeshRenderer::OnDisable() {
  RenderScene::Get().meshRenderers.Remove(*this);
}

}  // namespace Platform
