// Animates a UI element onto and off the screen: it slides in from an offset, scales and fades,
// after a delay and along an easing curve, always over one second of real time. Screens show
// their elements when they start and hide them before they are destroyed.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "framework/core/Base.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/object/Ref.h"

namespace Platform {
class CanvasGroup;
class Animator;
class GameObject;
}  // namespace Platform

namespace Corvix {

class UiShowHide : public Base {
 public:
  enum class AutoShow { Off = 0, This = 1, ThisAndChildren = 2 };

  struct Config {
    float delay = 0.0f;
    Platform::AnimationCurve curve = Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    glm::vec3 direction{0.0f};
    glm::vec3 scale{1.0f};
    float alpha = 0.0f;
    KEL_FIELDS(delay, curve, direction, scale, alpha)
  };

  struct State {
    float alpha = 1.0f;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
  };

  /// Canvas units an element travels per unit of its config's direction.
  static constexpr float kTravel = 600.0f;

  AutoShow autoShow = AutoShow::Off;
  int startConfigId = 0;
  Config startConfig;
  int hideConfigId = 0;
  Config hideConfig;
  KEL_FIELDS(autoShow, startConfigId, startConfig, hideConfigId, hideConfig)

  std::string TypeName() const override { return "Corvix.UiShowHide"; }

  void Show();
  /// Seconds after which the element may be destroyed; 0 when it was not shown.
  float Hide();
  /// Whether the element's canvas group is interactable; setting shows or hides.
  bool Visible() const override;
  void SetVisible(bool visible) override;
  bool isShowing() const { return isShowing_; }

  static void ShowAll(Platform::GameObject& parent);
  /// The longest value Hide returned under `parent`; 0 when none.
  static float HideAll(Platform::GameObject& parent);
  static void SetVisible(Platform::GameObject& parent, bool visible);
  /// Copies a preset's curve, direction, scale and alpha into `dest` (its delay stays) and
  /// returns the total delay; with no such preset `dest` is unchanged and its delay returned.
  static float GetConfigById(Config& dest, int id);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  State Present() const;
  State PoseFor(const Config& config, float sign) const;
  void ApplyState();
  void Restart(const Platform::AnimationCurve& curve);
  void EnableAnimator(bool enabled);
  void SetReceivesInput(bool receives);

  float timer_ = 1.0f;
  float delayTime_ = 0.0f;
  bool isShowing_ = false;
  Platform::AnimationCurve curve_;
  State initiate_;
  State current_;
  State destination_;
  std::function<void()> showhideFunc_;
  std::function<void()> endFunc_;
  Platform::Ref<Platform::CanvasGroup> canvasGroup_;
  Platform::Ref<Platform::Animator> animator_;
};

}  // namespace Corvix
