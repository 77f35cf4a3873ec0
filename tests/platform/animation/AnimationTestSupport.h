// Clips and components built in code for the animation tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animations.h"
#include "platform/scene/Component.h"

namespace KelTest {

// The type and property strings must match a registered animatable property. An empty path stands
// for the player's own object.
inline Platform::CurveBinding Curve(std::string path, std::string type, std::string property,
                                    Platform::AnimationCurve curve) {
  return Platform::CurveBinding{std::move(path), std::move(type), std::move(property),
                                std::move(curve)};
}

inline std::shared_ptr<Platform::AnimationClip> MakeClip(
    std::string name, std::vector<Platform::CurveBinding> curves,
    Platform::WrapMode mode = Platform::WrapMode::Default,
    std::vector<Platform::AnimationEvent> events = {}) {
  auto clip = std::make_shared<Platform::AnimationClip>();
  clip->name = std::move(name);
  clip->curves = std::move(curves);
  clip->wrapMode = mode;
  clip->events = std::move(events);
  // Called last, once the curves and events are in place. No length is set here, yet the tests
  // rely on a clip ending with its last key.
  clip->Refresh();
  return clip;
}

// Sets the time in seconds and the function name, and leaves the other fields at their defaults.
inline Platform::AnimationEvent Event(float time, std::string function) {
  Platform::AnimationEvent e;
  e.time = time;
  e.function = std::move(function);
  return e;
}

/// Writes down every animation event its object hears.
class EventListener : public Platform::Component, public Platform::IAnimationEventReceiver {
 public:
  std::vector<std::string> heard;
  void OnAnimationEvent(const Platform::AnimationEvent& event) override {
    // Repeats are kept and the order is that of arrival, so a test can compare the whole list and
    // notice an event that came twice or too early.
    heard.push_back(event.function);
  }
};

class AnimationFixture : public SceneFixture {
 protected:
  /// One frame and then the animation step.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Step();
    }
  }
};

}  // namespace KelTest
