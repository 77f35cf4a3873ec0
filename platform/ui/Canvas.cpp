/*
 * Places UI trees on the screen and turns them into draw lists. Enabled canvases sit in a shared
 * registry; each frame the roots among them are fitted to the screen or camera, then their
 * rectangles are placed and layout controllers run. Drawing walks the same tree, carrying a clip
 * and merging graphics into batches, and stops at nested canvases that sort for themselves. The
 * screen-point helpers convert between pixels and rectangles through the canvas's camera, and the
 * clipping here relies on them, so layout has to run before drawing or hit tests.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/object/KnownCast.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ILayout.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/UiCamera.h"
#include "platform/window/Screen.h"

namespace Platform {

namespace {

// Canvases in the order they were last enabled. An entry can turn null when its canvas goes away,
// so readers skip or erase null entries.
std::vector<Ref<Canvas>>& Registry() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

// At least one pixel each way, because PlaceRoot divides by the size.
glm::vec2 ScreenSize() {
  return {static_cast<float>(std::max(1, Screen::width())),
          static_cast<float>(std::max(1, Screen::height()))};
}

/// The nearest enabled canvas on `object` or above it.
Canvas* NearestCanvas(const GameObject* object) {
  // The walk starts at the object itself, so callers looking for an enclosing canvas pass the
  // parent. Only the component's enabled flag counts here, not whether its object is active.
  for (const GameObject* o = object; o != nullptr;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    for (Canvas* c : o->EachComponent<Canvas>()) {
      if (c->enabled())
        return c;
    }
  }
  return nullptr;
}

const GameObject* ParentObject(const GameObject& o) {
  return o.transform().parent() ? &o.transform().parent()->gameObject() : nullptr;
}

// Calls f on live, enabled components in component order. It does not look at whether the object
// is active; callers test that themselves.
template <class F>
void ForEachEnabled(const GameObject& object, F&& f) {
  for (const auto& c : object.components()) {
    if (c->destroyed() || !c->enabled())
      continue;
    f(*c);
  }
}

// Rectangles that do not meet give a zero-size rectangle, not nullopt, because an absent clip
// means unclipped. For example, x ranges 0 to 10 and 20 to 30 give lo 20 and hi 10, so the result
// has width 0.
std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
  const glm::vec2 lo = glm::max(a.min(), b.min());
  const glm::vec2 hi = glm::min(a.max(), b.max());
  if (hi.x < lo.x || hi.y < lo.y)
    return Rect{lo.x, lo.y, 0.0f, 0.0f};
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Edges that only touch do not overlap. A zero-size rectangle strictly inside the other still
// does, so an empty clip needs its own test in EmitGraphic.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// ---- layout passes ---------------------------------------------------------------------------

/// The layout walks ask this of every element and component of every canvas each frame.
template <class Target, class Source>
Target* As(Source& object) {
  return KnownCast<Target>(&object);
}

/// The rectangle `rt`'s children lay out in: its own, less the unsafe strips when it keeps
/// them clear.
Rect ChildArea(const RectTransform& rt) {
  auto* safe = rt.gameObject().GetComponent<SafeArea>();
  return safe != nullptr && safe->enabled() ? safe->ChildArea(rt) : rt.rect();
}

/// Places every rectangle under `t` in its parent's rectangle; true when any layout
/// controller or element is active below (the caller then runs the layout passes).
bool PlaceTree(Transform& t) {
  auto* rt = As<RectTransform>(t);
  if (rt == nullptr)
    return false;
  bool layoutComponents = false;
  // Inactive objects are still placed below, but their controllers do not call for the layout
  // passes.
  if (t.gameObject().activeInHierarchy()) {
    ForEachEnabled(t.gameObject(), [&](Component& c) {
      if (As<ILayoutController>(c) != nullptr)
        layoutComponents = true;
    });
  }
  const Rect r = ChildArea(*rt);
  for (Transform* child : t.children()) {
    if (auto* crt = As<RectTransform>(*child)) {
      crt->Layout(r);
      // The recursive call stands first so that || cannot skip it: once one child has reported a
      // controller, later siblings must still be placed.
      layoutComponents = PlaceTree(*crt) || layoutComponents;
    }
  }
  return layoutComponents;
}

// Measures one axis, children before parents, so that a group can add up sizes its children have
// already worked out. Inactive subtrees are left out.
void CalculateInputs(Transform& t, bool horizontal) {
  if (As<RectTransform>(t) == nullptr || !t.gameObject().activeInHierarchy())
    return;
  for (Transform* child : t.children())
    CalculateInputs(*child, horizontal);
  ForEachEnabled(t.gameObject(), [&](Component& c) {
    if (auto* e = As<ILayoutElement>(c)) {
      if (horizontal)
        e->CalculateLayoutInputHorizontal();
      else
        e->CalculateLayoutInputVertical();
    }
  });
}

// Applies one axis from the top down. Controllers act on an object before its children are placed,
// so the children see the final size of their parent.
void ControlTree(Transform& t, bool horizontal) {
  auto* rt = As<RectTransform>(t);
  if (rt == nullptr)
    return;
  if (t.gameObject().activeInHierarchy()) {
    ForEachEnabled(t.gameObject(), [&](Component& c) {
      if (auto* controller = As<ILayoutController>(c)) {
        if (horizontal)
          controller->SetLayoutHorizontal();
        else
          controller->SetLayoutVertical();
      }
    });
  }
  // Read after the controllers ran, since a fitter may just have resized this rectangle.
  const Rect r = ChildArea(*rt);
  for (Transform* child : t.children()) {
    if (auto* crt = As<RectTransform>(*child)) {
      crt->Layout(r);
      ControlTree(*crt, horizontal);
    }
  }
}

// ---- drawing ---------------------------------------------------------------------------------

struct DrawContext {
  // One walk serves two uses: with graphics set it only collects pointers, otherwise it writes
  // geometry to list, which must then be set.
  const Canvas* self = nullptr;
  std::vector<Graphic*>* graphics = nullptr;  // order only
  UiDrawList* list = nullptr;
  // Absent means no mask applies; present with zero size means nothing shows.
  std::optional<Rect> clip;
};

// Culls one graphic by clip and alpha, then either records it or appends its mesh in world space
// to the draw list.
void EmitGraphic(Graphic& graphic, DrawContext& ctx) {
  RectTransform* rt = graphic.rectTransform();
  if (rt == nullptr)
    return;
  if (ctx.clip) {
    if (ctx.clip->width <= 0.0f || ctx.clip->height <= 0.0f)
      return;
    if (!Overlaps(*ctx.clip, RectTransformUtility::ScreenRect(*rt)))
      return;
  }
  const float alpha = CanvasGroup::GetEffectiveAlpha(graphic.gameObject());
  if (alpha <= 0.0f)
    return;
  // Returns before Rebuild, so collecting the order builds no meshes. A graphic whose mesh would
  // turn out empty is therefore still listed.
  if (ctx.graphics != nullptr) {
    ctx.graphics->push_back(&graphic);
    return;
  }
  const UiMeshBuilder& mesh = graphic.Rebuild();
  if (mesh.indices().empty())
    return;
  UiDrawList& list = *ctx.list;
  std::shared_ptr<const Texture2D> texture = graphic.mainTexture();
  // Untextured graphics share the white texture, so neighbours among them can fall into one batch.
  if (!texture)
    texture = UiWhiteTexture();
  // Only the last batch may be extended, because joining an earlier one would change what is drawn
  // on top. With one clip, textures A, A, B, A make three batches.
  if (list.batches.empty() || list.batches.back().texture != texture ||
      list.batches.back().clip != ctx.clip) {
    UiBatch batch;
    batch.texture = texture;
    batch.clip = ctx.clip;
    batch.firstIndex = static_cast<uint32_t>(list.indices.size());
    list.batches.push_back(std::move(batch));
  }
  const glm::mat4 m = rt->localToWorldMatrix();
  // Mesh indices count from the mesh's own first vertex, so they are shifted by the vertices
  // already in the list. After 8 vertices, a triangle 0, 1, 2 becomes 8, 9, 10.
  const auto base = static_cast<uint32_t>(list.vertices.size());
  for (UiVertex v : mesh.vertices()) {
    v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
    // The group alpha multiplies the vertex alpha: 200 at a group alpha of 0.5 becomes 100.
    v.color.a = static_cast<uint8_t>(std::lround(static_cast<float>(v.color.a) * alpha));
    list.vertices.push_back(v);
  }
  for (uint32_t i : mesh.indices())
    list.indices.push_back(base + i);
  list.batches.back().indexCount += static_cast<uint32_t>(mesh.indices().size());
}

// Draws an object's own graphics, then its children in order, so later siblings land on top.
// Nested canvases without overrideSorting are walked like ordinary objects and share this list.
void DrawTree(GameObject& object, DrawContext& ctx, bool isStart) {
  if (!object.activeInHierarchy())
    return;
  // The starting canvas may itself override sorting, and without this exception its own list would
  // stay empty.
  if (!isStart) {
    for (Canvas* c : object.EachComponent<Canvas>()) {
      if (c->enabled() && c->overrideSorting)
        return;  // draws in its own list
    }
  }
  // Saved so that masks on this object affect its subtree and not its later siblings.
  const std::optional<Rect> outerClip = ctx.clip;
  // Masks are applied before the components are drawn, so an object's own graphics are clipped
  // too. Several masks intersect.
  for (RectMask2D* mask : object.EachComponent<RectMask2D>()) {
    if (!mask->enabled())
      continue;
    const Rect r = mask->ScreenRect();
    ctx.clip = ctx.clip ? Intersect(*ctx.clip, r) : r;
  }
  for (const auto& c : object.components()) {
    if (c->destroyed() || !c->enabled())
      continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get()))
      EmitGraphic(*g, ctx);
  }
  for (Transform* child : object.transform().children())
    DrawTree(child->gameObject(), ctx, false);
  ctx.clip = outerClip;
}

/// The clip of masks above a canvas that draws its own list.
std::optional<Rect> InheritedClip(const GameObject& object) {
  // Starts above the object because DrawTree applies the object's own masks. The walk goes on past
  // other canvases up to the top of the hierarchy.
  std::optional<Rect> clip;
  for (const GameObject* o = ParentObject(object); o != nullptr; o = ParentObject(*o)) {
    for (RectMask2D* mask : o->EachComponent<RectMask2D>()) {
      if (!mask->enabled())
        continue;
      const Rect r = mask->ScreenRect();
      clip = clip ? Intersect(*clip, r) : r;
    }
  }
  return clip;
}

}  // namespace

// ---- Canvas ----------------------------------------------------------------------------------

void Canvas::OnEnable() {
  auto& registry = Registry();
  // Removing this canvas first keeps it from being listed twice; null entries go at the same time.
  std::erase_if(registry, [this](const Ref<Canvas>& r) { return r == nullptr || r == this; });
  registry.emplace_back(this);
}

void Canvas::OnDisable() {
  std::erase_if(Registry(), [this](const Ref<Canvas>& r) { return r == nullptr || r == this; });
}

std::vector<Canvas*> Canvas::AllCanvases() {
  auto& registry = Registry();
  std::erase_if(registry, [](const Ref<Canvas>& r) { return r == nullptr; });
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& r : registry) {
    if (r->isActiveAndEnabled())
      out.push_back(r.get());
  }
  return out;
}

std::vector<Canvas*> Canvas::DrawnCanvases() {
  std::vector<Canvas*> out;
  DrawnCanvases(out);
  return out;
}

void Canvas::DrawnCanvases(std::vector<Canvas*>& out) {
  out.clear();
  auto& registry = Registry();
  std::erase_if(registry, [](const Ref<Canvas>& r) { return r == nullptr; });
  for (const Ref<Canvas>& r : registry) {
    if (r->isActiveAndEnabled() && (r->isRootCanvas() || r->overrideSorting))
      out.push_back(r.get());
  }
  // The instance id breaks every tie, so an unstable sort (which needs no buffer) is enough.
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    // Compares the effective mode and order, so a nested canvas that overrides sorting is ranked
    // in its root's mode but by its own order.
    const int ra = DrawRank(a->effectiveRenderMode()), rb = DrawRank(b->effectiveRenderMode());
    if (ra != rb)
      return ra < rb;
    const int sa = a->effectiveSortingOrder(), sb = b->effectiveSortingOrder();
    if (sa != sb)
      return sa < sb;
    return a->InstanceId() < b->InstanceId();
  });
}

void Canvas::UpdateAllLayouts() {
  // Every frame: walked in place rather than through a list of the active ones.
  auto& registry = Registry();
  bool stale = false;
  // An index and a freshly read size stay valid if layout code enables a canvas and the vector
  // grows. Null entries are only noted here and erased after the loop, since erasing now would
  // shift the rest.
  for (size_t i = 0; i < registry.size(); ++i) {
    Canvas* c = registry[i].get();
    if (c == nullptr) {
      stale = true;
      continue;
    }
    if (c->isActiveAndEnabled() && c->isRootCanvas())
      c->UpdateLayout();
  }
  if (stale)
    std::erase_if(registry, [](const Ref<Canvas>& r) { return r == nullptr; });
}

// Depends on the enabled state of the canvases above: disabling the only enclosing canvas turns a
// nested one into a root.
bool Canvas::isRootCanvas() const {
  const GameObject* parent = ParentObject(gameObject());
  return parent == nullptr || NearestCanvas(parent) == nullptr;
}

Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  // Keeps climbing after a match, so the last canvas found, the outermost, wins. The break leaves
  // only the component loop.
  for (const GameObject* o = ParentObject(gameObject()); o != nullptr; o = ParentObject(*o)) {
    for (Canvas* c : o->EachComponent<Canvas>()) {
      if (c->enabled()) {
        root = c;
        break;
      }
    }
  }
  return *root;
}

const Canvas& Canvas::rootCanvas() const {
  return const_cast<Canvas*>(this)->rootCanvas();
}

float Canvas::scaleFactor() const {
  // PlaceRoot sets this field on roots only, so a nested canvas has to read its root's value
  // instead of its own.
  return isRootCanvas() ? scaleFactor_ : rootCanvas().scaleFactor_;
}

float Canvas::referencePixelsPerUnit() const {
  return isRootCanvas() ? referencePixelsPerUnit_ : rootCanvas().referencePixelsPerUnit_;
}

RenderMode Canvas::effectiveRenderMode() const {
  const Canvas& root = rootCanvas();
  // A camera canvas whose camera gives no view is drawn as an overlay, matching PlaceRoot, which
  // then fits it to the whole screen.
  if (root.renderMode == RenderMode::ScreenSpaceCamera && !UiCamera::Get(root.worldCamera))
    return RenderMode::ScreenSpaceOverlay;
  return root.renderMode;
}

// Unlike the effective mode, this starts from the root's stored mode. Only a world-space canvas
// falls back to the main camera; a camera canvas without a usable one returns none.
Ref<Component> Canvas::eventCamera() const {
  const Canvas& root = rootCanvas();
  switch (root.renderMode) {
    case RenderMode::ScreenSpaceOverlay:
      return {};
    case RenderMode::ScreenSpaceCamera:
      return UiCamera::Get(root.worldCamera) ? Ref<Component>(root.worldCamera) : nullptr;
    case RenderMode::WorldSpace:
      if (UiCamera::Get(root.worldCamera))
        return Ref<Component>(root.worldCamera);
      return Ref<Component>(Camera::main());
  }
  return {};
}

// Climbs to the nearest canvas that overrides sorting or is a root. A plain canvas inside an
// overriding one with order 5 reports 5, whatever its own sortingOrder says.
int Canvas::effectiveSortingOrder() const {
  for (const Canvas* c = this; c != nullptr;) {
    if (c->overrideSorting || c->isRootCanvas())
      return c->sortingOrder;
    const GameObject* parent = ParentObject(c->gameObject());
    c = parent ? NearestCanvas(parent) : nullptr;
  }
  return sortingOrder;
}

// Climbs by the same rule as effectiveSortingOrder, so the canvas returned is the one whose order
// applies.
Canvas& Canvas::drawingCanvas() {
  for (Canvas* c = this; c != nullptr;) {
    if (c->overrideSorting || c->isRootCanvas())
      return *c;
    const GameObject* parent = ParentObject(c->gameObject());
    c = parent ? NearestCanvas(parent) : nullptr;
  }
  return *this;
}

// Sets the scale factor, size and pose of a root canvas. The pose is worked out in world space and
// converted to the parent's space at the end.
void Canvas::PlaceRoot() {
  RectTransform* rt = gameObject().rectTransform();
  if (rt == nullptr)
    return;
  if (renderMode == RenderMode::WorldSpace) {
    // A world canvas keeps the size and pose it was given.
    scaleFactor_ = 1.0f;
    if (auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled())
      referencePixelsPerUnit_ = scaler->referencePixelsPerUnit;
    return;
  }
  // A camera canvas covers its camera's part of the screen; an overlay the whole screen.
  const std::optional<UiCamera::View> view =
      renderMode == RenderMode::ScreenSpaceCamera ? UiCamera::Get(worldCamera) : std::nullopt;
  // Holds x, y, width and height in pixels.
  const glm::vec4 area = view ? view->viewport : glm::vec4(glm::vec2(0.0f), ScreenSize());
  const glm::vec2 origin(area.x, area.y), size(area.z, area.w);
  float scale = 1.0f;
  referencePixelsPerUnit_ = 100.0f;
  if (auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
    scale = scaler->ComputeScaleFactor(size, Screen::dpi());
    referencePixelsPerUnit_ = scaler->ComputeReferencePixelsPerUnit();
  }
  // Written as a negated comparison so that NaN also fails it. The scale is a divisor below, so
  // zero, negative and infinite values fall back to 1 as well.
  if (!(scale > 1e-4f) || !std::isfinite(scale))
    scale = 1.0f;
  scaleFactor_ = scale;

  // The root rectangle: the area in canvas units, the pivot at its centre.
  rt->anchorMin = rt->anchorMax = glm::vec2(0.0f);
  rt->pivot = glm::vec2(0.5f);
  // A 1920 by 1080 area at scale 1.5 gives 1280 by 720 canvas units.
  rt->sizeDelta = size / scale;

  // For an overlay, world space is pixels: the pivot goes to the centre of the area, and a local
  // scale equal to the factor turns 1280 units back into 1920 pixels.
  glm::vec3 position(origin + size * 0.5f, 0.0f);
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 worldScale(scale);
  if (view) {
    // The plane at planeDistance that exactly fills the view, its axes along the screen's.
    const glm::vec2 centre2 = origin + size * 0.5f;
    glm::vec3 nearC, farC, nearR, farR, nearU, farU;
    // Each call yields the near and far points under one screen point: the centre, the middle of
    // the right edge and the middle of the top edge.
    UiCamera::ScreenLine(*view, centre2, nearC, farC);
    UiCamera::ScreenLine(*view, {origin.x + size.x, centre2.y}, nearR, farR);
    UiCamera::ScreenLine(*view, {centre2.x, origin.y + size.y}, nearU, farU);
    const glm::vec3 forward = glm::normalize(farC - nearC);
    const glm::vec3 centre = view->position + forward * planeDistance;
    // Finds where the line through a and b meets the plane through centre that faces along
    // forward. Since it uses both points of the line, it works for parallel and converging view
    // lines alike.
    auto onPlane = [&](glm::vec3 a, glm::vec3 b) {
      const glm::vec3 d = b - a;
      const float t = glm::dot(centre - a, forward) / glm::dot(d, forward);
      return a + d * t;
    };
    const glm::vec3 halfRight = onPlane(nearR, farR) - centre;
    const glm::vec3 halfUp = onPlane(nearU, farU) - centre;
    const glm::vec3 right = glm::normalize(halfRight);
    const glm::vec3 up = glm::normalize(halfUp);
    rotation = glm::quat_cast(glm::mat3(right, up, glm::cross(right, up)));
    // World length of one pixel on the plane. If halfUp is 50 long and the view 1000 pixels high,
    // a pixel is 50 / 500 = 0.1; at scale 2 a canvas unit is then 0.2.
    const float perPixel = glm::length(halfUp) / (size.y * 0.5f);
    worldScale = glm::vec3(perPixel * scale);
    position = centre;
  }
  Transform* parent = rt->parent();
  if (parent != nullptr) {
    // The transform stores local values, so the parent's position, rotation and scale are taken
    // out. An axis with zero parent scale is divided by 1 instead.
    position = glm::vec3(parent->worldToLocalMatrix() * glm::vec4(position, 1.0f));
    rotation = glm::inverse(parent->rotation()) * rotation;
    const glm::vec3 ps = parent->lossyScale();
    worldScale /= glm::vec3(ps.x != 0 ? ps.x : 1, ps.y != 0 ? ps.y : 1, ps.z != 0 ? ps.z : 1);
  }
  rt->localRotation = rotation;
  rt->localScale = worldScale;
  // The empty parent rectangle does no harm to the size: both anchors are at zero, so sizeDelta
  // alone decides it.
  rt->Layout(Rect{});
  rt->setAnchoredPosition3D(position);
}

void Canvas::UpdateLayout() {
  Canvas& root = rootCanvas();
  // Layout runs from the root because a nested rectangle depends on those above it. The second
  // call ends the recursion, as a root is its own rootCanvas.
  if (&root != this) {
    root.UpdateLayout();
    return;
  }
  PlaceRoot();
  RectTransform* rt = gameObject().rectTransform();
  if (rt == nullptr)
    return;
  // PlaceTree has placed every rectangle by now; without an active controller the four passes
  // below are skipped.
  if (!PlaceTree(*rt))
    return;
  // Layout groups and fitters: measure bottom-up, then size and place top-down, width first
  // since heights of wrapped text depend on it.
  CalculateInputs(*rt, true);
  ControlTree(*rt, true);
  CalculateInputs(*rt, false);
  ControlTree(*rt, false);
}

// Rebuilds the list in place, so the returned reference shows new contents after the next call.
// Mode, order and camera are filled in even when the early return leaves the list without
// geometry.
const UiDrawList& Canvas::BuildDrawList() {
  drawList_.Clear();
  drawList_.renderMode = effectiveRenderMode();
  drawList_.sortingOrder = effectiveSortingOrder();
  drawList_.camera = eventCamera();
  const glm::vec2 screen = ScreenSize();
  // Maps pixels straight to the screen with the origin at the bottom left: on a 1920 by 1080
  // screen, (960, 540) lands in the middle. Other modes get the identity.
  drawList_.overlayProjection =
      drawList_.renderMode == RenderMode::ScreenSpaceOverlay
          ? glm::ortho(0.0f, screen.x, 0.0f, screen.y, -10000.0f, 10000.0f)
          : glm::mat4(1.0f);
  if (!isActiveAndEnabled() || (!isRootCanvas() && !overrideSorting))
    return drawList_;
  UpdateLayout();
  DrawContext ctx;
  ctx.self = this;
  ctx.list = &drawList_;
  ctx.clip = InheritedClip(gameObject());
  DrawTree(gameObject(), ctx, true);
  return drawList_;
}

// Uses the same walk and inherited clip as BuildDrawList, so order and culling agree. It does not
// lay out first, so the rectangles must be current.
std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
  std::vector<Graphic*> graphics;
  if (!isActiveAndEnabled() || (!isRootCanvas() && !overrideSorting))
    return graphics;
  DrawContext ctx;
  ctx.self = this;
  ctx.graphics = &graphics;
  ctx.clip = InheritedClip(gameObject());
  DrawTree(gameObject(), ctx, true);
  return graphics;
}

std::optional<glm::vec2> Canvas::ScreenToCanvasPoint(glm::vec2 screen) const {
  const RectTransform* rt = rootCanvas().gameObject().rectTransform();
  if (rt == nullptr)
    return std::nullopt;
  return RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen);
}

glm::vec2 Canvas::CanvasToScreenPoint(glm::vec2 canvasPoint) const {
  const RectTransform* rt = rootCanvas().gameObject().rectTransform();
  if (rt == nullptr)
    return canvasPoint;
  const glm::vec3 world = rt->TransformPoint(glm::vec3(canvasPoint, 0.0f));
  // When the point has no screen position, the world x and y are returned instead.
  return WorldToScreenPoint(world).value_or(glm::vec2(world));
}

std::optional<glm::vec2> Canvas::WorldToScreenPoint(const glm::vec3& world) const {
  const Canvas& root = rootCanvas();
  // Overlay world space is already pixels, so z is simply dropped.
  if (root.renderMode == RenderMode::ScreenSpaceOverlay)
    return glm::vec2(world);
  // Also covers world canvases that use the main camera, since eventCamera makes that choice.
  if (auto view = UiCamera::Get(eventCamera()))
    return UiCamera::WorldToScreen(*view, world);
  if (root.renderMode == RenderMode::ScreenSpaceCamera)
    return glm::vec2(world);  // drawn as an overlay
  return std::nullopt;
}

// ---- RectMask2D ------------------------------------------------------------------------------

Rect RectMask2D::ScreenRect() const {
  const RectTransform* rt = gameObject().rectTransform();
  if (rt == nullptr)
    return Rect{};
  return RectTransformUtility::ScreenRect(*rt);
}

// ---- RectTransformUtility --------------------------------------------------------------------

namespace RectTransformUtility {

Canvas* FindCanvas(const GameObject& object) {
  return NearestCanvas(&object);
}

// Meets the rectangle's plane with the line of sight under the screen point. The result may lie
// outside the rectangle, because only the plane is tested.
std::optional<glm::vec3> ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                            glm::vec2 screen) {
  const glm::vec3 planePoint = rect.position();
  // The plane faces along the rectangle's rotated z axis.
  const glm::vec3 normal = rect.rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  const Canvas* canvas = FindCanvas(rect.gameObject());
  if (canvas != nullptr) {
    if (auto view = UiCamera::Get(canvas->eventCamera()))
      return UiCamera::ScreenToPlane(*view, screen, planePoint, normal);
  }
  // Overlay: world space is screen pixels; look straight along z.
  if (std::abs(normal.z) < 1e-6f)
    return std::nullopt;
  const glm::vec3 origin(screen, 0.0f);
  // Solves for the depth at which (x, y, t) lies on the plane. For an unrotated rectangle at z = 5
  // the normal is (0, 0, 1), so t is 5 and the point keeps its x and y.
  const float t = glm::dot(planePoint - origin, normal) / normal.z;
  return origin + glm::vec3(0.0f, 0.0f, t);
}

std::optional<glm::vec2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                            glm::vec2 screen) {
  auto world = ScreenPointToWorldPointInRectangle(rect, screen);
  if (!world)
    return std::nullopt;
  // The point lies in the rectangle's plane, so local z carries no information and is dropped.
  return glm::vec2(rect.InverseTransformPoint(*world));
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen) {
  auto local = ScreenPointToLocalPointInRectangle(rect, screen);
  // A missed plane counts as outside. Testing in local space keeps the answer right for rotated
  // and scaled rectangles.
  return local && rect.rect().Contains(*local);
}

std::optional<glm::vec2> WorldToScreenPoint(const RectTransform& rect, const glm::vec3& world) {
  const Canvas* canvas = FindCanvas(rect.gameObject());
  // Without a canvas, world units are taken as pixels, as for an overlay.
  if (canvas == nullptr)
    return glm::vec2(world);
  return canvas->WorldToScreenPoint(world);
}

Rect ScreenRect(const RectTransform& rect) {
  glm::vec3 corners[4];
  rect.GetWorldCorners(corners);
  const Canvas* canvas = FindCanvas(rect.gameObject());
  // Starts inverted, so the first projected corner sets both bounds.
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  int seen = 0;
  for (const glm::vec3& corner : corners) {
    auto p = canvas ? canvas->WorldToScreenPoint(corner) : std::optional<glm::vec2>(corner);
    // Corners with no screen position are left out, so a rectangle partly behind the camera gets
    // the box around its remaining corners.
    if (!p)
      continue;
    lo = glm::min(lo, *p);
    hi = glm::max(hi, *p);
    ++seen;
  }
  // With no corner projected, lo and hi still hold their inverted start values and must not be
  // used.
  if (seen == 0)
    return Rect{};
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace RectTransformUtility

}  // namespace Platform
