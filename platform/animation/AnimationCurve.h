// Keyframed float curves: each key has a time, a value and the slopes either side of it; the
// value between two keys follows a cubic Hermite segment, so tangents can push it past its end
// values (an ease that overshoots and settles). Outside the keys a wrap mode clamps, loops or
// ping-pongs. Stored as {"keys":[{"time","value","inTangent","outTangent"}], "preWrapMode",
// "postWrapMode"}.
#pragma once

#include <type_traits>
#include <vector>

#include "platform/serialize/Json.h"

namespace Platform {

/// How time beyond the ends is read. Curves treat every mode but Loop and PingPong as a clamp;
/// clip players stop a Once clip at its end and hold a ClampForever one there.
enum class WrapMode : int {
  Default = 0,
  Once = 1,
  Clamp = 1,
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,
};

/// The mode a stored number names; Default for numbers that name none.
WrapMode SanitizeWrapMode(WrapMode mode);

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  /// Slope arriving at the key (value units per second).
  float inTangent = 0.0f;
  /// Slope leaving the key.
  float outTangent = 0.0f;
  bool operator==(const Keyframe&) const = default;
  KEL_FIELDS(time, value, inTangent, outTangent)
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;
  WrapMode preWrapMode = WrapMode::Default;
  WrapMode postWrapMode = WrapMode::Default;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) { SortKeys(); }

  /// A straight line from (t0, v0) to (t1, v1); flat outside.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Starts and ends with zero slope.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);
  /// Rises quickly, passes v1 by `overshoot` × (v1 − v0) at 60 % of the way, then settles on v1.
  static AnimationCurve EaseOutBack(float t0, float v0, float t1, float v1, float overshoot = 0.1f);

  float Evaluate(float time) const;
  /// Inserts a key in time order; returns its index.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  int length() const { return static_cast<int>(keys.size()); }
  /// Time of the first and last key (0 for an empty curve).
  float startTime() const { return keys.empty() ? 0.0f : keys.front().time; }
  float endTime() const { return keys.empty() ? 0.0f : keys.back().time; }

  bool operator==(const AnimationCurve&) const = default;

  template <class V>
  void Visit(V& v) {
    v("keys", keys);
    v("preWrapMode", preWrapMode);
    v("postWrapMode", postWrapMode);
    if constexpr (std::is_same_v<V, JsonReader>) {
      // Hand-written files may list keys out of order or name a wrap mode that does not exist.
      SortKeys();
      preWrapMode = SanitizeWrapMode(preWrapMode);
      postWrapMode = SanitizeWrapMode(postWrapMode);
    }
  }

 private:
  void SortKeys();
};

}  // namespace Platform
