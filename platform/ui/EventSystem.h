// Pointer events for the UI. Once a frame, before other components update, the event system
// reads Input's touches (the mouse's main button is finger 0), asks every GraphicRaycaster what
// lies under each pointer and sends enter/exit, down/up/click, drag and scroll events to the
// components that handle them, found from the hit object up through its parents. Screens use
// it through the handler interfaces; what is hit is the GraphicRaycaster's business.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/UiDrawList.h"

namespace Platform {

class Canvas;
class Graphic;
class GraphicRaycaster;
struct Touch;

/// One hit of a pointer raycast.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Ref<GraphicRaycaster> module;
  /// The canvas whose draw list holds the graphic (a root, or a nested canvas that sorts alone).
  Ref<Canvas> canvas;
  glm::vec2 screenPosition{0.0f};
  /// Where the pointer meets the graphic's plane, in world space.
  glm::vec3 worldPosition{0.0f};
  /// Place in its canvas's draw order: higher is drawn later, on top.
  int depth = 0;
  int sortingOrder = 0;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

  bool isValid() const { return gameObject != nullptr; }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

/// What the event system knows about one pointer; handlers get it with every event.
struct PointerEventData {
  int pointerId = 0;
  /// Screen pixels, origin bottom-left.
  glm::vec2 position{0.0f};
  /// Movement since the last frame.
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  /// Wheel movement this frame (scroll events only).
  glm::vec2 scrollDelta{0.0f};
  PointerButton button = PointerButton::Left;

  /// The objects the pointer is over: the hit one (pointerEnter) and its parents (hovered).
  Ref<GameObject> pointerEnter;
  std::vector<Ref<GameObject>> hovered;
  /// The object that took the press (its down handler, else its click handler).
  Ref<GameObject> pointerPress;
  /// The object hit at the press, whether or not it handles it.
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerClick;
  /// The object that receives drag events; a drag handler may clear it to stop them.
  Ref<GameObject> pointerDrag;

  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  bool eligibleForClick = false;
  bool dragging = false;
  /// Initialize-potential-drag handlers may switch the threshold off (sliders).
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0.0f;
  bool used = false;

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  bool IsScrolling() const { return scrollDelta.x != 0.0f || scrollDelta.y != 0.0f; }
  /// The camera of the canvas hit at the press / now; none for overlay canvases.
  Ref<Component> pressEventCamera() const;
  Ref<Component> enterEventCamera() const;
};

// ---- handlers (implemented by components) ---------------------------------------------------

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
/// The selected object (an input field being edited) is told when it gains and loses that.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

// ---- sending events --------------------------------------------------------------------------

namespace ExecuteEvents {

/// Calls `fn(handler)` for every active and enabled H on `target`; true when there was one.
/// Safe against handlers that destroy the target.
template <class H, class Fn>
bool Execute(GameObject* target, Fn&& fn) {
  if (target == nullptr)
    return false;
  const Ref<GameObject> alive(target);
  bool handled = false;
  for (size_t i = 0; alive && i < target->components().size(); ++i) {
    Component* c = target->components()[i].get();
    if (c == nullptr || !c->isActiveAndEnabled())
      continue;
    if (auto* h = dynamic_cast<H*>(c)) {
      fn(*h);
      handled = true;
    }
  }
  return handled;
}

/// The first object from `root` up through its parents with an active, enabled H.
template <class H>
GameObject* GetEventHandler(GameObject* root) {
  for (GameObject* o = root; o != nullptr;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    for (const auto& c : o->components()) {
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()) != nullptr)
        return o;
    }
  }
  return nullptr;
}

/// Sends to the first handler up the hierarchy; returns the object that took it.
template <class H, class Fn>
GameObject* ExecuteHierarchy(GameObject* root, Fn&& fn) {
  GameObject* handler = GetEventHandler<H>(root);
  if (handler != nullptr)
    Execute<H>(handler, std::forward<Fn>(fn));
  return handler;
}

}  // namespace ExecuteEvents

// ---- the event system ------------------------------------------------------------------------

class EventSystem : public Component {
 public:
  /// Movement (pixels at 160 dpi, scaled with the screen's density) beyond which a press
  /// becomes a drag and no longer clicks.
  float pixelDragThreshold = 10.0f;
  KEL_FIELDS(pixelDragThreshold)

  /// The first enabled event system; the only one that processes input.
  static EventSystem* current();
  int ExecutionOrder() const override { return -2000; }

  /// The drag threshold in screen pixels.
  float dragThreshold() const;

  /// Every UI hit under the pointer's position, top-most first: overlay canvases above camera
  /// canvases above world canvases, then higher sorting order, then later in draw order.
  static void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  /// Whether any pointer (or the given one) is over a UI element that a raycast hits.
  bool IsPointerOverGameObject() const;
  bool IsPointerOverGameObject(int pointerId) const;
  /// The data of a pointer that is down, or nullptr.
  const PointerEventData* GetPointerData(int pointerId) const;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  /// Deselects the old object and selects the new one (nullptr: none).
  void SetSelectedGameObject(GameObject* selected);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProcessTouch(const Touch& touch);
  void ProcessPress(PointerEventData& data);
  void ProcessRelease(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void ProcessScroll();
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
  void DeselectIfSelectionChanged(GameObject* over);
  void Raycast(PointerEventData& data);
  /// Lets go of every pointer: ups, drag ends and exits, as if each finger were lifted.
  void Deactivate();

  std::vector<PointerEventData> pointers_;
  PointerEventData scrollData_;
  std::vector<RaycastResult> results_;
  std::vector<int> seen_;
  Ref<GameObject> selected_;
  Ref<GameObject> lastPress_;
  float lastPressTime_ = -1.0f;
  int lastClickCount_ = 0;
  bool selecting_ = false;
  bool processing_ = false;
  bool deactivatePending_ = false;
};

}  // namespace Platform
