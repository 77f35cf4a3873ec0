/*
 * Keeps a gradient's two key lists in time order and reads colours from them. Evaluate clamps the
 * time, runs the same search over the colour keys and then the alpha keys, and joins the results.
 * The search relies on ascending times, so code that writes the public lists directly must keep
 * that order.
 */
#include "platform/animation/Gradient.h"

#include <algorithm>

namespace Platform {

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  colorKeys = std::move(colors);
  alphaKeys = std::move(alphas);
  SortKeys();
}

// The sort is stable because keys may share a time: when blending, two at 0.5 make a hard step,
// the earlier ending one stretch and the later starting the next.
void Gradient::SortKeys() {
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  std::stable_sort(colorKeys.begin(), colorKeys.end(), byTime);
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), byTime);
}

namespace {

// The keys either side of `time` and the blend between them (0: the left one). In fixed mode
// the right key's value covers the whole stretch up to its time.
template <class Key, class Mix, class Value>
Value Sample(const std::vector<Key>& keys, float time, GradientMode mode, Value fallback, Mix mix) {
  if (keys.empty())
    return fallback;
  if (time <= keys.front().time)
    return mix(keys.front(), keys.front(), 0.0f);
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (time > b.time)
      continue;
    // With keys at 0, 0.5 and 1, times 0.3 and 0.5 give the second key, 0.51 the third.
    if (mode == GradientMode::Fixed)
      return mix(b, b, 0.0f);
    const float span = b.time - a.time;
    return mix(a, b, span > 0.0f ? (time - a.time) / span : 1.0f);
  }
  return mix(keys.back(), keys.back(), 0.0f);
}

}  // namespace

Color Gradient::Evaluate(float time) const {
  time = std::clamp(time, 0.0f, 1.0f);
  Color c = Sample(colorKeys, time, mode, Color{},
                   [](const GradientColorKey& a, const GradientColorKey& b, float f) {
                     return Color{a.color.r + (b.color.r - a.color.r) * f,
                                  a.color.g + (b.color.g - a.color.g) * f,
                                  a.color.b + (b.color.b - a.color.b) * f, 1.0f};
                   });
  c.a = Sample(alphaKeys, time, mode, 1.0f,
               [](const GradientAlphaKey& a, const GradientAlphaKey& b, float f) {
                 return a.alpha + (b.alpha - a.alpha) * f;
               });
  return c;
}

}  // namespace Platform
