// A view of the scene. The world is left-handed (+z forward, y up); the camera looks along its
// transform's forward. Camera space follows the GL convention (looking down -z), so
// worldToCameraMatrix flips z and projectionMatrix is a standard GL projection; together they
// map the world to clip space. Screen points are pixels from the bottom-left corner; their z is
// the distance in front of the camera in world units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Ray.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Json.h"

namespace Platform {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

/// How transparent objects are ordered: by distance from the camera (perspective, the default)
/// or by depth along its view axis (orthographic).
enum class TransparencySortMode { Default = 0, Perspective = 1, Orthographic = 2 };

class Camera : public Component {
 public:
  bool orthographic = false;
  /// Vertical, in degrees.
  float fieldOfView = 60.0f;
  /// Half the vertical extent of an orthographic view, in world units.
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// Skybox clears to RenderSettings' sky colour, SolidColor to backgroundColor, Depth keeps
  /// the colour of cameras drawn before, Nothing keeps both.
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  /// Cameras draw from the lowest depth to the highest.
  float depth = 0.0f;
  /// The part of the screen drawn into, from 0 to 1 (x, y, width, height).
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
  /// Bit n set: objects on layer n are drawn.
  int cullingMask = -1;
  TransparencySortMode transparencySortMode = TransparencySortMode::Default;

  KEL_FIELDS(orthographic, fieldOfView, orthographicSize, nearClipPlane, farClipPlane, clearFlags,
             backgroundColor, depth, rect, cullingMask, transparencySortMode)

  std::string TypeName() const override { return "Camera"; }

  /// The first enabled camera tagged "MainCamera" (in the order they were enabled), or none.
  static Camera* main();
  /// Every enabled camera on an active object, by depth (ties: enable order).
  static std::vector<Camera*> allCameras();
  /// The same into `cameras`, which keeps its storage (for a frame that allocates nothing).
  static void AllCameras(std::vector<Camera*>& cameras);

  /// `rect` in screen pixels (x, y, width, height), at least one pixel each way.
  glm::vec4 pixelRect() const;
  float aspect() const;
  /// The projection in use: the one set with SetProjectionMatrix, else the one the fields give.
  glm::mat4 projectionMatrix() const;
  /// Replaces the projection until ResetProjectionMatrix.
  void SetProjectionMatrix(const glm::mat4& projection) { customProjection_ = projection; }
  void ResetProjectionMatrix() { customProjection_.reset(); }
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 cameraToWorldMatrix() const;
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  /// `screen.z` is the distance in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  /// From the near plane through the screen point.
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  /// Viewport points run from 0 to 1 over the camera's rect.
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  Ray ViewportPointToRay(const glm::vec2& viewport) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec3 ScreenToViewport(const glm::vec3& screen) const;

 private:
  std::optional<glm::mat4> customProjection_;
};

}  // namespace Platform
