/*
 * Turns a particle into two textured triangles of a UI mesh. The uvs and half extents depend only
 * on the sprite and the graphic, so a caller can fetch them once per rebuild and then call Add for
 * each particle, with the extents scaled by its size.
 */
#include "framework/effects/ParticleQuads.h"

#include <cmath>
#include <limits>

#include "platform/scene/RectTransform.h"

namespace Corvix::ParticleQuads {

glm::vec4 SpriteUv(const Platform::Sprite* sprite) {
  if (sprite == nullptr || !sprite->texture || sprite->texture->width() <= 0 ||
      sprite->texture->height() <= 0)
    return glm::vec4(0.0f);
  // The rect holds x, y, width and height in pixels: (32, 0, 32, 64) in a 128 x 64 texture gives
  // (0.25, 0, 0.5, 1).
  const glm::vec2 size(sprite->texture->width(), sprite->texture->height());
  return {sprite->rect.x / size.x, sprite->rect.y / size.y,
          (sprite->rect.x + sprite->rect.z) / size.x, (sprite->rect.y + sprite->rect.w) / size.y};
}

glm::vec2 HalfExtents(const Platform::Graphic& graphic, glm::vec2 spriteSize) {
  const Platform::RectTransform* rt = graphic.rectTransform();
  const glm::vec2 rectHalf = rt ? rt->rect().size() * 0.5f : glm::vec2(0.0f);
  glm::vec2 half = spriteSize;
  // Each axis falls back on its own: (20, 0) on a 100 x 60 rectangle gives (20, 30).
  if (half.x <= std::numeric_limits<float>::denorm_min())
    half.x = rectHalf.x;
  if (half.y <= std::numeric_limits<float>::denorm_min())
    half.y = rectHalf.y;
  return half;
}

void Add(Platform::UiMeshBuilder& mesh, glm::vec2 c, float w, float h, float theta, glm::vec4 uv,
         glm::u8vec4 color) {
  const float s = std::sin(theta);
  const float cs = std::cos(theta);
  // Corners are turned counter-clockwise about c; the two triangles share the diagonal from a to
  // d.
  const uint32_t a =
      mesh.AddVertex(c + glm::vec2(-w * cs + h * s, -w * s - h * cs), {uv.x, uv.y}, color);
  const uint32_t b =
      mesh.AddVertex(c + glm::vec2(-w * cs - h * s, -w * s + h * cs), {uv.x, uv.w}, color);
  const uint32_t d =
      mesh.AddVertex(c + glm::vec2(w * cs - h * s, w * s + h * cs), {uv.z, uv.w}, color);
  const uint32_t e =
      mesh.AddVertex(c + glm::vec2(w * cs + h * s, w * s - h * cs), {uv.z, uv.y}, color);
  mesh.AddTriangle(a, b, d);
  mesh.AddTriangle(d, e, a);
}

}  // namespace Corvix::ParticleQuads
