// Finds the graphics of one canvas under a screen point, for the event system. A graphic is
// hit when it is active and enabled, has raycastTarget set, contains the point, lies inside
// every RectMask2D above it and no canvas group above it stops raycasts. Its colour and alpha
// do not matter: a fully transparent image is a valid touch area.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/EventSystem.h"

namespace Platform {

class Canvas;

class GraphicRaycaster : public Component {
 public:
  KEL_NO_FIELDS

  /// Appends the hits of this raycaster's canvas (graphics whose nearest canvas it is), in no
  /// particular order; EventSystem::RaycastAll sorts them.
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  /// The canvas on the same object, or nullptr.
  Canvas* canvas() const;
  /// The camera events on this canvas are seen through; none for overlays.
  Ref<Component> eventCamera() const;

  /// Every active and enabled raycaster.
  static std::vector<GraphicRaycaster*> All();
  /// The same into `out` (emptied first; its room is kept).
  static void All(std::vector<GraphicRaycaster*>& out);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int64_t laidOutFrame_ = -1;
};

}  // namespace Platform
