/*
 * Registers cameras with the render scene and converts points between world, viewport (0 to 1
 * across the camera's rectangle) and screen pixels. The conversions build on pixelRect, the
 * projection and the two view matrices; the third component of a viewport or screen point is the
 * distance in front of the camera. Rays come from converting two depths of the same viewport
 * point.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"
#include "platform/window/Screen.h"

namespace Platform {
namespace {

// A camera looks along its local +Z, while the right-handed projections used here look down -Z.
// The flip is its own inverse, so both view matrices share it.
constexpr glm::vec3 kFlipZ(1.0f, 1.0f, -1.0f);

}  // namespace

void Camera::OnEnable() {
  RenderScene::Get().cameras.Add(*this);
}

void Camera::OnDisable() {
  RenderScene::Get().cameras.Remove(*this);
}

Camera* Camera::main() {
  return RenderScene::Get().cameras.FindLive([](const Camera& camera) {
    return camera.isActiveAndEnabled() && camera.gameObject().tag() == "MainCamera";
  });
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> cameras;
  AllCameras(cameras);
  return cameras;
}

void Camera::AllCameras(std::vector<Camera*>& cameras) {
  cameras.clear();
  RenderScene::Get().cameras.ForEachLive([&](Camera& camera) {
    if (camera.isActiveAndEnabled())
      cameras.push_back(&camera);
  });
  // Insertion sort: stable, and unlike std::stable_sort it needs no buffer.
  for (size_t i = 1; i < cameras.size(); ++i) {
    // The strict comparison keeps cameras of equal depth in the order the scene lists them.
    for (size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
      std::swap(cameras[j], cameras[j - 1]);
  }
}

// Clamps the edges rather than the size, so a rect reaching off screen is cut: x -0.25 with width
// 0.5 covers 0 to 0.25. The one-pixel minimum keeps aspect() from dividing by zero.
glm::vec4 Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f);
  const float y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {x0 * w, y0 * h, std::max(1.0f, (x1 - x0) * w), std::max(1.0f, (y1 - y0) * h)};
}

float Camera::aspect() const {
  const glm::vec4 r = pixelRect();
  return r.z / r.w;
}

glm::mat4 Camera::projectionMatrix() const {
  if (customProjection_)
    return *customProjection_;
  // Keeps near above zero and far beyond near, since equal planes would divide by zero in the
  // projection.
  const float n = std::max(1e-4f, nearClipPlane);
  const float f = std::max(n + 1e-3f, farClipPlane);
  if (orthographic) {
    const float halfH = orthographicSize;
    const float halfW = halfH * aspect();
    return glm::orthoRH_NO(-halfW, halfW, -halfH, halfH, n, f);
  }
  const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
  return glm::perspectiveRH_NO(glm::radians(fov), aspect(), n, f);
}

glm::mat4 Camera::cameraToWorldMatrix() const {
  // Position and rotation only: a camera's scale does not stretch the view.
  const Transform& t = transform();
  return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
         glm::scale(glm::mat4(1.0f), kFlipZ);
}

// The inverse of cameraToWorldMatrix, built by undoing its steps in reverse order; the conjugate
// inverts a unit rotation.
glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return glm::scale(glm::mat4(1.0f), kFlipZ) * glm::mat4_cast(glm::conjugate(t.rotation())) *
         glm::translate(glm::mat4(1.0f), -t.position());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix() * view;
  float w = clip.w;
  // In perspective, w is zero for a point level with the camera; a tiny value of the same sign
  // avoids dividing by it.
  if (std::abs(w) < 1e-7f)
    w = w < 0.0f ? -1e-7f : 1e-7f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return {ndc * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 v = WorldToViewportPoint(world);
  const glm::vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  const glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
  const float d = viewport.z;
  glm::vec2 half;
  if (orthographic) {
    half = {orthographicSize * aspect(), orthographicSize};
  } else {
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)) * 0.5f);
    // The visible half-size grows with distance. With a 90 degree field of view, aspect 2 and
    // distance 10 it is (20, 10), so viewport (1, 0.5) lands at local (20, 0, -10).
    half = glm::vec2(tanHalf * aspect(), tanHalf) * d;
  }
  const glm::vec4 local(ndc * half, -d, 1.0f);
  return glm::vec3(cameraToWorldMatrix() * local);
}

glm::vec3 Camera::ScreenToViewport(const glm::vec3& screen) const {
  const glm::vec4 r = pixelRect();
  return {(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, screen.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewport(screen));
}

// The ray starts on the near plane. Taking a second point one unit deeper serves both projections:
// orthographic rays come out parallel, perspective ones fan out.
Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
  const float n = std::max(1e-4f, nearClipPlane);
  const glm::vec3 a = ViewportToWorldPoint({viewport, n});
  const glm::vec3 b = ViewportToWorldPoint({viewport, n + 1.0f});
  return {a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  return ViewportPointToRay(glm::vec2(ScreenToViewport({screen, 0.0f})));
}

}  // namespace Platform
