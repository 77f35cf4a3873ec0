/*
 * Checks how MinMaxCurve and MinMaxGradient turn a time and a random factor into one value, and
 * how they are read from JSON. The factor is passed in by the caller, which makes every expected
 * result exact and repeatable. The mode decides which stored fields take part and whether time,
 * factor or both matter. The first two tests walk through tables of modes built by the From
 * functions; the last one covers partial, malformed and round-tripped JSON.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/animation/MinMax.h"

namespace {

using Platform::AnimationCurve;
using Platform::Color;
using Platform::Gradient;
using Platform::Json;
using Platform::MinMaxCurve;
using Platform::MinMaxGradient;

TEST(MinMaxCurveTest, EveryModeReadsTimeAndRandomFactorAsItShould) {
  // Gives 10 × time, so the sampled value is easy to tell from the flat curve's constant 2.
  const AnimationCurve up = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 10.0f);
  const AnimationCurve flat = AnimationCurve::Constant(0.0f, 1.0f, 2.0f);
  struct Case {
    const char* what;
    MinMaxCurve curve;
    float time;
    float factor;
    float expected;
  };
  // The factor picks a point between the low and high end: -1 + 0.25 × 2 = -0.5. A factor of 7 is
  // held at 1, giving the upper end, 4. For the band at 0.5 the curves read 2 and 5, so half way
  // is 3.5. The last argument of the curve builders multiplies the result: 5 × 2 = 10 for the
  // single curve, 10 × 0.5 = 5 for the band.
  const std::vector<Case> cases = {
      {"constant ignores time and factor", MinMaxCurve::FromConstant(3.0f), 0.7f, 0.1f, 3.0f},
      {"two constants, low end", MinMaxCurve::FromConstants(-1.0f, 1.0f), 0.5f, 0.0f, -1.0f},
      {"two constants, a quarter in", MinMaxCurve::FromConstants(-1.0f, 1.0f), 0.5f, 0.25f, -0.5f},
      {"two constants, factor clamped", MinMaxCurve::FromConstants(2.0f, 4.0f), 0.0f, 7.0f, 4.0f},
      {"curve at its middle, scaled", MinMaxCurve::FromCurve(up, 2.0f), 0.5f, 0.9f, 10.0f},
      {"curve ignores the factor", MinMaxCurve::FromCurve(up), 0.3f, 0.0f, 3.0f},
      {"band between two curves", MinMaxCurve::FromCurves(flat, up), 0.5f, 0.5f, 3.5f},
      {"band, upper curve, scaled", MinMaxCurve::FromCurves(flat, up, 0.5f), 1.0f, 1.0f, 5.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.curve.Evaluate(c.time, c.factor), c.expected, 1e-5f) << c.what;
}

TEST(MinMaxGradientTest, EveryModeReadsTimeAndRandomFactorAsItShould) {
  Gradient blackToWhite;
  blackToWhite.SetKeys({{Color{0, 0, 0, 1}, 0.0f}, {Color{1, 1, 1, 1}, 1.0f}}, {{1.0f, 0.0f}});
  Gradient redFading;
  // Stays red throughout while its alpha falls from 1 to 0, so colour and alpha can be told apart
  // in the mix.
  redFading.SetKeys({{Color{1, 0, 0, 1}, 0.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
  const Color red{1, 0, 0, 1};
  const Color blue{0, 0, 1, 0};
  struct Case {
    const char* what;
    MinMaxGradient gradient;
    float time;
    float factor;
    Color expected;
  };
  // Two plain colours ignore time and mix by the factor, alpha included. Between gradients each is
  // sampled at the time first: at 1.0 that is white with alpha 1 and red with alpha 0, whose mean
  // is (1, 0.5, 0.5, 0.5).
  const std::vector<Case> cases = {
      {"colour", MinMaxGradient::FromColor(red), 0.5f, 0.5f, red},
      {"two colours, a quarter in", MinMaxGradient::FromColors(red, blue), 0.9f, 0.25f,
       Color{0.75f, 0.0f, 0.25f, 0.75f}},
      {"gradient at its middle", MinMaxGradient::FromGradient(blackToWhite), 0.5f, 0.0f,
       Color{0.5f, 0.5f, 0.5f, 1.0f}},
      {"between two gradients", MinMaxGradient::FromGradients(blackToWhite, redFading), 1.0f, 0.5f,
       Color{1.0f, 0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    const Color got = c.gradient.Evaluate(c.time, c.factor);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.what;
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.what;
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.what;
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.what;
  }
  MinMaxGradient random = MinMaxGradient::FromGradient(blackToWhite);
  // Changing the mode alone keeps the stored gradient. The factor now takes the place of time:
  // time 0 would be black, but 0.8 reads 0.8.
  random.mode = Platform::MinMaxGradientMode::RandomColor;
  EXPECT_NEAR(random.Evaluate(0.0f, 0.8f).r, 0.8f, 1e-5f) << "the factor picks the colour";
}

TEST(MinMaxTest, ReadFromJsonAndKeepDefaultsForWhatIsMissingOrWrong) {
  MinMaxCurve curve;
  // Stored mode 2 mixes between the two curves. Each has one key, so they read 0 and 4 at any
  // time; half way is 2, and the multiplier of 2 makes it 4.
  ASSERT_TRUE(Platform::FromJson(Json{{"mode", 2},
                                      {"curveMultiplier", 2},
                                      {"curveMin", {{"keys", {{{"time", 0}, {"value", 0}}}}}},
                                      {"curveMax", {{"keys", {{{"time", 0}, {"value", 4}}}}}}},
                                 curve));
  EXPECT_FLOAT_EQ(curve.Evaluate(0.3f, 0.5f), 4.0f);

  // Uses 5 so that a kept value cannot be mistaken for a default. The return value of the read is
  // left open here; what counts is that the constant survives.
  MinMaxCurve bad = MinMaxCurve::FromConstant(5.0f);
  Platform::FromJson(Json{{"constantMax", "five"}}, bad, "test");
  EXPECT_FLOAT_EQ(bad.Evaluate(0.0f), 5.0f) << "a field of the wrong shape keeps its value";
  bad.mode = static_cast<Platform::MinMaxCurveMode>(42);
  EXPECT_FLOAT_EQ(bad.Evaluate(0.0f), 5.0f) << "an unknown stored mode reads as the constant";

  MinMaxGradient colours;
  // For gradients mode 2 means two colours, so a factor of 0.5 between black and white gives 0.5.
  ASSERT_TRUE(Platform::FromJson(Json{{"mode", 2},
                                      {"colorMin", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}}},
                                      {"colorMax", {{"r", 1}, {"g", 1}, {"b", 1}, {"a", 1}}}},
                                 colours));
  EXPECT_FLOAT_EQ(colours.Evaluate(0.0f, 0.5f).g, 0.5f);

  const MinMaxCurve original = MinMaxCurve::FromConstants(1.0f, 3.0f);
  MinMaxCurve back;
  ASSERT_TRUE(Platform::FromJson(Platform::ToJson(original), back));
  // The midpoint of 1 and 3 depends on both ends and on the mode, so losing one of them in JSON
  // would show.
  EXPECT_FLOAT_EQ(back.Evaluate(0.0f, 0.5f), 2.0f);
}

}  // namespace
