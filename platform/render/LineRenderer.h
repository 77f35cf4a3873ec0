// A polyline drawn as a ribbon that always faces the camera. Width and colour run from the
// start values at the first point to the end values at the last, by length along the line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Billboard.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Json.h"

namespace Platform {

class LineRenderer : public Component {
 public:
  std::vector<glm::vec3> positions;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor;
  Color endColor;
  /// Points in world space; otherwise in the object's local space.
  bool useWorldSpace = true;
  /// Joins the last point back to the first.
  bool loop = false;
  /// Stretched along the whole line; none for plain colour.
  std::shared_ptr<const Texture2D> texture;
  KEL_FIELDS(positions, startWidth, endWidth, startColor, endColor, useWorldSpace, loop, texture)

  std::string TypeName() const override { return "LineRenderer"; }

  void SetPositions(std::vector<glm::vec3> points) { positions = std::move(points); }
  /// Appends the ribbon as seen from `cameraPosition` (world space).
  void AppendQuads(const glm::vec3& cameraPosition, BillboardBatch& out) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Platform
