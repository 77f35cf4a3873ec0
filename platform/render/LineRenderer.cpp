#include "platform/render/LineRenderer.h"

#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"

namespace Platform {
namespace {

glm::vec4 ToVec(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// A unit vector across the line at a point, in the plane facing the camera.
glm::vec3 Across(const glm::vec3& tangent, const glm::vec3& toCamera) {
  glm::vec3 side = glm::cross(tangent, toCamera);
  float len = glm::length(side);
  if (len < 1e-6f) {
    // Looking straight down the line: any direction across it will do.
    side = glm::cross(tangent, glm::vec3(0.0f, 1.0f, 0.0f));
    len = glm::length(side);
    if (len < 1e-6f) {
      side = glm::cross(tangent, glm::vec3(1.0f, 0.0f, 0.0f));
      len = glm::length(side);
    }
  }
  return len < 1e-6f ? glm::vec3(0.0f) : side / len;
}

}  // namespace

void LineRenderer::AppendQuads(const glm::vec3& cameraPosition, BillboardBatch& out) const {
  std::vector<glm::vec3> points;
  points.reserve(positions.size() + 1);
  const glm::mat4 toWorld = useWorldSpace ? glm::mat4(1.0f) : transform().localToWorldMatrix();
  for (const auto& p : positions)
    points.push_back(glm::vec3(toWorld * glm::vec4(p, 1.0f)));
  if (loop && points.size() > 2)
    points.push_back(points.front());
  const size_t n = points.size();
  if (n < 2)
    return;

  std::vector<float> along(n, 0.0f);
  for (size_t i = 1; i < n; ++i)
    along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
  const float total = along.back();
  if (total <= 0.0f)
    return;

  // One pair of vertices a point; a joint's side is taken across the mean of its two segments
  // so that consecutive quads share edges.
  std::vector<BillboardVertex> left(n), right(n);
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 tangent;
    if (loop && n > 3 && (i == 0 || i == n - 1)) {
      tangent = points[1] - points[n - 2];
    } else {
      const glm::vec3& prev = points[i == 0 ? 0 : i - 1];
      const glm::vec3& next = points[i + 1 < n ? i + 1 : n - 1];
      tangent = next - prev;
    }
    const float len = glm::length(tangent);
    tangent = len > 1e-9f ? tangent / len : glm::vec3(0.0f, 0.0f, 1.0f);
    const float t = along[i] / total;
    const float halfWidth = 0.5f * glm::mix(startWidth, endWidth, t);
    const glm::vec3 side = Across(tangent, cameraPosition - points[i]) * halfWidth;
    const glm::u8vec4 color = PackRgba(glm::mix(ToVec(startColor), ToVec(endColor), t));
    left[i] = {points[i] - side, {t, 0.0f}, color};
    right[i] = {points[i] + side, {t, 1.0f}, color};
  }
  for (size_t i = 0; i + 1 < n; ++i)
    out.AddQuad(left[i], left[i + 1], right[i + 1], right[i]);
}

void LineRenderer::OnEnable() {
  RenderScene::Get().lines.Add(*this);
}

void LineRenderer::OnDisable() {
  RenderScene::Get().lines.Remove(*this);
}

}  // namespace Platform
