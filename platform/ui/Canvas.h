// The root of a UI tree. A root canvas in a screen-space mode covers the screen: its rectangle
// is the screen size in canvas units (pixels divided by the scale factor a CanvasScaler sets)
// and its world space is screen pixels (overlay) or a plane in front of its camera. Each frame
// the canvas lays out its rectangles top-down and, on request, builds the draw list the
// renderer consumes. Nested canvases draw inside their root unless they override sorting.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/UiDrawList.h"

namespace Platform {

class Graphic;

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// ScreenSpaceCamera: the camera the canvas faces (without one it behaves as an overlay).
  /// WorldSpace: the camera that maps it to the screen for pointers (the main camera if none).
  Ref<Camera> worldCamera;
  /// ScreenSpaceCamera: distance of the canvas plane in front of the camera.
  float planeDistance = 100.0f;
  int sortingOrder = 0;
  /// A nested canvas with this set draws in its own list with its own sorting order.
  bool overrideSorting = false;
  KEL_FIELDS(renderMode, worldCamera, planeDistance, sortingOrder, overrideSorting)

  std::string TypeName() const override { return "Canvas"; }

  /// Canvas units to screen pixels (set from the CanvasScaler of the root canvas; 1 without).
  float scaleFactor() const;
  /// Sprite pixels per canvas unit at multiplier 1 (the scaler's; 100 without).
  float referencePixelsPerUnit() const;
  bool isRootCanvas() const;
  /// The outermost enabled canvas this one belongs to (itself when it is a root).
  Canvas& rootCanvas();
  const Canvas& rootCanvas() const;
  /// The render mode and camera that apply (a nested canvas takes its root's).
  RenderMode effectiveRenderMode() const;
  /// The sorting order that applies: its own when root or overriding, else its parent list's.
  int effectiveSortingOrder() const;
  /// The canvas whose draw list holds this one's graphics (itself when root or overriding).
  Canvas& drawingCanvas();

  /// Places the root canvas for the screen and lays out every rectangle under it, top-down.
  /// On a nested canvas it lays out the whole root. Call before drawing and before raycasts.
  void UpdateLayout();
  /// The vertices of every active graphic under this canvas in hierarchy order (children after
  /// parents, later siblings on top). Lays out first. Empty for a nested canvas that does not
  /// override sorting (its root draws it).
  const UiDrawList& BuildDrawList();
  const UiDrawList& drawList() const { return drawList_; }
  /// Graphics in the order BuildDrawList draws them (same skipping rules); lay out first.
  std::vector<Graphic*> GraphicsInDrawOrder();

  /// Screen pixels to and from the root canvas rectangle's local space (canvas units, origin
  /// at the canvas's pivot). For a camera canvas the screen ray meets the canvas plane.
  std::optional<glm::vec2> ScreenToCanvasPoint(glm::vec2 screen) const;
  glm::vec2 CanvasToScreenPoint(glm::vec2 canvasPoint) const;
  /// A world position (in this canvas's world space) to screen pixels; nullopt when it is
  /// behind the camera.
  std::optional<glm::vec2> WorldToScreenPoint(const glm::vec3& world) const;
  /// The Camera that maps this canvas to the screen; none for overlays (and camera canvases
  /// without a camera).
  Ref<Component> eventCamera() const;

  /// Canvases that produce their own draw list (roots and nested canvases that override
  /// sorting), active and enabled, in the order they are drawn: world-space, then camera, then
  /// overlay; within a group by sorting order, then creation.
  static std::vector<Canvas*> DrawnCanvases();
  /// The same into `out`, which keeps its storage (for a frame that allocates nothing).
  static void DrawnCanvases(std::vector<Canvas*>& out);
  /// Every active and enabled canvas.
  static std::vector<Canvas*> AllCanvases();
  /// Lays out every root canvas; the loop calls it once a frame after animation, so code that
  /// reads rectangles sees this frame's layout even when nothing draws (headless runs).
  static void UpdateAllLayouts();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaceRoot();
  float scaleFactor_ = 1.0f;
  float referencePixelsPerUnit_ = 100.0f;
  UiDrawList drawList_;
};

/// A canvas rectangle that clips its subtree's drawing (scroll views' viewports). Several nest
/// by intersection; drawing outside is culled and raycasts outside it miss.
class RectMask2D : public Component {
 public:
  KEL_NO_FIELDS
  std::string TypeName() const override { return "RectMask2D"; }
  /// The clipping rectangle in screen pixels (after layout).
  Rect ScreenRect() const;
};

/// Screen-point helpers shared by raycasts, drags and the screens. `canvas` is the canvas the
/// rectangle belongs to (found from the rectangle when null).
namespace RectTransformUtility {
/// The point of the rectangle's plane under a screen point, in the rectangle's local space.
std::optional<glm::vec2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                            glm::vec2 screen);
/// The same point in world space.
std::optional<glm::vec3> ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                            glm::vec2 screen);
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen);
/// A world position on the rectangle's canvas to screen pixels.
std::optional<glm::vec2> WorldToScreenPoint(const RectTransform& rect, const glm::vec3& world);
/// The rectangle's bounds on the screen in pixels (the box around its four corners).
Rect ScreenRect(const RectTransform& rect);
/// The canvas a UI element draws under (nearest enabled ancestor canvas), or nullptr.
Canvas* FindCanvas(const GameObject& object);
}  // namespace RectTransformUtility

}  // namespace Platform
