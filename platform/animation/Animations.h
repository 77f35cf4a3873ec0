// The animation system's shared parts: the registry of animatable properties and the
// per-frame tick that advances every playing Animation and Animator.
//
// A property is named by a component type and a property name; its setter receives the
// component found on the bound object and the curve's value:
//
//   Animations::RegisterProperty("Image", "color.a", [](Component& c, float v) {
//     static_cast<Image&>(c).color.a = v;
//   });
//
// The type is matched against a component's registered name (or TypeName()). "Transform" and
// "RectTransform" receive the object's transform; "GameObject" properties receive it too and
// act on its object ("m_IsActive"). Transform properties are built in: localPosition.x/y/z,
// localScale.x/y/z, localEulerAngles.x/y/z (also under Unity's m_LocalPosition / m_LocalScale /
// localEulerAnglesRaw names), and on RectTransform also anchoredPosition.x/y and
// sizeDelta.x/y (and m_AnchoredPosition / m_SizeDelta).
#pragma once

#include <functional>
#include <string>

namespace Platform {

class Component;

using AnimationSetter = std::function<void(Component&, float)>;

/// What Animations::Tick advances; implemented by the player components.
class IAnimationPlayer {
 public:
  virtual ~IAnimationPlayer() = default;
  /// One frame: `scaled` and `unscaled` are the frame's game and real seconds.
  virtual void AnimationTick(float scaled, float unscaled) = 0;
};

class Animations {
 public:
  /// Makes a property animatable; a second registration of the same name replaces the first.
  static void RegisterProperty(const std::string& typeName, const std::string& propertyName,
                               AnimationSetter setter);
  /// The setter, or nullptr.
  static const AnimationSetter* FindProperty(const std::string& typeName,
                                             const std::string& propertyName);

  /// Advances every playing Animation and Animator by this frame's time. The loop calls it
  /// once per frame, after late update and before rendering.
  static void Tick();

  /// Players join on enable and leave on disable.
  static void AddPlayer(Component& component, IAnimationPlayer& player);
  static void RemovePlayer(const Component& component);
  static size_t playerCount();

  /// Remembers the Euler angles an animation set on a transform, so that animating one axis
  /// after another does not fold the rotation through another Euler triple. For setters.
  static void SetLocalEulerAxis(Component& transform, int axis, float degrees);
};

}  // namespace Platform
