/*
 * Builds the triangles of a UI element and answers simple hit tests. Rebuild empties the graphic's
 * own mesh and hands it to the virtual PopulateMesh, which appends through UiMeshBuilder; the
 * default adds one quad over the rectangle. The default texture is one shared white texture, so
 * the vertex colour alone decides how such a graphic looks.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace Platform {

glm::u8vec4 ToBytes(const Color& color) {
  auto byte = [](float v) {
    // Rounds to the nearest step after clamping: 0.5 becomes 127.5 and then 128, and 1.7 becomes
    // 255 instead of wrapping.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

std::shared_ptr<const Texture2D> UiWhiteTexture() {
  static const std::shared_ptr<const Texture2D> white = [] {
    auto t = Texture2D::Solid({255, 255, 255, 255});
    t->name = "UI White";
    return t;
  }();
  return white;
}

// ---- UiMeshBuilder ---------------------------------------------------------------------------

uint32_t UiMeshBuilder::AddVertex(glm::vec2 position, glm::vec2 uv, glm::u8vec4 color) {
  vertices_.push_back(UiVertex{glm::vec3(position, 0.0f), uv, color});
  return static_cast<uint32_t>(vertices_.size() - 1);
}

uint32_t UiMeshBuilder::AddVertex(const UiVertex& vertex) {
  vertices_.push_back(vertex);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void UiMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

// Corners are added bottom-left, top-left, top-right, bottom-right, and the two triangles share
// the diagonal from a to c. Indices come from AddVertex, so quads can be appended to a mesh that
// already holds others.
void UiMeshBuilder::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                            glm::u8vec4 color) {
  const uint32_t a = AddVertex(min, uvMin, color);
  const uint32_t b = AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
  const uint32_t c = AddVertex(max, uvMax, color);
  const uint32_t d = AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
  AddTriangle(a, b, c);
  AddTriangle(c, d, a);
}

// ---- Graphic ---------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const {
  return gameObject().rectTransform();
}

Canvas* Graphic::canvas() const {
  return RectTransformUtility::FindCanvas(gameObject());
}

std::shared_ptr<const Texture2D> Graphic::mainTexture() const {
  return UiWhiteTexture();
}

void Graphic::PopulateMesh(UiMeshBuilder& mesh) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr)
    return;
  const Rect r = rt->rect();
  mesh.AddQuad(r.min(), r.max(), {0.0f, 0.0f}, {1.0f, 1.0f}, ToBytes(color));
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
  const RectTransform* rt = rectTransform();
  return rt != nullptr && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint);
}

// PopulateMesh only appends, so without the Clear the previous mesh would be drawn again. The
// flags drop after it returns, which lets an override still read verticesDirty_. The returned
// reference shows the new content after the next call.
const UiMeshBuilder& Graphic::Rebuild() {
  mesh_.Clear();
  PopulateMesh(mesh_);
  verticesDirty_ = false;
  layoutDirty_ = false;
  return mesh_;
}

}  // namespace Platform
