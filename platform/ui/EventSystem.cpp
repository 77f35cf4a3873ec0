/*
 * Turns each frame's touches into pointer events for UI objects. Update hands touches to
 * ProcessTouch, which raycasts first and then lets the press, release, hover and drag steps work
 * from that one stored hit. The record in pointers_ carries the press, hover and drag targets of a
 * finger from frame to frame. Of all enabled systems only the first in a shared list acts. A
 * handler may switch the system off midway, so OnDisable then only sets a flag and Update does the
 * teardown at its end.
 */
#include "platform/ui/EventSystem.h"

#include "platform/object/ScratchList.h"
#include "platform/object/SmallSort.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/window/Screen.h"

namespace Platform {
namespace {

/// Presses of the same object closer together than this count as a double click.
constexpr float kDoubleClickTime = 0.3f;

// Kept in the order of enabling and shared by every instance; entries whose system is gone read as
// null and are pruned on the next access.
std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> systems;
  return systems;
}

/// Top-most first: what the renderer draws last. Canvases draw world, camera, overlay, then by
/// sorting order, then by creation; inside one list later graphics are on top.
bool DrawnAbove(const RaycastResult& a, const RaycastResult& b) {
  const int ra = DrawRank(a.renderMode), rb = DrawRank(b.renderMode);
  if (ra != rb)
    return ra > rb;
  if (a.sortingOrder != b.sortingOrder)
    return a.sortingOrder > b.sortingOrder;
  // Depth is a place inside one canvas, so two canvases with equal rank and order are separated by
  // id before depth is compared. A hit without a canvas counts as 0.
  const uint64_t ca = a.canvas ? a.canvas->InstanceId() : 0;
  const uint64_t cb = b.canvas ? b.canvas->InstanceId() : 0;
  if (ca != cb)
    return ca > cb;
  return a.depth > b.depth;
}

GameObject* Parent(GameObject* o) {
  return o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr;
}

// Tries each ancestor of `a`, itself included, against the whole chain of `b`, so the first match
// is the nearest shared object. Null when either is null or they have no ancestor in common.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (a == nullptr || b == nullptr)
    return nullptr;
  for (GameObject* x = a; x != nullptr; x = Parent(x)) {
    for (GameObject* y = b; y != nullptr; y = Parent(y)) {
      if (x == y)
        return x;
    }
  }
  return nullptr;
}

bool SamePointer(const PointerEventData& d, int id) {
  return d.pointerId == id;
}

}  // namespace

// ---- PointerEventData ------------------------------------------------------------------------

Ref<Component> PointerEventData::pressEventCamera() const {
  GraphicRaycaster* module = pointerPressRaycast.module.get();
  return module != nullptr ? module->eventCamera() : Ref<Component>();
}

Ref<Component> PointerEventData::enterEventCamera() const {
  GraphicRaycaster* module = pointerCurrentRaycast.module.get();
  return module != nullptr ? module->eventCamera() : Ref<Component>();
}

// ---- EventSystem -----------------------------------------------------------------------------

EventSystem* EventSystem::current() {
  auto& systems = Systems();
  std::erase_if(systems, [](const Ref<EventSystem>& s) { return s == nullptr; });
  for (const Ref<EventSystem>& s : systems) {
    if (s->isActiveAndEnabled())
      return s.get();
  }
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& systems = Systems();
  // Removing itself first keeps one entry per system; the append then puts a re-enabled system
  // behind those enabled earlier.
  std::erase_if(systems, [this](const Ref<EventSystem>& s) { return s == nullptr || s == this; });
  systems.emplace_back(this);
}

void EventSystem::OnDisable() {
  std::erase_if(Systems(), [this](const Ref<EventSystem>& s) { return s == nullptr || s == this; });
  if (destroyed()) {
    // Torn down with its scene: the objects it would tell may already be gone.
    pointers_.clear();
    selected_.Reset();
    return;
  }
  if (processing_) {
    deactivatePending_ = true;  // a handler switched us off; finish the pointer first
    return;
  }
  Deactivate();
}

float EventSystem::dragThreshold() const {
  const float dpi = Screen::dpi() > 0.0f ? Screen::dpi() : 160.0f;
  // At 320 dpi the default 10 becomes 20 pixels. Without a reported density 160 is assumed and the
  // setting is used unscaled.
  return pixelDragThreshold * dpi / 160.0f;
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) {
  // Whatever the caller had in the list is dropped. After the sort the front entry is the one
  // drawn on top, which Raycast relies on.
  results.clear();
  ScratchList<GraphicRaycaster*> raycasters;
  GraphicRaycaster::All(*raycasters);
  for (GraphicRaycaster* raycaster : *raycasters)
    raycaster->Raycast(eventData, results);
  SmallStableSort(results.begin(), results.end(), DrawnAbove);
}

// Looks only at pointers_, whose entries live from the first touch to the release; the wheel's own
// record is not consulted.
bool EventSystem::IsPointerOverGameObject() const {
  return std::any_of(pointers_.begin(), pointers_.end(),
                     [](const PointerEventData& d) { return d.pointerEnter != nullptr; });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetPointerData(pointerId);
  return data != nullptr && data->pointerEnter != nullptr;
}

// The result points into pointers_, so it goes stale once a pointer is added or removed and must
// not be kept across frames.
const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  for (const PointerEventData& d : pointers_) {
    if (SamePointer(d, pointerId))
      return &d;
  }
  return nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
  // The guard covers both callbacks: a handler that changes the selection from OnDeselect or
  // OnSelect gets a warning, not a nested change.
  if (selecting_) {
    Log::Warning("[UI] SetSelectedGameObject while selecting; ignored");
    return;
  }
  if (selected_ == selected)
    return;
  selecting_ = true;
  // The old object is told while selected_ still names it, the new one after the switch, so
  // currentSelectedGameObject agrees with the event in both handlers.
  ExecuteEvents::Execute<IDeselectHandler>(selected_.get(),
                                           [](IDeselectHandler& h) { h.OnDeselect(); });
  selected_ = Ref<GameObject>(selected);
  ExecuteEvents::Execute<ISelectHandler>(selected_.get(), [](ISelectHandler& h) { h.OnSelect(); });
  selecting_ = false;
}

void EventSystem::Update() {
  if (current() != this)
    return;
  // While this is set, switching the component off only records the request, which keeps
  // Deactivate from emptying pointers_ under the loops below.
  processing_ = true;
  seen_.clear();
  const int count = Input::touchCount();
  for (int i = 0; i < count && !deactivatePending_; ++i) {
    const Touch touch = Input::GetTouch(i);
    seen_.push_back(touch.fingerId);
    ProcessTouch(touch);
  }
  // A pointer Input forgot without an end (a reset) is let go like a cancelled one.
  for (size_t i = 0; i < pointers_.size() && !deactivatePending_;) {
    if (std::find(seen_.begin(), seen_.end(), pointers_[i].pointerId) != seen_.end()) {
      ++i;
      continue;
    }
    // With the hit emptied, ProcessRelease finds no click handler under the pointer: the up, drag
    // end and exits go out, but no click.
    pointers_[i].pointerCurrentRaycast = RaycastResult{};
    ProcessRelease(pointers_[i]);
    // The next entry slides into place i, so the index advances only past pointers that are kept.
    pointers_.erase(pointers_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!deactivatePending_)
    ProcessScroll();
  processing_ = false;
  if (deactivatePending_) {
    deactivatePending_ = false;
    Deactivate();
  }
}

void EventSystem::Raycast(PointerEventData& data) {
  RaycastAll(data, results_);
  data.pointerCurrentRaycast = results_.empty() ? RaycastResult{} : results_.front();
  // Clearing lets go of the Refs but keeps the vector's storage for the next raycast.
  results_.clear();
}

void EventSystem::ProcessTouch(const Touch& touch) {
  // Handlers cannot add or remove pointers (a switch-off waits for the end of the update), so
  // the entry stays put while its events run.
  auto it = std::find_if(pointers_.begin(), pointers_.end(),
                         [&](const PointerEventData& d) { return SamePointer(d, touch.fingerId); });
  const bool created = it == pointers_.end();
  if (created) {
    PointerEventData fresh;
    fresh.pointerId = touch.fingerId;
    fresh.position = touch.position;
    pointers_.push_back(std::move(fresh));
    it = pointers_.end() - 1;
  }
  PointerEventData& data = *it;
  // A finger without an entry counts as pressed whatever its phase, so a touch first seen while
  // moving still gets a full press.
  const bool pressed = created || touch.phase == TouchPhase::Began;
  const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
  // Measured against the position kept from the last update, so this must come before that
  // position is overwritten. A press starts at zero, which ProcessDrag treats as not moving.
  data.delta = pressed ? glm::vec2(0.0f) : touch.position - data.position;
  data.position = touch.position;
  data.button = PointerButton::Left;
  data.scrollDelta = glm::vec2(0.0f);
  data.used = false;
  if (touch.phase == TouchPhase::Canceled)
    data.pointerCurrentRaycast = RaycastResult{};  // a stolen gesture clicks nothing
  else
    Raycast(data);

  if (pressed)
    ProcessPress(data);
  // A touch that is new and already ended runs press and then release in one frame and can click.
  // The hover and drag steps are skipped because ProcessRelease sends the exits itself.
  if (released) {
    ProcessRelease(data);
    pointers_.erase(
        std::find_if(pointers_.begin(), pointers_.end(),
                     [&](const PointerEventData& d) { return SamePointer(d, touch.fingerId); }));
    return;
  }
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
  ProcessDrag(data);
}

void EventSystem::ProcessPress(PointerEventData& data) {
  data.eligibleForClick = true;
  data.delta = glm::vec2(0.0f);
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  // Later frames replace the current hit; this copy lets pressEventCamera keep answering for the
  // press.
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  const Ref<GameObject> over = data.pointerCurrentRaycast.gameObject;

  // Runs before the down event, so a selection made by a down handler is not undone by the same
  // press.
  DeselectIfSelectionChanged(over.get());
  if (data.pointerEnter != over)
    HandlePointerExitAndEnter(data, over.get());

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      over.get(), [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
  GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.get());
  // Without a down handler the click handler's object becomes the pressed one, so the up event and
  // the click count still have a target.
  if (pressed == nullptr)
    pressed = click;

  const float now = Time::unscaledTime();
  // Each press is compared with the one before it: presses at 1.00, 1.25 and 1.50 s on one object
  // count 1, 2 and 3. The last press belongs to the system, not to a finger, so taps by two
  // fingers on one object add up.
  if (pressed != nullptr && lastPress_ == pressed && now - lastPressTime_ < kDoubleClickTime)
    data.clickCount = lastClickCount_ + 1;
  else
    data.clickCount = 1;
  data.clickTime = now;
  lastPress_ = Ref<GameObject>(pressed);
  lastPressTime_ = now;
  lastClickCount_ = data.clickCount;

  data.pointerPress = Ref<GameObject>(pressed);
  data.rawPointerPress = over;
  data.pointerClick = Ref<GameObject>(click);
  data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over.get()));
  // Comes after useDragThreshold is reset and pointerDrag is set, so a handler can change either
  // for this press only.
  ExecuteEvents::Execute<IInitializePotentialDragHandler>(
      data.pointerDrag.get(),
      [&data](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

// Ends a press in a fixed order: up, click, drag end, exits. A click needs a press that is still
// eligible and the same click target under the pointer now as at the press, so lifting over a
// different button clicks neither.
void EventSystem::ProcessRelease(PointerEventData& data) {
  ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(),
                                            [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(
      data.pointerCurrentRaycast.gameObject.get());
  if (data.eligibleForClick && data.pointerClick != nullptr && data.pointerClick == clickHandler) {
    ExecuteEvents::Execute<IPointerClickHandler>(
        data.pointerClick.get(), [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
  // Cleared only after the up and click events, whose handlers may still read these targets;
  // pointerDrag stays until the drag end is sent.
  data.eligibleForClick = false;
  data.pointerPress.Reset();
  data.rawPointerPress.Reset();
  data.pointerClick.Reset();
  if (data.pointerDrag != nullptr && data.dragging) {
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(),
                                            [&data](IEndDragHandler& h) { h.OnEndDrag(data); });
  }
  data.dragging = false;
  data.pointerDrag.Reset();
  // A lifted finger is over nothing.
  HandlePointerExitAndEnter(data, nullptr);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving())
    return;
  const float threshold = dragThreshold();
  const glm::vec2 moved = data.position - data.pressPosition;
  // Squared lengths save a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100 and
  // counts. The distance runs from the press position, so slow movement adds up over frames.
  const bool beyondThreshold =
      !data.useDragThreshold || glm::dot(moved, moved) >= threshold * threshold;
  // A press that wandered off is a drag or nothing, never a click.
  if (beyondThreshold)
    data.eligibleForClick = false;
  if (data.pointerDrag == nullptr)
    return;
  if (!data.dragging && beyondThreshold) {
    ExecuteEvents::Execute<IBeginDragHandler>(
        data.pointerDrag.get(), [&data](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    // Set after OnBeginDrag returns, so that handler still reads false; the first OnDrag follows
    // in the same frame.
    data.dragging = true;
  }
  if (!data.dragging)
    return;
  // Stays true on later frames because pointerPress is then null, but Execute ignores a null
  // target, so the up event is not repeated.
  if (data.pointerPress != data.pointerDrag) {
    // The drag takes over from a press on something that does not drag (a button in a list).
    ExecuteEvents::Execute<IPointerUpHandler>(
        data.pointerPress.get(), [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
  }
  ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(),
                                       [&data](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::ProcessScroll() {
  const glm::vec2 scroll = Input::mouseScrollDelta();
  if (scroll.x == 0.0f && scroll.y == 0.0f)
    return;
  // The wheel has its own record, so scrolling works with no finger down and leaves the hover and
  // press state of touches alone.
  PointerEventData& data = scrollData_;
  const glm::vec2 position = Input::mousePosition();
  data.delta = position - data.position;
  data.position = position;
  data.scrollDelta = scroll;
  data.used = false;
  Raycast(data);
  ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.get(),
                                                  [&data](IScrollHandler& h) { h.OnScroll(data); });
}

// Moves the hover state to `newEnter`, or to nothing for null. Going from C to D, both children of
// B, finds B as the common root: C gets an exit, D an enter, and B and its parents hear nothing.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
  const Ref<GameObject> target(newEnter);
  auto exit = [&data](GameObject* o) {
    ExecuteEvents::Execute<IPointerExitHandler>(
        o, [&data](IPointerExitHandler& h) { h.OnPointerExit(data); });
  };
  if (target == nullptr || data.pointerEnter == nullptr) {
    // Moved out first, so exit handlers cannot change the list being walked. With a new target
    // this also covers parents left hovered when the object under the pointer was destroyed.
    const std::vector<Ref<GameObject>> hovered = std::move(data.hovered);
    data.hovered.clear();
    for (const Ref<GameObject>& h : hovered)
      exit(h.get());
    if (target == nullptr) {
      data.pointerEnter.Reset();
      return;
    }
  }
  if (data.pointerEnter == target)
    return;

  // Leave what the old object shares with the new one; enter only what is new.
  GameObject* common = FindCommonRoot(data.pointerEnter.get(), target.get());
  if (data.pointerEnter != nullptr) {
    const Ref<GameObject> old = data.pointerEnter;
    for (GameObject* o = old.get(); o != nullptr && o != common;) {
      // An exit handler may destroy the object, so its parent is read only while the Ref still
      // holds.
      const Ref<GameObject> alive(o);
      exit(o);
      std::erase_if(data.hovered, [o](const Ref<GameObject>& h) { return h == o || h == nullptr; });
      o = alive ? Parent(o) : nullptr;
    }
  }
  data.pointerEnter = target;
  for (GameObject* o = target.get(); o != nullptr && o != common;) {
    const Ref<GameObject> alive(o);
    ExecuteEvents::Execute<IPointerEnterHandler>(
        o, [&data](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    // The parent of a destroyed object cannot be reached any more, so the climb ends and the
    // object stays out of the hovered list.
    if (!alive)
      break;
    data.hovered.push_back(alive);
    o = Parent(o);
  }
}

void EventSystem::DeselectIfSelectionChanged(GameObject* over) {
  // Compares the nearest object with a select handler, so pressing a child of the selected one
  // keeps the selection, while pressing empty space clears it.
  GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
  if (selectable != selected_.get())
    SetSelectedGameObject(nullptr);
}

void EventSystem::Deactivate() {
  // Moved out first, so handlers called from here find no pointers left in the system. The emptied
  // hits keep the releases from clicking.
  std::vector<PointerEventData> pointers = std::move(pointers_);
  pointers_.clear();
  for (PointerEventData& data : pointers) {
    data.pointerCurrentRaycast = RaycastResult{};
    ProcessRelease(data);
  }
  SetSelectedGameObject(nullptr);
}

}  // namespace Platform
