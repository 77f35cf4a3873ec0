// The base of everything a canvas draws. A graphic fills a mesh in its rectangle's local space
// (PopulateMesh); the canvas transforms it to world space, multiplies the vertex alpha by the
// canvas groups above it and batches it by texture. Custom graphics override PopulateMesh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/serialize/Json.h"
#include "platform/ui/UiDrawList.h"

namespace Platform {

class Canvas;

/// Colour (0..1 floats) to vertex bytes.
glm::u8vec4 ToBytes(const Color& color);

/// Vertices and triangles of one graphic, positions in its rectangle's local space.
class UiMeshBuilder {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  uint32_t AddVertex(glm::vec2 position, glm::vec2 uv, glm::u8vec4 color);
  uint32_t AddVertex(const UiVertex& vertex);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  /// A quad from bottom-left `min` to top-right `max` with its uv rectangle.
  void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::u8vec4 color);
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  std::vector<UiVertex>& mutableVertices() { return vertices_; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
};

class Graphic : public Component {
 public:
  Color color;
  /// Whether pointer raycasts can hit this graphic.
  bool raycastTarget = true;
  KEL_FIELDS(color, raycastTarget)

  /// The rectangle this graphic fills (nullptr when its object is not a UI element).
  RectTransform* rectTransform() const;
  /// The nearest enabled canvas above (or on) this object.
  Canvas* canvas() const;

  /// The texture the mesh samples; plain white by default.
  virtual std::shared_ptr<const Texture2D> mainTexture() const;
  /// Fills `mesh` in local space; the default is one quad over the rectangle in `color`.
  virtual void PopulateMesh(UiMeshBuilder& mesh);
  /// Whether a screen point hits this graphic (inside the rectangle by default); raycasters
  /// check raycastTarget and canvas groups themselves.
  virtual bool Raycast(glm::vec2 screenPoint) const;

  /// Marks the mesh for rebuilding. The canvas rebuilds every graphic it draws anyway; custom
  /// graphics that cache their own data use this to know when to refresh it.
  void SetVerticesDirty() { verticesDirty_ = true; }
  void SetLayoutDirty() { layoutDirty_ = true; }
  bool verticesDirty() const { return verticesDirty_; }

  /// Builds the mesh now (local space) and clears the dirty flags; the canvas calls it for
  /// every graphic it draws.
  const UiMeshBuilder& Rebuild();
  /// The last mesh built (local space).
  const UiMeshBuilder& lastMesh() const { return mesh_; }

 protected:
  bool verticesDirty_ = true;
  bool layoutDirty_ = true;

 private:
  UiMeshBuilder mesh_;
};

}  // namespace Platform
