// Values that effects draw per particle: a constant, a range of two constants, a curve or a band
// between two curves (min-max curve), and the colour counterparts (min-max gradient). Each is
// read at a time with a random factor in [0, 1] that picks a point between the two bounds, so a
// particle keeps its own place in the band for its whole life. Stored as
// {"mode", "constantMin", "constantMax", "curveMultiplier", "curveMin", "curveMax"} and
// {"mode", "colorMin", "colorMax", "gradientMin", "gradientMax"}.
#pragma once

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Gradient.h"
#include "platform/serialize/Fields.h"
#include "platform/serialize/Json.h"

namespace Platform {

enum class MinMaxCurveMode : int { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };

struct MinMaxCurve {
  MinMaxCurveMode mode = MinMaxCurveMode::Constant;
  float constantMin = 0.0f;
  /// The value of a Constant.
  float constantMax = 0.0f;
  float curveMultiplier = 1.0f;
  AnimationCurve curveMin;
  /// The curve of a Curve.
  AnimationCurve curveMax;
  KEL_FIELDS(mode, constantMin, constantMax, curveMultiplier, curveMin, curveMax)

  static MinMaxCurve FromConstant(float value);
  static MinMaxCurve FromConstants(float min, float max);
  static MinMaxCurve FromCurve(AnimationCurve curve, float multiplier = 1.0f);
  static MinMaxCurve FromCurves(AnimationCurve min, AnimationCurve max, float multiplier = 1.0f);

  /// The value at `time`; `lerpFactor` (0..1) picks between the bounds of a two-bound mode.
  float Evaluate(float time, float lerpFactor = 0.5f) const;
};

enum class MinMaxGradientMode : int {
  Color = 0,
  Gradient = 1,
  TwoColors = 2,
  TwoGradients = 3,
  /// A colour of `gradientMax` at the random factor, whatever the time.
  RandomColor = 4,
};

struct MinMaxGradient {
  MinMaxGradientMode mode = MinMaxGradientMode::Color;
  Color colorMin;
  /// The colour of a Color.
  Color colorMax;
  Gradient gradientMin;
  /// The gradient of a Gradient.
  Gradient gradientMax;
  KEL_FIELDS(mode, colorMin, colorMax, gradientMin, gradientMax)

  static MinMaxGradient FromColor(Color color);
  static MinMaxGradient FromColors(Color min, Color max);
  static MinMaxGradient FromGradient(Gradient gradient);
  static MinMaxGradient FromGradients(Gradient min, Gradient max);

  Color Evaluate(float time, float lerpFactor = 0.5f) const;
};

/// Component-wise linear blend, `t` clamped to [0, 1].
Color LerpColor(const Color& a, const Color& b, float t);
/// Component-wise product (tints).
Color MultiplyColor(const Color& a, const Color& b);

}  // namespace Platform
