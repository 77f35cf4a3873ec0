/*
 * Turns the scaler's settings into two plain numbers without touching a canvas: the scale factor
 * for a given screen and the matching pixels per unit for sprites. Both read the same mode and,
 * for physical sizes, the same unit table.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

float UnitsPerInch(CanvasScaler::Unit unit) {
  switch (unit) {
    case CanvasScaler::Unit::Centimeters:
      return 2.54f;
    case CanvasScaler::Unit::Millimeters:
      return 25.4f;
    case CanvasScaler::Unit::Inches:
      return 1.0f;
    case CanvasScaler::Unit::Points:
      return 72.0f;
    case CanvasScaler::Unit::Picas:
      return 6.0f;
  }
  return 72.0f;
}

}  // namespace

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor;
    case ScaleMode::ScaleWithScreenSize: {
      if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
      const glm::vec2 ratio = screen / referenceResolution;
      switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // Blending in log space makes half-way between double and half size come out at 1.
          const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
          const float logW = std::log2(ratio.x), logH = std::log2(ratio.y);
          // A 2160x1920 screen against a 1080x1920 reference gives logs 1 and 0; a match of 0.5
          // yields 2^0.5, about 1.41.
          return std::exp2(logW + (logH - logW) * match);
        }
        case ScreenMatchMode::Expand:
          return std::min(ratio.x, ratio.y);
        case ScreenMatchMode::Shrink:
          return std::max(ratio.x, ratio.y);
      }
      return 1.0f;
    }
    case ScaleMode::ConstantPhysicalSize: {
      const float density = dpi > 0.0f ? dpi : fallbackScreenDPI;
      // At 144 dpi with points this is 144 / 72 = 2.
      return density / UnitsPerInch(physicalUnit);
    }
  }
  return 1.0f;
}

float CanvasScaler::ComputeReferencePixelsPerUnit() const {
  // With the defaults and points: 100 * 72 / 96 = 75.
  if (uiScaleMode == ScaleMode::ConstantPhysicalSize && defaultSpriteDPI > 0.0f)
    return referencePixelsPerUnit * UnitsPerInch(physicalUnit) / defaultSpriteDPI;
  return referencePixelsPerUnit;
}

}  // namespace Platform
