/*
 * Pins the numbers AnimationCurve and Gradient return between their keys, outside them and after a
 * trip through JSON. Most curve cases hand a curve and a list of time and value pairs to
 * ExpectSamples, which compares them within a small tolerance. Expected values are worked out by
 * hand from the keys, so a change in interpolation, wrapping or key sorting shows up as a wrong
 * number. Each test builds its own objects and shares no state with the others.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Gradient.h"

namespace {

using Platform::AnimationCurve;
using Platform::Gradient;
using Platform::Json;
using Platform::Keyframe;
using Platform::WrapMode;

struct Sample {
  float time;
  float value;
};

// Uses EXPECT rather than ASSERT, so one wrong sample does not hide the rest. The message gives
// only the time, so a caller looping over several curves has to add its own trace.
void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples) {
  for (const Sample& s : samples) {
    EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-5f) << "at t=" << s.time;
  }
}

TEST(AnimationCurve, LinearIsAStraightLineAndFlatOutside) {
  // The slope is (6 - 2) / (3 - 1) = 2 per second, so 2.9 s reads 2 + 1.9 × 2 = 5.8. Times before
  // 1 and after 3 hold the end values.
  ExpectSamples(
      AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f),
      {{1.0f, 2.0f}, {1.5f, 3.0f}, {2.0f, 4.0f}, {2.9f, 5.8f}, {0.0f, 2.0f}, {9.0f, 6.0f}});
  ExpectSamples(AnimationCurve::Constant(0.0f, 1.0f, 7.0f), {{-1.0f, 7.0f}, {0.3f, 7.0f}});
  // A curve without keys reads as 0, and a single key gives its value at every time.
  ExpectSamples(AnimationCurve(), {{0.5f, 0.0f}});
  ExpectSamples(AnimationCurve({{0.5f, 4.0f, 0, 0}}), {{0.0f, 4.0f}, {3.0f, 4.0f}});
}

TEST(AnimationCurve, HermiteSegmentsFollowTheTangentsScaledBySegmentLength) {
  // Flat ends: the classic smoothstep.
  ExpectSamples(AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f),
                {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}});
  // A slope of 1 leaving a key on a 2 s segment that ends flat at the same value: the bump at
  // the middle is h10(0.5) × 2 s × 1 = 0.25.
  AnimationCurve bump({{0.0f, 0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 0.0f, 0.0f}});
  ExpectSamples(bump, {{1.0f, 0.25f}, {2.0f, 0.0f}});
  // The same segment moved later in time reads the same.
  AnimationCurve later({{3.0f, 0.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 0.0f, 0.0f}});
  ExpectSamples(later, {{4.0f, 0.25f}});
  // Three keys: each segment uses its own pair.
  AnimationCurve three({{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}});
  // With flat tangents the middle of a segment is the mean of its two keys, and each key is hit
  // exactly where the segments meet.
  ExpectSamples(three, {{0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 5.0f}});
  // Keys at the same time make a step: the later key rules from that time on.
  AnimationCurve step({{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}});
  // The pair at t=1 forms a segment of zero length, which must not lead to a division by zero. At
  // exactly 1.0 the second key of the pair already counts.
  ExpectSamples(step, {{0.99f, 0.0f}, {1.0f, 1.0f}, {1.5f, 1.0f}});
  // An infinite slope holds the left value.
  AnimationCurve held({{0, 3, 0, INFINITY}, {1, 8, 0, 0}});
  // Feeding an infinite tangent into the Hermite formula would give infinity or NaN, so such a
  // segment has to be handled as a step: 3 up to the next key, then 8.
  ExpectSamples(held, {{0.5f, 3.0f}, {1.0f, 8.0f}});
}

TEST(AnimationCurve, EaseOutBackPassesTheEndValueAndSettlesOnIt) {
  // The last argument is the overshoot as a share of the value range, and the peak lies at 60% of
  // the duration. For the range 2 to 4 s and 10 to 20 with 0.2, that is 2 + 0.6 × 2 = 3.2 s and 20
  // + 0.2 × 10 = 22.
  const AnimationCurve curve = AnimationCurve::EaseOutBack(0.0f, 0.0f, 1.0f, 1.0f, 0.1f);
  EXPECT_NEAR(curve.Evaluate(0.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(curve.Evaluate(0.6f), 1.1f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(1.0f), 1.0f, 1e-6f);
  // Starts below the curve's first value so that the first comparison of the rise holds.
  float previous = -1.0f;
  float highest = 0.0f;
  for (int i = 0; i <= 100; ++i) {
    const float t = i / 100.0f;
    const float v = curve.Evaluate(t);
    highest = std::max(highest, v);
    // Sample 60 divides to exactly 0.6f, so the peak is judged as the end of the rise and sample
    // 61 is the first of the settle, compared against that peak.
    if (t <= 0.6f) {
      EXPECT_GE(v, previous) << "the rise wobbles at t=" << t;
    } else {
      EXPECT_LE(v, previous) << "the settle wobbles at t=" << t;
      EXPECT_GE(v, 1.0f) << "it settles from above, at t=" << t;
    }
    previous = v;
  }
  EXPECT_NEAR(highest, 1.1f, 1e-5f);
  // Scaled onto another range, the overshoot scales with it.
  EXPECT_NEAR(AnimationCurve::EaseOutBack(2.0f, 10.0f, 4.0f, 20.0f, 0.2f).Evaluate(3.2f), 22.0f,
              1e-4f);
}

TEST(AnimationCurve, WrapModesMapTimeOutsideTheKeys) {
  struct Case {
    WrapMode mode;
    std::vector<Sample> samples;
  };
  // The line rises from 0 to 1 over 2 s, so a value is the mapped time divided by 2. Loop maps 2.5
  // to 0.5 and -0.5 to 1.5, giving 0.25 and 0.75. PingPong runs back after the end, so 2.5 maps to
  // 1.5 and gives 0.75, while 4.5 is on the second way forward at 0.5 and gives 0.25.
  const std::vector<Case> cases{
      {WrapMode::Clamp, {{-1.0f, 0.0f}, {2.5f, 1.0f}}},
      {WrapMode::Default, {{-1.0f, 0.0f}, {2.5f, 1.0f}}},
      {WrapMode::ClampForever, {{-1.0f, 0.0f}, {2.5f, 1.0f}}},
      {WrapMode::Loop, {{2.5f, 0.25f}, {5.0f, 0.5f}, {-0.5f, 0.75f}}},
      {WrapMode::PingPong, {{2.5f, 0.75f}, {4.5f, 0.25f}, {-0.5f, 0.25f}, {3.0f, 0.5f}}},
  };
  for (const Case& c : cases) {
    AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);
    curve.preWrapMode = c.mode;
    curve.postWrapMode = c.mode;
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)));
    ExpectSamples(curve, c.samples);
  }
  // The two ends wrap on their own.
  AnimationCurve mixed = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);
  mixed.postWrapMode = WrapMode::Loop;
  ExpectSamples(mixed, {{-1.0f, 0.0f}, {3.0f, 0.5f}});
}

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
  AnimationCurve curve;
  // AddKey returns the index where the key landed, not the count: 0.0 goes in front of 1.0 and
  // gets 0 again, then 0.5 goes between them and gets 1.
  EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 0);
  EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
  EXPECT_EQ(curve.AddKey(0.5f, 5.0f), 1);
  // Stops the test here on a wrong count, because keys[2] below would read past the end.
  ASSERT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.keys[2].time, 1.0f);
  EXPECT_EQ(curve.startTime(), 0.0f);
  EXPECT_EQ(curve.endTime(), 1.0f);
}

TEST(AnimationCurve, JsonRoundTripAndShape) {
  AnimationCurve curve = AnimationCurve::EaseOutBack(0.0f, 0.0f, 1.0f, 1.0f);
  curve.postWrapMode = WrapMode::PingPong;
  const Json json = Platform::ToJson(curve);
  ASSERT_TRUE(json["keys"].is_array());
  EXPECT_EQ(json["keys"].size(), 3u);
  // The names are collected in iteration order, and the expected list is not alphabetical, so the
  // Json type has to keep fields in the order they were written.
  std::vector<std::string> keyFields;
  for (auto it = json["keys"][0].begin(); it != json["keys"][0].end(); ++it)
    keyFields.push_back(it.key());
  EXPECT_EQ(keyFields, (std::vector<std::string>{"time", "value", "inTangent", "outTangent"}));
  EXPECT_EQ(json["postWrapMode"], 4);

  AnimationCurve back;
  ASSERT_TRUE(Platform::FromJson(json, back));
  // Compares exactly, so the tangents and values must pass through JSON without rounding.
  EXPECT_EQ(back, curve);
}

TEST(AnimationCurve, HandWrittenJsonIsReadDefensively) {
  auto json = Platform::ParseJson(R"({"keys": [{"time": 1, "value": 10},
                                               {"time": 0, "value": 0, "outTangent": 1}],
                                      "preWrapMode": 3, "postWrapMode": 2})",
                                  "test");
  ASSERT_TRUE(json);
  AnimationCurve curve;
  ASSERT_TRUE(Platform::FromJson(*json, curve));
  ASSERT_EQ(curve.length(), 2);
  EXPECT_EQ(curve.keys[0].time, 0.0f);  // sorted on reading
  EXPECT_EQ(curve.keys[0].outTangent, 1.0f);
  EXPECT_EQ(curve.preWrapMode, WrapMode::Default);  // 3 names no mode
  EXPECT_EQ(curve.postWrapMode, WrapMode::Loop);

  KelTest::LogCapture log;
  // Begins with a curve that differs from the default, so that a failed read which cleared its
  // target would be noticed.
  AnimationCurve bad = AnimationCurve::Linear(0, 0, 1, 1);
  EXPECT_FALSE(Platform::FromJson(Json{{"keys", "not a list"}}, bad, "curve"));
  EXPECT_EQ(bad, AnimationCurve::Linear(0, 0, 1, 1));
  EXPECT_FALSE(log.Problems().empty());
}

TEST(Gradient, BlendsColourAndAlphaKeysApart) {
  Gradient g;
  // At 0.25 the colour is a quarter of the way to blue, but the alpha is halfway to its key at
  // 0.5, hence 0.75 red, 0.25 blue and alpha 0.5. The alpha inside the colour keys plays no part.
  g.SetKeys({{{1, 0, 0, 1}, 0.0f}, {{0, 0, 1, 1}, 1.0f}}, {{0.0f, 0.0f}, {1.0f, 0.5f}});
  const Platform::Color mid = g.Evaluate(0.25f);
  EXPECT_NEAR(mid.r, 0.75f, 1e-6f);
  EXPECT_NEAR(mid.b, 0.25f, 1e-6f);
  EXPECT_NEAR(mid.a, 0.5f, 1e-6f);
  EXPECT_NEAR(g.Evaluate(0.9f).a, 1.0f, 1e-6f);  // past the last alpha key
  // Before the first keys both tracks hold their first value: red from the colour keys, 0 from the
  // alpha keys.
  EXPECT_EQ(g.Evaluate(-3.0f), (Platform::Color{1, 0, 0, 0}));
  EXPECT_EQ(Gradient().Evaluate(0.4f), Platform::Color{});
}

TEST(Gradient, FixedModeLetsEachKeyFillUpToItsTime) {
  Gradient g;
  g.mode = Platform::GradientMode::Fixed;
  // The keys are given latest first, so SetKeys or Evaluate has to order them. Red then covers
  // everything up to and including 0.5, and green takes over just after it.
  g.SetKeys({{{0, 1, 0, 1}, 1.0f}, {{1, 0, 0, 1}, 0.5f}}, {{1.0f, 0.0f}});
  EXPECT_EQ(g.Evaluate(0.2f).r, 1.0f);
  EXPECT_EQ(g.Evaluate(0.5f).r, 1.0f);
  EXPECT_EQ(g.Evaluate(0.51f).g, 1.0f);
  EXPECT_EQ(g.Evaluate(0.51f).r, 0.0f);
}

TEST(Gradient, JsonRoundTrip) {
  Gradient g;
  g.mode = Platform::GradientMode::Fixed;
  g.SetKeys({{{0.5f, 0.25f, 1, 1}, 0.3f}}, {{0.2f, 0.0f}, {0.9f, 1.0f}});
  const Json json = Platform::ToJson(g);
  EXPECT_TRUE(json.contains("colorKeys"));
  EXPECT_TRUE(json.contains("alphaKeys"));
  Gradient back;
  ASSERT_TRUE(Platform::FromJson(json, back));
  EXPECT_EQ(back, g);
}

}  // namespace
