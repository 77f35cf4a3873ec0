// Draws a mesh with a material at its object's transform. One component carries both (there is
// no separate mesh filter): in a prefab, "mesh" names a procedural shape ("box", "sphere:16")
// and "material" holds the material's fields.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace Platform {

class MeshRenderer final : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  Material material;
  KEL_FIELDS(mesh, material)

  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> mesh, Material material)
      : mesh(std::move(mesh)), material(std::move(material)) {}

  std::string TypeName() const override { return "MeshRenderer"; }
  /// The mesh's box in world space (around its eight transformed corners).
  Bounds worldBounds() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool UsesFrameLoop() const override { return false; }
};

}  // namespace Platform
