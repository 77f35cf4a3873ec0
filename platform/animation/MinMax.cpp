/*
 * Builds min-max curves and gradients and reads them at a time and a random factor. The factories
 * set the mode and just the fields that mode reads, leaving the rest at their defaults. Evaluate
 * switches on the mode, and the single-value modes read the max field, so that is the one to fill
 * for them.
 */
#include "platform/animation/MinMax.h"

#include <algorithm>
#include <utility>

namespace Platform {

// The clamp keeps the result between the two colours; a factor of 1.5 gives `b`, not a colour
// beyond it.
Color LerpColor(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color MultiplyColor(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Both bounds get the value, so a later switch to TwoConstants still yields it.
MinMaxCurve MinMaxCurve::FromConstant(float value) {
  MinMaxCurve c;
  c.constantMin = value;
  c.constantMax = value;
  return c;
}

MinMaxCurve MinMaxCurve::FromConstants(float min, float max) {
  MinMaxCurve c;
  c.mode = MinMaxCurveMode::TwoConstants;
  c.constantMin = min;
  c.constantMax = max;
  return c;
}

MinMaxCurve MinMaxCurve::FromCurve(AnimationCurve curve, float multiplier) {
  MinMaxCurve c;
  c.mode = MinMaxCurveMode::Curve;
  c.curveMax = std::move(curve);
  c.curveMultiplier = multiplier;
  return c;
}

MinMaxCurve MinMaxCurve::FromCurves(AnimationCurve min, AnimationCurve max, float multiplier) {
  MinMaxCurve c;
  c.mode = MinMaxCurveMode::TwoCurves;
  c.curveMin = std::move(min);
  c.curveMax = std::move(max);
  c.curveMultiplier = multiplier;
  return c;
}

float MinMaxCurve::Evaluate(float time, float lerpFactor) const {
  const float f = std::clamp(lerpFactor, 0.0f, 1.0f);
  switch (mode) {
    case MinMaxCurveMode::Constant:
      return constantMax;
    case MinMaxCurveMode::TwoConstants:
      // Bounds 2 and 6 with a factor of 0.25 give 3. The multiplier scales curves only, not
      // constants.
      return constantMin + (constantMax - constantMin) * f;
    case MinMaxCurveMode::Curve:
      return curveMax.Evaluate(time) * curveMultiplier;
    case MinMaxCurveMode::TwoCurves: {
      const float lo = curveMin.Evaluate(time);
      const float hi = curveMax.Evaluate(time);
      // The multiplier applies after the blend: 1 and 3 at factor 0.5 with multiplier 10 give 20.
      return (lo + (hi - lo) * f) * curveMultiplier;
    }
  }
  // A stored mode that names none reads as the constant.
  return constantMax;
}

MinMaxGradient MinMaxGradient::FromColor(Color color) {
  MinMaxGradient g;
  g.colorMin = color;
  g.colorMax = color;
  return g;
}

MinMaxGradient MinMaxGradient::FromColors(Color min, Color max) {
  MinMaxGradient g;
  g.mode = MinMaxGradientMode::TwoColors;
  g.colorMin = min;
  g.colorMax = max;
  return g;
}

MinMaxGradient MinMaxGradient::FromGradient(Gradient gradient) {
  MinMaxGradient g;
  g.mode = MinMaxGradientMode::Gradient;
  g.gradientMax = std::move(gradient);
  return g;
}

MinMaxGradient MinMaxGradient::FromGradients(Gradient min, Gradient max) {
  MinMaxGradient g;
  g.mode = MinMaxGradientMode::TwoGradients;
  g.gradientMin = std::move(min);
  g.gradientMax = std::move(max);
  return g;
}

Color MinMaxGradient::Evaluate(float time, float lerpFactor) const {
  const float f = std::clamp(lerpFactor, 0.0f, 1.0f);
  switch (mode) {
    case MinMaxGradientMode::Color:
      return colorMax;
    case MinMaxGradientMode::Gradient:
      return gradientMax.Evaluate(time);
    case MinMaxGradientMode::TwoColors:
      return LerpColor(colorMin, colorMax, f);
    case MinMaxGradientMode::TwoGradients:
      // Both gradients are read at the same time before blending, alpha included.
      return LerpColor(gradientMin.Evaluate(time), gradientMax.Evaluate(time), f);
    case MinMaxGradientMode::RandomColor:
      // The factor serves as the position along the gradient, so a caller that keeps its factor
      // keeps its colour.
      return gradientMax.Evaluate(f);
  }
  return colorMax;
}

}  // namespace Platform
