/*
 * Maps between world points and screen pixels with nothing but a copied view-projection matrix and
 * pixel rectangle. Get takes that copy from an active camera; WorldToScreen projects forwards, and
 * ScreenLine undoes the projection at two depths. ScreenToPlane builds on both: it cuts the line
 * with the plane, then projects the hit again to drop one behind the camera.
 */
#include "platform/ui/UiCamera.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace Platform::UiCamera {

std::optional<View> Get(const Ref<Component>& camera) {
  const auto* c = dynamic_cast<const Camera*>(camera.get());
  if (c == nullptr || !c->isActiveAndEnabled())
    return std::nullopt;
  View view;
  view.viewProjection = c->viewProjectionMatrix();
  view.position = c->transform().position();
  view.viewport = c->pixelRect();
  return view;
}

std::optional<glm::vec2> WorldToScreen(const View& view, const glm::vec3& world) {
  const glm::vec4 clip = view.viewProjection * glm::vec4(world, 1.0f);
  // Under a perspective projection w falls to zero at the eye and is negative behind it, where
  // dividing would mirror the point back onto the screen.
  if (clip.w <= 1e-6f)
    return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // With a viewport of (100, 0, 800, 600), ndc (0, 0) becomes pixel (500, 300).
  return glm::vec2(view.viewport) +
         (ndc * 0.5f + 0.5f) * glm::vec2(view.viewport.z, view.viewport.w);
}

void ScreenLine(const View& view, glm::vec2 screen, glm::vec3& nearer, glm::vec3& farther) {
  const glm::mat4 inverse = glm::inverse(view.viewProjection);
  const glm::vec2 ndc =
      (screen - glm::vec2(view.viewport)) / glm::vec2(view.viewport.z, view.viewport.w) * 2.0f -
      1.0f;
  // Depths 0 and 0.5 lie inside the view volume for both -1..1 and 0..1 depth ranges.
  const glm::vec4 a = inverse * glm::vec4(ndc, 0.0f, 1.0f);
  const glm::vec4 b = inverse * glm::vec4(ndc, 0.5f, 1.0f);
  nearer = glm::vec3(a) / a.w;
  farther = glm::vec3(b) / b.w;
}

std::optional<glm::vec3> ScreenToPlane(const View& view, glm::vec2 screen,
                                       const glm::vec3& planePoint, const glm::vec3& planeNormal) {
  glm::vec3 a, b;
  ScreenLine(view, screen, a, b);
  const glm::vec3 dir = b - a;
  const float denom = glm::dot(dir, planeNormal);
  if (std::abs(denom) < 1e-9f)
    return std::nullopt;
  // dir is not normalised, so t counts lengths of a to b; it may be negative or above 1.
  const float t = glm::dot(planePoint - a, planeNormal) / denom;
  const glm::vec3 hit = a + dir * t;
  if (!WorldToScreen(view, hit))
    return std::nullopt;
  return hit;
}

}  // namespace Platform::UiCamera
