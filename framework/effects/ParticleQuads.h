// The quad every UI particle is drawn as, shared by the particle graphics of this folder.
#pragma once

#include <glm/glm.hpp>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace Corvix::ParticleQuads {

/// Outer uvs (u0, v0, u1, v1) of the sprite's part of its texture; zeros without a sprite (the
/// white texture is the same everywhere).
glm::vec4 SpriteUv(const Platform::Sprite* sprite);
/// Half width and height of a quad of size 1: `spriteSize`, a component of it that is zero
/// taking half of the graphic's own rectangle.
glm::vec2 HalfExtents(const Platform::Graphic& graphic, glm::vec2 spriteSize);
/// A quad of half extents (w, h) around `centre`, turned by `theta` radians.
void Add(Platform::UiMeshBuilder& mesh, glm::vec2 centre, float w, float h, float theta,
         glm::vec4 uv, glm::u8vec4 color);

}  // namespace Corvix::ParticleQuads
