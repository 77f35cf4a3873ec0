// What a canvas hands the renderer: vertices in the canvas's world space, grouped into batches
// that share a texture and a clip rectangle, in draw order (earlier batches are underneath).
// Overlay canvases live in screen pixels (origin bottom-left, y up); `overlayProjection` maps
// them to clip space. Camera and world canvases are drawn with a camera's view and projection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"

namespace Platform {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

/// The order canvases of each mode are drawn in (world first, overlays last); raycasts rank hits
/// by the same order, so what is drawn on top is what a tap reaches.
inline int DrawRank(RenderMode mode) {
  switch (mode) {
    case RenderMode::WorldSpace:
      return 0;
    case RenderMode::ScreenSpaceCamera:
      return 1;
    case RenderMode::ScreenSpaceOverlay:
      return 2;
  }
  return 2;
}

struct UiVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::u8vec4 color{255, 255, 255, 255};
};

struct UiBatch {
  /// Null draws plain white; plain images use UiWhiteTexture() so they batch with each other.
  /// Glyph atlases carry coverage in alpha with white RGB, so one shader serves both.
  std::shared_ptr<const Texture2D> texture;
  /// Scissor in screen pixels (origin bottom-left); none draws unclipped.
  std::optional<Rect> clip;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  /// Triangles, counter-clockwise in the canvas's plane; draw with culling off.
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  /// For ScreenSpaceCamera (and the event camera of a world canvas): the Camera component.
  Ref<Component> camera;
  /// Overlay: screen pixels (z in ±10000) to clip space. Identity for the other modes.
  glm::mat4 overlayProjection{1.0f};

  bool empty() const { return indices.empty(); }
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

/// The shared solid white texture plain images draw with.
std::shared_ptr<const Texture2D> UiWhiteTexture();

}  // namespace Platform
