/*
 * Works out how a UI rectangle shows the 3D models beneath it. A stage stays listed in RenderScene
 * from Awake to OnDestroy, whether enabled or not. CurrentView checks that the stage can be seen
 * and builds one matrix from stage space to the whole screen's clip space. CollectModels walks the
 * hierarchy and sorts the renderers into those to draw and those the world cameras leave out.
 */
#include "platform/ui/UiModelStage.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace Platform {

namespace {

bool HasStage(const GameObject& object) {
  for ([[maybe_unused]] const UiModelStage* stage : object.EachComponent<UiModelStage>())
    return true;
  return false;
}

// Depth-first walk that appends and never clears the lists. `isStage` is true only for the
// starting object, whose own stage must not end the walk; a stage met further down does, together
// with everything below it.
void Collect(const GameObject& object, bool isStage, std::vector<MeshRenderer*>& meshes,
             std::vector<const Component*>& hidden, std::vector<LineRenderer*>* lines) {
  if (!object.activeInHierarchy() || (!isStage && HasStage(object)))
    return;
  for (const auto& owned : object.components()) {
    if (owned->destroyed())
      continue;
    Component* c = owned.get();
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      // Listed before the enabled and mesh tests, so a renderer that the stage does not draw is
      // still kept from the world cameras.
      hidden.push_back(mr);
      if (mr->enabled() && mr->mesh)
        meshes.push_back(mr);
    } else if (auto* line = dynamic_cast<LineRenderer*>(c)) {
      hidden.push_back(line);
      if (lines != nullptr && line->enabled())
        lines->push_back(line);
    } else if (dynamic_cast<ParticleSystem*>(c) != nullptr) {
      hidden.push_back(c);
    }
  }
  for (const Transform* child : object.transform().children())
    Collect(child->gameObject(), false, meshes, hidden, lines);
}

}  // namespace

void UiModelStage::Awake() {
  RenderScene::Get().stages.Add(*this);
}

void UiModelStage::OnDestroy() {
  RenderScene::Get().stages.Remove(*this);
}

std::optional<UiModelStage::View> UiModelStage::CurrentView(glm::ivec2 screen) const {
  const RectTransform* rt = gameObject().rectTransform();
  if (!isActiveAndEnabled() || rt == nullptr || screen.x <= 0 || screen.y <= 0)
    return std::nullopt;
  Canvas* nearest = RectTransformUtility::FindCanvas(gameObject());
  if (nearest == nullptr)
    return std::nullopt;
  // The nearest canvas may be nested in another; the checks below and the drawing order go by the
  // canvas that does the drawing.
  Canvas& canvas = nearest->drawingCanvas();
  if (!canvas.isActiveAndEnabled() || canvas.effectiveRenderMode() == RenderMode::WorldSpace)
    return std::nullopt;
  if (CanvasGroup::GetEffectiveAlpha(gameObject()) <= 0.0f)
    return std::nullopt;

  const Rect rect = RectTransformUtility::ScreenRect(*rt);
  // The visible part serves only as a test. On a screen 1920 wide, a rectangle from 1900 to 2100
  // keeps 20 columns and is drawn whole; one starting at 1920 leaves none.
  const glm::vec2 lo = glm::max(rect.min(), glm::vec2(0.0f));
  const glm::vec2 hi = glm::min(rect.max(), glm::vec2(screen));
  // Written as a negated "greater than" so that a NaN size fails too.
  if (!(rect.width > 0.0f && rect.height > 0.0f) || hi.x <= lo.x || hi.y <= lo.y)
    return std::nullopt;
  // A flattened stage (a scale of 0 on any axis) has no model space to draw in.
  const glm::mat4 stageToWorld = rt->localToWorldMatrix();
  // The matrix is inverted below, which needs a finite determinant that is not zero. The limit is
  // tiny because small scales are normal: 0.001 on each axis still gives 1e-9.
  const float det = glm::determinant(stageToWorld);
  if (!std::isfinite(det) || std::abs(det) < 1e-20f)
    return std::nullopt;

  View view;
  view.canvas = &canvas;
  view.rect = rect;
  view.worldToStage = glm::inverse(stageToWorld);
  // Keeps the near and far planes positive, as they are multiples of d: a distance of 6 gives 0.3
  // and 120.
  const float d = std::max(1e-3f, distance);
  view.eye = lookAt - glm::vec3(0.0f, 0.0f, d);
  // Looking along +z as the world's cameras do: GL camera space looks down -z.
  const glm::mat4 look = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
                         glm::translate(glm::mat4(1.0f), -view.eye);
  // The tangent of half the angle must be finite and above zero, hence the limits just inside 0
  // and 180 degrees.
  const float fov = glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f));
  const glm::mat4 projection =
      glm::perspectiveRH_NO(fov, rect.width / rect.height, d * 0.05f, d * 20.0f);
  // The view's clip space squeezed onto the rectangle's part of the whole screen, so the
  // drawing keeps its sub-pixel place and the viewport stays the screen.
  const glm::vec2 size(screen);
  // A 192x108 rectangle centred at (1440, 270) on a 1920x1080 screen gives centre (0.5, -0.5) and
  // extent 0.1, so it spans 0.4 to 0.6 across in clip space, which is pixels 1344 to 1536.
  const glm::vec2 centre = rect.center() / size * 2.0f - 1.0f;
  const glm::vec2 extent = rect.size() / size;
  const glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(centre, 0.0f)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(extent, 1.0f));
  // Applied from right to left. `place` acts before the division by w, so its translation is
  // scaled by w and comes out as the same shift at every depth.
  view.viewProjection = place * projection * look;
  return view;
}

void UiModelStage::CollectModels(std::vector<MeshRenderer*>& meshes,
                                 std::vector<const Component*>& hidden,
                                 std::vector<LineRenderer*>* lines) const {
  Collect(gameObject(), true, meshes, hidden, lines);
}

}  // namespace Platform
