// How a surface looks: a colour, an optional texture (multiplied), lit by the scene's light or
// not, and whether it blends (transparent surfaces draw after the opaque ones, far to near,
// without writing depth). A plain value: each renderer holds its own.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/prefab/PrefabFields.h"
#include "platform/render/Texture.h"
#include "platform/serialize/Json.h"

namespace Platform {

struct Material {
  Color color;
  /// None draws the colour alone.
  std::shared_ptr<const Texture2D> texture;
  bool lit = true;
  bool transparent = false;
  /// Texture tiling and offset (uv * scale + offset).
  glm::vec2 textureScale{1.0f};
  glm::vec2 textureOffset{0.0f};

  KEL_FIELDS(color, texture, lit, transparent, textureScale, textureOffset)

  static Material Unlit(Color color) {
    Material m;
    m.color = color;
    m.lit = false;
    return m;
  }
  static Material Lit(Color color) {
    Material m;
    m.color = color;
    return m;
  }
};

}  // namespace Platform
