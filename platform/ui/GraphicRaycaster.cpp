/*
 * Turns a pointer position into a list of hit graphics by walking the object tree in draw order.
 * Enabled raycasters sit in a shared registry; Raycast refreshes the layout, gathers the masks
 * above the drawing canvas and lets Walk descend from there. The drawing canvas can be another
 * than the raycaster's own, so the walk counts all graphics in the list but reports only those
 * whose nearest canvas is its own.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <optional>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiCamera.h"

namespace Platform {
namespace {

std::vector<Ref<GraphicRaycaster>>& Registry() {
  static std::vector<Ref<GraphicRaycaster>> raycasters;
  return raycasters;
}

const GameObject* ParentObject(const GameObject& o) {
  return o.transform().parent() ? &o.transform().parent()->gameObject() : nullptr;
}

// Rectangles that do not meet give size zero, not a negative size: for x ranges 0..10 and 20..30,
// lo is 20 and hi is raised from 10 to 20.
Rect Intersect(const Rect& a, const Rect& b) {
  const glm::vec2 lo = glm::max(a.min(), b.min());
  const glm::vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// An empty optional means no mask so far, which differs from a mask of zero size: the first lets
// every point through, the second none.
void AddMasks(const GameObject& object, std::optional<Rect>& clip) {
  for (RectMask2D* mask : object.EachComponent<RectMask2D>()) {
    if (!mask->enabled())
      continue;
    const Rect r = mask->ScreenRect();
    clip = clip ? Intersect(*clip, r) : r;
  }
}

bool InsideClip(const std::optional<Rect>& clip, glm::vec2 p) {
  return !clip || (clip->width > 0.0f && clip->height > 0.0f && clip->Contains(p));
}

/// Walks one draw list's tree in draw order, numbering graphics as the canvas draws them.
struct Walk {
  GraphicRaycaster* module = nullptr;
  Canvas* canvas = nullptr;   // the raycaster's own canvas
  Canvas* drawing = nullptr;  // the canvas whose list holds it
  glm::vec2 point{0.0f};
  std::vector<RaycastResult>* results = nullptr;
  int depth = 0;

  // The clip is passed by value, so masks found on one branch do not reach its siblings. Without
  // isStart, a drawing canvas that overrides sorting would end the walk at its own root.
  void Visit(GameObject& object, std::optional<Rect> clip, bool isStart) {
    if (!object.activeInHierarchy())
      return;
    if (!isStart) {
      for (Canvas* c : object.EachComponent<Canvas>()) {
        if (c->enabled() && c->overrideSorting)
          return;  // sorts and raycasts on its own
      }
    }
    AddMasks(object, clip);
    for (const auto& c : object.components()) {
      if (c->destroyed() || !c->enabled())
        continue;
      if (auto* g = dynamic_cast<Graphic*>(c.get())) {
        // Counted before the test, so a graphic's depth depends on draw order alone and not on
        // which others were hit. Graphics drawn later get higher numbers.
        ++depth;
        Test(*g, clip);
      }
    }
    for (Transform* child : object.transform().children())
      Visit(child->gameObject(), clip, false);
  }

  void Test(Graphic& g, const std::optional<Rect>& clip) {
    if (!g.raycastTarget || !InsideClip(clip, point) || !g.Raycast(point))
      return;
    // Skipped graphics have already been counted, so raycasters that share a drawing canvas number
    // its graphics alike.
    if (g.canvas() != canvas)  // a nested canvas answers for its own graphics
      return;
    if (!CanvasGroup::BlocksRaycasts(g.gameObject()))
      return;
    RaycastResult hit;
    hit.gameObject = Ref<GameObject>(&g.gameObject());
    hit.graphic = Ref<Graphic>(&g);
    hit.module = Ref<GraphicRaycaster>(module);
    hit.canvas = Ref<Canvas>(drawing);
    hit.screenPosition = point;
    if (const RectTransform* rt = g.rectTransform()) {
      hit.worldPosition = RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, point)
                              .value_or(glm::vec3(point, 0.0f));
    }
    hit.depth = depth;
    hit.sortingOrder = drawing->effectiveSortingOrder();
    hit.renderMode = drawing->effectiveRenderMode();
    results->push_back(std::move(hit));
  }
};

}  // namespace

void GraphicRaycaster::OnEnable() {
  auto& registry = Registry();
  // Removing this raycaster before adding it keeps one entry per instance even if it is enabled
  // twice; entries whose object is gone are dropped in the same pass.
  std::erase_if(registry,
                [this](const Ref<GraphicRaycaster>& r) { return r == nullptr || r == this; });
  registry.emplace_back(this);
}

void GraphicRaycaster::OnDisable() {
  std::erase_if(Registry(),
                [this](const Ref<GraphicRaycaster>& r) { return r == nullptr || r == this; });
}

std::vector<GraphicRaycaster*> GraphicRaycaster::All() {
  std::vector<GraphicRaycaster*> out;
  All(out);
  return out;
}

void GraphicRaycaster::All(std::vector<GraphicRaycaster*>& out) {
  out.clear();
  auto& registry = Registry();
  // Dead references must go first, because the loop below dereferences each entry.
  std::erase_if(registry, [](const Ref<GraphicRaycaster>& r) { return r == nullptr; });
  for (const Ref<GraphicRaycaster>& r : registry) {
    if (r->isActiveAndEnabled())
      out.push_back(r.get());
  }
}

Canvas* GraphicRaycaster::canvas() const {
  for (Canvas* c : gameObject().EachComponent<Canvas>()) {
    if (c->enabled())
      return c;
  }
  return nullptr;
}

Ref<Component> GraphicRaycaster::eventCamera() const {
  const Canvas* c = canvas();
  return c != nullptr ? c->eventCamera() : Ref<Component>();
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData,
                               std::vector<RaycastResult>& results) {
  Canvas* own = canvas();
  if (own == nullptr || !own->isActiveAndEnabled())
    return;
  // Rectangles as the screen will show them; once a frame is enough for every pointer.
  if (laidOutFrame_ != Time::frameCount()) {
    own->UpdateLayout();
    laidOutFrame_ = Time::frameCount();
  }
  Canvas& drawing = own->drawingCanvas();
  std::optional<Rect> clip;
  // Starts at the parent because Visit adds the masks on the drawing canvas's own object.
  for (const GameObject* o = ParentObject(drawing.gameObject()); o != nullptr; o = ParentObject(*o))
    AddMasks(*o, clip);

  Walk walk;
  walk.module = this;
  walk.canvas = own;
  walk.drawing = &drawing;
  walk.point = eventData.position;
  walk.results = &results;
  walk.Visit(drawing.gameObject(), clip, true);
}

}  // namespace Platform
