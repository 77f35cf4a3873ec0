// Obsolete: the first UI particle graphic, kept for content made with it; new effects use
// UiParticleRenderer and UiParticleEmitter. Each quad flies from a start point to an end point
// along velocityOverLife, blown aside by wind and gravity (in canvas-independent units) and
// wobbling across its line by noiseOverLife.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Gradient.h"
#include "platform/events/Event.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace Corvix {

class UiSimpleParticle : public Platform::Graphic {
 public:
  struct Quad {
    float lifetime = 1.0f;
    /// 0 at birth, 1 at death.
    float age = 0.0f;
    /// Random in [-1, 1]: how far and to which side the quad wobbles.
    float noise = 0.0f;
    float size = 1.0f;
    Platform::Color color;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    /// Unit vector across the start-to-end line.
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    KEL_FIELDS(lifetime, age, noise, size, color, start, end, right, position)
  };

  std::shared_ptr<const Platform::Sprite> sprite;
  glm::vec2 spriteSize{0.0f};
  /// Lifetime range in seconds.
  glm::vec2 startLife{1.0f, 1.0f};
  /// Size range.
  glm::vec2 startSize{1.0f, 1.0f};
  Platform::Gradient colorOverLife;
  Platform::AnimationCurve sizeOverLife = Platform::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  /// Turns, passed to sine and cosine as radians × 360 the way old content was tuned.
  Platform::AnimationCurve rotateOverLife;
  /// How far along start-to-end the quad is.
  Platform::AnimationCurve velocityOverLife =
      Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  Platform::AnimationCurve windOverLife;
  Platform::AnimationCurve gravityOverLife;
  Platform::AnimationCurve noiseOverLife;
  std::vector<Quad> quads;
  KEL_FIELDS_DERIVED(Graphic, sprite, spriteSize, startLife, startSize, colorOverLife, sizeOverLife,
                     rotateOverLife, velocityOverLife, windOverLife, gravityOverLife, noiseOverLife)

  /// A quad died.
  Platform::Event<> OnQuadStop;
  /// The last quad died.
  Platform::Event<> OnParticleStop;

  UiSimpleParticle();
  std::string TypeName() const override { return "Corvix.UiSimpleParticle"; }
  std::shared_ptr<const Platform::Texture2D> mainTexture() const override;
  void PopulateMesh(Platform::UiMeshBuilder& mesh) override;

  /// A quad of random lifetime and size (× `quadSize`) flying from start to end.
  void Add(glm::vec3 startPoint, glm::vec3 endPoint, Platform::Color quadColor, float quadSize);
  /// A white quad flying from `startPoint` to the origin.
  void Add(glm::vec3 startPoint);
  void Clear();

 protected:
  void Update() override;
};

}  // namespace Corvix
