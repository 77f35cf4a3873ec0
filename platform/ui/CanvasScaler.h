// Sets the scale factor of the root canvas on its object: canvas units per screen pixel, so one
// layout made for a portrait reference resolution fits every phone.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Platform {

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  /// ConstantPixelSize: the factor itself.
  float scaleFactor = 1.0f;
  /// ScaleWithScreenSize: the resolution the layout was made for.
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// 0 matches the width, 1 the height, between blends them (in log space).
  float matchWidthOrHeight = 0.0f;
  /// ConstantPhysicalSize: one canvas unit is one of these.
  Unit physicalUnit = Unit::Points;
  float fallbackScreenDPI = 96.0f;
  float defaultSpriteDPI = 96.0f;
  float referencePixelsPerUnit = 100.0f;
  KEL_FIELDS(uiScaleMode, scaleFactor, referenceResolution, screenMatchMode, matchWidthOrHeight,
             physicalUnit, fallbackScreenDPI, defaultSpriteDPI, referencePixelsPerUnit)

  std::string TypeName() const override { return "CanvasScaler"; }

  /// The scale factor for a screen of this size and density.
  float ComputeScaleFactor(glm::vec2 screenSize, float dpi) const;
  /// The reference pixels per unit that goes with it (sliced borders).
  float ComputeReferencePixelsPerUnit() const;
};

}  // namespace Platform
