// A sprite (or plain colour) in a rectangle: simple, nine-sliced, tiled or filled (a bar or a
// clock-wise sweep for timers and progress rings).
#pragma once

#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace Platform {

class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
  };
  /// fillOrigin: Horizontal 0 left, 1 right. Vertical 0 bottom, 1 top. Radial360: where the
  /// sweep starts, 0 bottom, 1 right, 2 top, 3 left. Radial90: the corner it turns around, 0
  /// bottom-left, 1 top-left, 2 top-right, 3 bottom-right. Radial180: the edge it turns
  /// around, 0 bottom, 1 left, 2 top, 3 right. Tiled repeats the whole sprite (borders too).

  std::shared_ptr<const Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  /// Sliced: draw the middle part.
  bool fillCenter = true;
  /// Sliced and tiled: more makes the borders and tiles smaller.
  float pixelsPerUnitMultiplier = 1.0f;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1.0f;
  KEL_FIELDS_DERIVED(Graphic, sprite, type, preserveAspect, fillCenter, pixelsPerUnitMultiplier,
                     fillMethod, fillOrigin, fillClockwise, fillAmount)

  std::string TypeName() const override { return "Image"; }
  std::shared_ptr<const Texture2D> mainTexture() const override;
  void PopulateMesh(UiMeshBuilder& mesh) override;

  /// The sprite's size in canvas units (its pixels over the canvas's pixels per unit).
  glm::vec2 NativeSize() const;
  /// Sizes the rectangle to the sprite's native size.
  void SetNativeSize();

 private:
  void Simple(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const;
  void Sliced(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const;
  void Tiled(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const;
  void Filled(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const;
  void RadialCorner(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c,
                    glm::vec2 partLo, glm::vec2 partHi, int corner, float amount) const;
  void RadialFan(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c, glm::vec2 partLo,
                 glm::vec2 partHi, glm::vec2 pivot, float loDegrees, float rangeDegrees,
                 float amount) const;
  float UnitsPerSpritePixel() const;
};

/// A whole texture (or a part of it) in a rectangle, e.g. a render target or a downloaded
/// picture.
class RawImage : public Graphic {
 public:
  std::shared_ptr<const Texture2D> texture;
  /// x, y, width, height in 0..1 texture coordinates.
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  KEL_FIELDS_DERIVED(Graphic, texture, uvRect)

  std::string TypeName() const override { return "RawImage"; }
  std::shared_ptr<const Texture2D> mainTexture() const override;
  void PopulateMesh(UiMeshBuilder& mesh) override;
};

}  // namespace Platform
