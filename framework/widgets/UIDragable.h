// A UI element the player can drag: it works out where the element should be (with snapping to
// a grid and bounds) and reports it to a listener, which moves the element or not. A drag can be
// frozen, or cancelled from anywhere.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "framework/core/Base.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/EventSystem.h"

namespace Corvix {

class UIDragable : public Base,
                   public Platform::IBeginDragHandler,
                   public Platform::IDragHandler,
                   public Platform::IEndDragHandler {
 public:
  enum class State { StartDrag = 0, Dragging = 1, EndDrag = 2 };

  /// Each coordinate to the nearest multiple of its threshold, halves to even.
  struct Snap {
    bool activated = false;
    glm::vec2 threshold{1.0f, 1.0f};
    KEL_FIELDS(activated, threshold)
  };
  struct Bound {
    bool activated = false;
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    KEL_FIELDS(activated, min, max)
  };

  Snap snap;
  Bound bound;
  KEL_FIELDS(snap, bound)

  std::function<void(State)> OnStateChanged = [](State) {};
  /// Anchored position minus the pointer's point in the parent at the start of the drag.
  glm::vec2 offset{0.0f};
  bool IsFreezed = false;
  /// Where the element should be after the last movement.
  glm::vec2 Position{0.0f};
  /// The pointer's movement in the last drag event.
  glm::vec2 Delta{0.0f};

  /// The element being dragged, or none.
  static UIDragable* current();
  /// Ends the drag going on, if any, at its next movement.
  static void CancelDrag();
  static bool cancelPending();
  bool IsDragging() const { return current() == this; }

  /// `p` snapped and bounded as this element's settings say.
  glm::vec2 Constrain(glm::vec2 p) const;

  void OnBeginDrag(Platform::PointerEventData& eventData) override;
  void OnDrag(Platform::PointerEventData& eventData) override;
  void OnEndDrag(Platform::PointerEventData& eventData) override;

 private:
  /// The pointer's point in the parent's rectangle, if the parent is a UI element.
  bool PointerInParent(const Platform::PointerEventData& eventData, glm::vec2& point) const;
};

/// The simplest listener, for scenes: moves its element to each reported position.
class UIDragableMover final : public Platform::Component {
 public:
  /// The draggable on its own object when none is set.
  Platform::Ref<UIDragable> dragable;
  KEL_FIELDS(dragable)

 protected:
  void Awake() override;
};

}  // namespace Corvix
