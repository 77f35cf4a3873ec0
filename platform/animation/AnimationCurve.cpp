#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Platform {

WrapMode SanitizeWrapMode(WrapMode mode) {
  switch (mode) {
    case WrapMode::Default:
    case WrapMode::Once:
    case WrapMode::Loop:
    case WrapMode::PingPong:
    case WrapMode::ClampForever:
      return mode;
  }
  return WrapMode::Default;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  const float dt = t1 - t0;
  const float slope = dt != 0.0f ? (v1 - v0) / dt : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::EaseOutBack(float t0, float v0, float t1, float v1,
                                           float overshoot) {
  const float dt = t1 - t0;
  const float tp = t0 + 0.6f * dt;
  const float peak = v1 + overshoot * (v1 - v0);
  // A flat tangent at the peak makes it the segment's extreme; a start slope of 2.5 times the
  // chord keeps the rise free of wobbles (a Hermite segment stays monotone up to 3).
  const float rise = tp != t0 ? 2.5f * (peak - v0) / (tp - t0) : 0.0f;
  return AnimationCurve({{t0, v0, rise, rise}, {tp, peak, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

void AnimationCurve::SortKeys() {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(Keyframe key) {
  auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  at = keys.insert(at, key);
  return static_cast<int>(at - keys.begin());
}

namespace {

// Maps `time` into [start, start + span] for the repeating modes; false for the clamping ones.
bool Wrap(WrapMode mode, float start, float span, float& time) {
  if (mode == WrapMode::Loop) {
    float u = std::fmod(time - start, span);
    if (u < 0.0f)
      u += span;
    time = start + u;
    return true;
  }
  if (mode == WrapMode::PingPong) {
    float u = std::fmod(time - start, 2.0f * span);
    if (u < 0.0f)
      u += 2.0f * span;
    if (u > span)
      u = 2.0f * span - u;
    time = start + u;
    return true;
  }
  return false;
}

float Hermite(const Keyframe& a, const Keyframe& b, float time) {
  const float dt = b.time - a.time;
  if (dt <= 0.0f || time >= b.time)
    return b.value;
  // An infinite slope on either side means a step: hold the left value.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
    return a.value;
  const float s = std::clamp((time - a.time) / dt, 0.0f, 1.0f);
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty())
    return 0.0f;
  if (keys.size() == 1 || !std::isfinite(time))
    return keys.front().value;
  const float start = keys.front().time;
  const float end = keys.back().time;
  const float span = end - start;
  if (time < start) {
    if (span <= 0.0f || !Wrap(preWrapMode, start, span, time))
      return keys.front().value;
  } else if (time > end) {
    if (span <= 0.0f || !Wrap(postWrapMode, start, span, time))
      return keys.back().value;
  }
  // Curves have a handful of keys; a scan beats a search. The last segment whose start is at
  // or before `time` wins, so coinciding keys act as a step.
  size_t i = 0;
  while (i + 2 < keys.size() && keys[i + 1].time <= time)
    ++i;
  return Hermite(keys[i], keys[i + 1], time);
}

}  // namespace Platform
