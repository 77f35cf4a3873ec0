// A colour ramp over 0..1: colour keys and alpha keys, kept apart so fades and tints can be
// edited on their own, blended linearly or stepped (each key's value fills the stretch up to its
// time, so the next key takes over just after it). Stored as
// {"colorKeys":[{"color":{r,g,b,a},"time"}], "alphaKeys":[{"alpha","time"}], "mode":0}.
#pragma once

#include <type_traits>
#include <vector>

#include "platform/serialize/Json.h"

namespace Platform {

enum class GradientMode : int { Blend = 0, Fixed = 1 };

struct GradientColorKey {
  /// Only r, g and b are used; alpha comes from the alpha keys.
  Color color;
  float time = 0.0f;
  bool operator==(const GradientColorKey&) const = default;
  KEL_FIELDS(color, time)
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
  bool operator==(const GradientAlphaKey&) const = default;
  KEL_FIELDS(alpha, time)
};

class Gradient {
 public:
  /// White and opaque from end to end.
  std::vector<GradientColorKey> colorKeys{{Color{}, 0.0f}, {Color{}, 1.0f}};
  std::vector<GradientAlphaKey> alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}};
  GradientMode mode = GradientMode::Blend;

  /// Replaces both key lists (sorted by time).
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  /// The colour at `time` (clamped to 0..1). With no keys of a kind: white, opaque.
  Color Evaluate(float time) const;

  bool operator==(const Gradient&) const = default;

  template <class V>
  void Visit(V& v) {
    v("colorKeys", colorKeys);
    v("alphaKeys", alphaKeys);
    v("mode", mode);
    if constexpr (std::is_same_v<V, JsonReader>) {
      if (mode != GradientMode::Blend && mode != GradientMode::Fixed)
        mode = GradientMode::Blend;
      SortKeys();
    }
  }

 private:
  void SortKeys();
};

}  // namespace Platform
