// Geometry built each frame for one camera: camera-facing quads of lines and particles, in
// world space, drawn unlit with vertex colours.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace Platform {

struct BillboardVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::u8vec4 color{255, 255, 255, 255};
};

struct BillboardBatch {
  std::vector<BillboardVertex> vertices;
  std::vector<uint32_t> indices;

  /// A quad from its corners, given in order around it.
  void AddQuad(const BillboardVertex& a, const BillboardVertex& b, const BillboardVertex& c,
               const BillboardVertex& d) {
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  bool empty() const { return indices.empty(); }
};

/// 0..1 floats to bytes, clamped.
inline glm::u8vec4 PackRgba(const glm::vec4& c) {
  return glm::u8vec4(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace Platform
