// Triangle meshes in memory: positions, normals, texture coordinates, vertex colours and
// indices. The renderer uploads a mesh when it first draws it and again when its version
// changes. Procedural shapes (box, sphere, cylinder, capsule, torus, quad) are built here, low
// poly by default, since the software rasteriser pays for every vertex.
//
// Winding: seen from the side a face points to, its corners run clockwise (the cross product of
// (b - a) and (c - a) points out of the face), as the left-handed world (+z forward) expects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/serialize/Json.h"

namespace Platform {

struct Bounds {
  glm::vec3 center{0.0f};
  /// Half the size on each axis.
  glm::vec3 extents{0.0f};
};

class Mesh {
 public:
  std::string name;

  const std::vector<glm::vec3>& positions() const { return positions_; }
  /// Empty, or one per position.
  const std::vector<glm::vec3>& normals() const { return normals_; }
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  const std::vector<glm::u8vec4>& colors() const { return colors_; }
  /// Three per triangle.
  const std::vector<uint32_t>& indices() const { return indices_; }

  // Every setter bumps the version so the renderer re-uploads.
  void SetPositions(std::vector<glm::vec3> positions);
  void SetNormals(std::vector<glm::vec3> normals);
  void SetUVs(std::vector<glm::vec2> uvs);
  void SetColors(std::vector<glm::u8vec4> colors);
  void SetIndices(std::vector<uint32_t> indices);
  /// Smooth normals from the triangles (faces weighted by area).
  void RecalculateNormals();
  static std::vector<glm::vec3> SmoothNormals(const std::vector<glm::vec3>& positions,
                                              const std::vector<uint32_t>& indices);
  /// Drops everything.
  void Clear();

  size_t vertexCount() const { return positions_.size(); }
  size_t triangleCount() const { return indices_.size() / 3; }
  /// Axis-aligned box around the positions (recomputed when they change).
  const Bounds& bounds() const { return bounds_; }
  /// Attribute lists of the right length, indices in range and whole triangles; logs what is
  /// wrong otherwise (the renderer skips such meshes).
  bool Validate(std::string* problem = nullptr) const;

  uint64_t version() const { return version_; }

  /// Slot for the renderer's copy on the GPU (released with the mesh).
  mutable std::shared_ptr<void> gpu;
  mutable uint64_t gpuVersion = 0;

  // ---- procedural shapes (centred on the origin) --------------------------------------------
  /// A cube of `size`, four vertices a face (flat normals).
  static std::shared_ptr<Mesh> Box(glm::vec3 size = glm::vec3(1.0f));
  /// A UV sphere; `segments` around, `rings` from pole to pole.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
  /// Along y, capped; `height` is the whole height.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                        int segments = 12);
  /// Along y; `height` includes both hemispheres; `rings` per hemisphere.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12,
                                       int rings = 4);
  /// In the xz plane around y; `segments` around the ring, `sides` around the tube.
  static std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tubeRadius = 0.2f,
                                     int segments = 16, int sides = 8);
  /// A square in the xy plane facing -z (towards a camera looking down +z).
  static std::shared_ptr<Mesh> Quad(glm::vec2 size = glm::vec2(1.0f));

  /// A shared procedural mesh named by text: "box", "sphere", "sphere:16" (segments),
  /// "sphere:16x10" (segments x rings), "cylinder:12", "capsule:12x4", "torus:24x8", "quad".
  /// Unit sizes as the functions above. The same text gives the same mesh object; do not edit
  /// it (build your own for that). None, and a log line, for text that names no shape.
  static std::shared_ptr<const Mesh> Procedural(std::string_view description);

 private:
  /// Procedural without the cache of descriptions.
  static std::shared_ptr<const Mesh> Describe(std::string_view description);
  void Changed();
  std::vector<glm::vec3> positions_;
  std::vector<glm::vec3> normals_;
  std::vector<glm::vec2> uvs_;
  std::vector<glm::u8vec4> colors_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  uint64_t version_ = 1;
};

/// Prefab fields of mesh type take the text of `Mesh::Procedural` ("sphere:16").
bool ReadSpecial(JsonReader& reader, const Json& json, std::shared_ptr<const Mesh>& value,
                 const std::string& path);

}  // namespace Platform
