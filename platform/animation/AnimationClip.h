// A keyframed animation resource (".anim"): float curves bound to properties of the animated
// object or its children, plus named events at times. A binding is a child path ("" for the
// object itself, "Panel/Icon" for a descendant), a component type ("Transform", "GameObject"
// for the active flag, or any type with registered properties) and a property name
// ("localPosition.x"). Animations::RegisterProperty makes a property animatable.
//
//   {"length": 0.5, "wrapMode": 0,
//    "curves": [{"path": "Icon", "type": "Transform", "property": "localScale.x",
//                "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}}],
//    "events": [{"time": 0.5, "function": "OnShown"}]}
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Animations.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Json.h"

namespace Platform {

class GameObject;
class Component;

struct AnimationEvent {
  float time = 0.0f;
  /// What happened; receivers switch on it.
  std::string function;
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
  KEL_FIELDS(time, function, stringParameter, floatParameter, intParameter)
};

/// Components on an animated object implement this to hear the clip's events.
class IAnimationEventReceiver {
 public:
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

struct CurveBinding {
  std::string path;
  std::string type;
  std::string property;
  AnimationCurve curve;
  KEL_FIELDS(path, type, property, curve)
};

class AnimationClip {
 public:
  static constexpr std::string_view kExtensions[] = {".anim"};

  /// The file's name without folder and ending ("PopIn"); players find clips by it.
  std::string name;
  /// Seconds; when missing or 0, the last key or event time.
  float length = 0.0f;
  WrapMode wrapMode = WrapMode::Default;
  std::vector<CurveBinding> curves;
  std::vector<AnimationEvent> events;

  template <class V>
  void Visit(V& v) {
    v("length", length);
    v("wrapMode", wrapMode);
    v("curves", curves);
    v("events", events);
  }

  static std::shared_ptr<AnimationClip> LoadFile(const std::filesystem::path& file,
                                                 const std::string& resourcePath);
  /// Reads a clip from JSON; bad fields are logged and keep their defaults.
  static std::shared_ptr<AnimationClip> FromJson(const Json& json, std::string name);

  /// Call after changing curves or events by hand: sorts events, fixes the length.
  void Refresh();
  /// Sets every bound property of `root` to its value at `time` (no wrapping); a one-off,
  /// binding afresh each call.
  void SampleAnimation(GameObject& root, float time) const;

  /// Logs a problem found while playing (a binding that does not resolve, an event nobody
  /// hears) the first time only for this clip; `key` tells problems apart.
  void ReportOnce(const std::string& key, const std::string& why) const;
  /// True the first time only for curve `index`: a curve that cannot bind is retried at every
  /// rebind, and its report need not even be put together again.
  bool FirstUnboundReport(size_t index) const;

 private:
  mutable std::set<std::string> reported_;
  mutable std::vector<bool> unboundReported_;
};

/// A clip bound to one animated object: the resolved target and setter of every curve, found
/// on first use and found again when a target goes away (bindings that do not resolve are
/// retried then too, and reported once per clip).
class BoundClip {
 public:
  struct Target {
    Ref<Component> component;
    const CurveBinding* binding = nullptr;
    /// In the property table, which lives as long as the process.
    const AnimationSetter* setter = nullptr;
    /// The same property of the same object, as another clip's target may be.
    bool SameProperty(const Target& other) const {
      return binding->path == other.binding->path && binding->type == other.binding->type &&
             binding->property == other.binding->property;
    }
  };

  BoundClip() = default;
  explicit BoundClip(std::shared_ptr<const AnimationClip> clip) : clip_(std::move(clip)) {
    if (clip_)
      targets_.reserve(clip_->curves.size());  // binding later, in play, makes no list
  }

  const std::shared_ptr<const AnimationClip>& clip() const { return clip_; }
  /// Binds when not bound yet or when a bound target has gone.
  void EnsureBound(GameObject& root);
  /// One value per target at `time` (no wrapping).
  void Evaluate(float time, std::vector<float>& values) const;
  /// Writes values (one per target) to the live targets.
  void Apply(const std::vector<float>& values) const;
  /// EnsureBound, Evaluate and Apply.
  void Sample(GameObject& root, float time);
  /// Binds afresh on next use (after a Play, so late-made children are found).
  void Invalidate() { bound_ = false; }
  const std::vector<Target>& targets() const { return targets_; }

 private:
  void Bind(GameObject& root);
  std::shared_ptr<const AnimationClip> clip_;
  std::vector<Target> targets_;
  bool bound_ = false;
  // The hierarchy as it was at the last binding: a lost target is looked for again only once
  // something in it has changed.
  uint64_t boundStructure_ = 0;
  mutable std::vector<float> scratch_;
};

/// The play time of a clip mapped by a wrap mode (Loop, PingPong; others clamp to the ends).
float WrapClipTime(float time, float length, WrapMode mode);

/// Calls the receivers on `root` for each event the play time passed between `from` (excluded)
/// and `to` (included), both unwrapped play times, under the wrap mode: a looping clip's event
/// fires once per pass. With `atStart` an event at 0 fires too (the first frame of a play).
void FireClipEvents(const AnimationClip& clip, GameObject& root, double from, double to,
                    WrapMode mode, bool atStart = false);

}  // namespace Platform
