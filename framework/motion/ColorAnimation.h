// Colour animations: a colour or gradient played over a renderer's material colour or a UI
// graphic's colour, once, looping or back and forth, on all channels, RGB or alpha alone; and
// the setters that switch a colour or material to one of a list. Renderers and graphics have a
// registry each; ColorAnimationBroadcaster reaches both.
#pragma once

#include <string>
#include <vector>

#include "framework/motion/Broadcastable.h"
#include "framework/motion/SceneEvent.h"
#include "platform/animation/Gradient.h"
#include "platform/animation/MinMax.h"
#include "platform/object/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"

namespace Corvix {

enum class ColorAnimationMode { PingPong = 0, Loop = 1, Once = 2 };
enum class ColorCopyMode { All = 0, RGB = 1, Alpha = 2 };

/// The colour `value` written over `current` by `mode`.
Platform::Color CopyColor(const Platform::Color& current, const Platform::Color& value,
                          ColorCopyMode mode);
/// Advances a 0..1 animation time by `step` (its sign comes from `direction`) by `mode`.
void AdvanceColorTime(float& time, float& direction, float step, ColorAnimationMode mode);

/// Reading and writing the colour a kind of target shows.
template <class T>
struct ColorTarget;
template <>
struct ColorTarget<Platform::MeshRenderer> {
  static Platform::Color Get(const Platform::MeshRenderer& r) { return r.material.color; }
  static void Set(Platform::MeshRenderer& r, const Platform::Color& c) { r.material.color = c; }
};
template <>
struct ColorTarget<Platform::Graphic> {
  static Platform::Color Get(const Platform::Graphic& g) { return g.color; }
  static void Set(Platform::Graphic& g, const Platform::Color& c) {
    g.color = c;
    g.SetVerticesDirty();
  }
};

template <class T>
class ColorAnimationBase : public BroadcastableBase<ColorAnimationBase<T>>, public ISceneCallable {
 public:
  bool autoStart = true;
  ColorAnimationMode animationMode = ColorAnimationMode::PingPong;
  ColorCopyMode copyMode = ColorCopyMode::All;
  /// Evaluated at the animation time, 0 to 1.
  Platform::MinMaxGradient color;
  float speed = 1.0f;
  /// The component of that kind on its own object when none is set.
  Platform::Ref<T> target;
  float time = 0.0f;
  float timeDirection = 1.0f;

  template <class V>
  void Visit(V& v) {
    KEL_FIELDS_ALL(autoStart, animationMode, copyMode, color, speed, target)
  }

  virtual bool IsTargetAvailable() const { return target != nullptr; }

  void Play(bool reset) override {
    if (IsTargetAvailable()) {
      restore_ = ColorTarget<T>::Get(*target);
      captured_ = true;
    }
    this->setEnabled(IsTargetAvailable());
    if (reset)
      time = 0.0f;
  }
  void Stop() override {
    this->setEnabled(false);
    // Nothing was captured when it started by itself and was never played.
    if (captured_ && IsTargetAvailable())
      ColorTarget<T>::Set(*target, restore_);
  }

  bool OnSceneCall(const std::string& call, float argument) override {
    if (call == "Play")
      Play(argument != 0.0f);
    else if (call == "Stop")
      Stop();
    else
      return false;
    return true;
  }

 protected:
  void Awake() override {
    if (target == nullptr)
      target = this->gameObject().template GetComponent<T>();
  }
  void Start() override {
    if (IsTargetAvailable())
      this->Register();
    this->setEnabled(autoStart && IsTargetAvailable());
  }
  /// One step of the animation, when the target is there.
  void Step() {
    if (!IsTargetAvailable())
      return;
    AdvanceColorTime(time, timeDirection, speed * Platform::Time::deltaTime(), animationMode);
    T& t = *target;
    ColorTarget<T>::Set(t, CopyColor(ColorTarget<T>::Get(t), color.Evaluate(time), copyMode));
  }

 private:
  Platform::Color restore_;
  bool captured_ = false;
};

/// On a renderer's material number `targetMaterialElement` (a renderer has one material).
class ColorAnimation3D : public ColorAnimationBase<Platform::MeshRenderer> {
 public:
  int targetMaterialElement = 0;
  KEL_FIELDS_DERIVED(ColorAnimationBase<Platform::MeshRenderer>, targetMaterialElement)

  bool IsTargetAvailable() const override {
    return target != nullptr && targetMaterialElement == 0;
  }
};

class ColorAnimationAlways final : public ColorAnimation3D {
 protected:
  void Update() override { Step(); }
};

class ColorAnimationOnView final : public ColorAnimation3D, public Platform::IViewWatcher {
 public:
  void OnWillRenderObject(Platform::Camera&) override { Step(); }

 protected:
  void OnEnable() override { ++Platform::RenderScene::Get().viewWatchers; }
  void OnDisable() override { --Platform::RenderScene::Get().viewWatchers; }
};

class UiColorAnimation final : public ColorAnimationBase<Platform::Graphic> {
 protected:
  void Update() override { Step(); }
};

class ColorAnimationBroadcaster final
    : public Broadcaster<ColorAnimationBase<Platform::MeshRenderer>,
                         ColorAnimationBase<Platform::Graphic>> {};

/// Obsolete, kept for older templates (UiColorAnimation replaces it): a plain gradient over
/// `length` seconds on the graphic of its own object, from a random time.
class OldUIColorAnimation final : public Platform::Component {
 public:
  float speed = 1.0f;
  float length = 1.0f;
  bool randomTime = true;
  ColorAnimationMode mode = ColorAnimationMode::PingPong;
  ColorCopyMode copyMode = ColorCopyMode::All;
  Platform::Gradient gradient;
  KEL_FIELDS(speed, length, randomTime, mode, copyMode, gradient)

 protected:
  void Start() override;
  void Update() override;

 private:
  void Apply();
  float time_ = 0.0f;
  float direction_ = 1.0f;
};

// ---- setters ---------------------------------------------------------------------------------

/// Sets material `targetMaterialElement` of its renderer to one colour of the list.
class ColorSet final : public Platform::Component, public ISceneCallable {
 public:
  Platform::Ref<Platform::MeshRenderer> target;
  int targetMaterialElement = 0;
  std::vector<Platform::Color> colors;
  KEL_FIELDS(target, targetMaterialElement, colors)

  void Set(int index);
  bool OnSceneCall(const std::string& call, float argument) override;

 protected:
  void Awake() override;
};

/// Sets its graphic's colour to one of the list.
class UiColorSet final : public Platform::Component, public ISceneCallable {
 public:
  Platform::Ref<Platform::Graphic> target;
  std::vector<Platform::Color> list;
  KEL_FIELDS(target, list)

  void Set(int index);
  bool OnSceneCall(const std::string& call, float argument) override;

 protected:
  void Awake() override;
};

/// Replaces material `targetMaterialElement` of its renderer by one of the list.
class MaterialSet final : public Platform::Component, public ISceneCallable {
 public:
  Platform::Ref<Platform::MeshRenderer> target;
  int targetMaterialElement = 0;
  std::vector<Platform::Material> materials;
  KEL_FIELDS(target, targetMaterialElement, materials)

  void Set(int index);
  bool OnSceneCall(const std::string& call, float argument) override;

 protected:
  void Awake() override;
};

}  // namespace Corvix
