// A UI rectangle that shows 3D models (a won ball in an opened chest). The mesh renderers on the
// active objects under the stage are drawn into its screen rectangle right after the draw list
// of the canvas holding it (later canvases cover them), over a depth buffer cleared there, lit by
// the scene's sun and ambient light. The world cameras always leave them out: they live in canvas
// space, so a disabled stage hides its models rather than handing them to the world.
// The stage's local space is the models' space: the eye sits at lookAt + (0, 0, -distance) and
// looks along +z, so a model of scale 1 shows at its size in model units, whatever the canvas
// scale. Scaling the stage (or anything above it) scales its rectangle and the models with it.
//
// Line renderers under a stage are drawn with its models (their widths in world units, which are
// the stage's own at a canvas scale of 1).
//
// Limits: overlay and camera canvases only (on a world canvas the models are drawn nowhere);
// particle systems under a stage are drawn nowhere; a canvas group hides the models at alpha 0
// but does not fade them; the stage's rotation on the canvas does not turn the view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"

namespace Platform {

class Canvas;
class LineRenderer;
class MeshRenderer;

class UiModelStage final : public Component {
 public:
  /// Vertical, in degrees.
  float fieldOfView = 30.0f;
  /// From the eye to lookAt, in model units.
  float distance = 6.0f;
  /// The point of the models' space drawn at the centre of the rectangle.
  glm::vec3 lookAt{0.0f};
  KEL_FIELDS(fieldOfView, distance, lookAt)

  std::string TypeName() const override { return "UiModelStage"; }

  /// How the stage draws this frame.
  struct View {
    /// The canvas whose draw list the models follow.
    Canvas* canvas = nullptr;
    /// The stage's rectangle on the screen, in pixels from the bottom-left corner; it may reach
    /// past the screen's edges (the renderer clips).
    Rect rect;
    /// Stage-local space to the clip space of the whole screen (the view fills `rect`).
    glm::mat4 viewProjection{1.0f};
    /// World to stage-local space; a model's matrix there is this times its own.
    glm::mat4 worldToStage{1.0f};
    /// The eye, in stage-local space.
    glm::vec3 eye{0.0f};
  };

  /// The view on a screen of `screen` pixels, after layout; none when the stage draws nothing:
  /// inactive or disabled, under no active canvas or a world canvas, hidden by a canvas group at
  /// alpha 0, or with no pixel of its rectangle on the screen.
  std::optional<View> CurrentView(glm::ivec2 screen) const;

  /// Appends, from the active objects under the stage (its own included), the enabled mesh
  /// renderers with a mesh to `meshes`, the enabled lines to `lines` (when given), and every
  /// mesh renderer, line and particle system to `hidden` (what the world cameras leave out). A
  /// nested stage keeps its own subtree.
  void CollectModels(std::vector<MeshRenderer*>& meshes, std::vector<const Component*>& hidden,
                     std::vector<LineRenderer*>* lines = nullptr) const;

 protected:
  // Listed from waking to destruction, so that it keeps its models from the world while
  // disabled.
  void Awake() override;
  void OnDestroy() override;

 private:
  bool UsesFrameLoop() const override { return false; }
};

}  // namespace Platform
