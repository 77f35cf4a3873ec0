// A scroll view: dragging (or the mouse wheel) moves a content rectangle inside a viewport,
// with elastic or clamped edges and inertia after the finger lets go. The viewport clips its
// content when it carries a RectMask2D (and raycasts outside it miss).
#pragma once

#include <glm/glm.hpp>

#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/EventSystem.h"

namespace Platform {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Ref<RectTransform> content;
  /// The visible area; the scroll view's own rectangle when none.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds the content takes to spring back inside (Elastic).
  float elasticity = 0.1f;
  bool inertia = true;
  /// Share of the speed kept after one second.
  float decelerationRate = 0.135f;
  /// Canvas units per wheel step.
  float scrollSensitivity = 1.0f;
  KEL_FIELDS(content, viewport, horizontal, vertical, movementType, elasticity, inertia,
             decelerationRate, scrollSensitivity)

  /// Raised with normalizedPosition whenever the content or the view moved.
  Event<glm::vec2> onValueChanged;

  /// 0 shows the left / bottom end of the content, 1 the right / top end.
  glm::vec2 normalizedPosition();
  void setNormalizedPosition(glm::vec2 position);
  float horizontalNormalizedPosition();
  void setHorizontalNormalizedPosition(float value);
  float verticalNormalizedPosition();
  void setVerticalNormalizedPosition(float value);
  /// Canvas units per second the content moves by inertia.
  glm::vec2 velocity() const { return velocity_; }
  void setVelocity(glm::vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = glm::vec2(0.0f); }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool operator==(const Bounds&) const = default;
  };
  RectTransform* viewRect() const;
  void UpdateBounds();
  /// How far the content must move to be back inside the view after moving by `delta`.
  glm::vec2 CalculateOffset(glm::vec2 delta) const;
  void SetContentAnchoredPosition(glm::vec2 position);
  void SetNormalizedPosition(float value, int axis);
  float NormalizedPosition(int axis) const;
  void UpdatePrevData();

  Bounds viewBounds_;
  Bounds contentBounds_;
  Bounds prevViewBounds_;
  Bounds prevContentBounds_;
  glm::vec2 prevPosition_{0.0f};
  glm::vec2 velocity_{0.0f};
  glm::vec2 pointerStartLocal_{0.0f};
  glm::vec2 contentStartPosition_{0.0f};
  bool dragging_ = false;
  bool scrolling_ = false;
};

}  // namespace Platform
