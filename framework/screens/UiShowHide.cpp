/*
 * Moves, scales and fades UI elements between a rest pose and poses away from it. Enabled elements
 * register in a shared list, through which ShowAll and HideAll reach those under a parent. Show
 * and Hide record a request with a delay; Update counts the delay down, then runs the request,
 * which sets both end poses and restarts the timer, and later updates blend between them by the
 * curve. Awake must come first, as it records the rest pose the other poses are computed from.
 */
#include "framework/screens/UiShowHide.h"

#include <algorithm>
#include <vector>

#include "framework/screens/UiShowHideConfig.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"

namespace Corvix {
namespace {

/// The enabled elements, in the order they were enabled.
struct Enabled {
  std::vector<Platform::Ref<UiShowHide>> all;
};

std::vector<Platform::Ref<UiShowHide>>& All() {
  return Platform::EngineState<Enabled>().all;
}

// Collects the pointers first, so showing or hiding does not run while the shared list is being
// walked.
std::vector<UiShowHide*> Under(Platform::GameObject& parent) {
  std::vector<UiShowHide*> found;
  for (const auto& ref : All()) {
    UiShowHide* e = ref.get();
    if (e != nullptr && e->enabled() && e->transform().IsChildOf(parent.transform())) {
      found.push_back(e);
    }
  }
  return found;
}

}  // namespace

float UiShowHide::GetConfigById(Config& dest, int id) {
  const UiShowHideConfig::State* preset = UiShowHideConfig::GetStateById(id);
  if (preset == nullptr)
    return dest.delay;
  dest.curve = preset->curve;
  dest.direction = preset->direction;
  dest.scale = preset->scale;
  dest.alpha = preset->alpha;
  // The sum is returned and not stored in dest, so repeated calls do not pile up: an own delay of
  // 0.2 and a preset delay of 0.3 give 0.5 each time.
  return dest.delay + preset->delay;
}

void UiShowHide::ShowAll(Platform::GameObject& parent) {
  for (UiShowHide* e : Under(parent))
    e->Show();
}

float UiShowHide::HideAll(Platform::GameObject& parent) {
  float longest = 0.0f;
  for (UiShowHide* e : Under(parent))
    longest = std::max(longest, e->Hide());
  return longest;
}

void UiShowHide::SetVisible(Platform::GameObject& parent, bool visible) {
  if (visible) {
    ShowAll(parent);
  } else {
    HideAll(parent);
  }
}

UiShowHide::State UiShowHide::Present() const {
  State s;
  if (auto* rect = gameObject().rectTransform()) {
    s.position = glm::vec3(rect->anchoredPosition(), 0.0f);
  } else {
    s.position = glm::vec3(transform().localPosition.x, transform().localPosition.y, 0.0f);
  }
  s.scale = transform().localScale;
  s.alpha = canvasGroup_ ? canvasGroup_->alpha : 1.0f;
  return s;
}

UiShowHide::State UiShowHide::PoseFor(const Config& config, float sign) const {
  State s;
  // Show passes a sign of -1 and Hide +1, so with equal directions an element comes in from one
  // side of its rest place and leaves on the other.
  s.position = initiate_.position + sign * config.direction * kTravel;
  s.position.z = 0.0f;
  s.scale = config.scale;
  s.alpha = config.alpha;
  return s;
}

void UiShowHide::ApplyState() {
  // The timer can pass 1 on its last step, say 0.98 + 0.05 = 1.03; clamped, the element ends
  // exactly on the curve's value at 1.
  const float x = curve_.Evaluate(std::clamp(timer_, 0.0f, 1.0f));
  // Curves may overshoot: position and scale follow them past the ends, the alpha does not.
  const glm::vec3 position = current_.position + (destination_.position - current_.position) * x;
  if (auto* rect = gameObject().rectTransform()) {
    rect->setAnchoredPosition(glm::vec2(position));
  } else {
    transform().localPosition.x = position.x;
    transform().localPosition.y = position.y;
  }
  transform().localScale = current_.scale + (destination_.scale - current_.scale) * x;
  if (canvasGroup_) {
    const float a = std::clamp(x, 0.0f, 1.0f);
    canvasGroup_->alpha = current_.alpha + (destination_.alpha - current_.alpha) * a;
  }
}

void UiShowHide::Restart(const Platform::AnimationCurve& curve) {
  curve_ = curve;
  timer_ = 0.0f;
}

void UiShowHide::EnableAnimator(bool enabled) {
  if (animator_)
    animator_->setEnabled(enabled);
}

void UiShowHide::SetReceivesInput(bool receives) {
  if (canvasGroup_)
    canvasGroup_->blocksRaycasts = receives;
}

void UiShowHide::Awake() {
  auto* group = gameObject().GetComponent<Platform::CanvasGroup>();
  if (group == nullptr)
    group = &gameObject().AddComponent<Platform::CanvasGroup>();
  canvasGroup_ = group;
  animator_ = gameObject().GetComponent<Platform::Animator>();
  endFunc_ = [this] { EnableAnimator(true); };
  GetConfigById(startConfig, startConfigId);
  // Read before ApplyState below moves the element, since this is the pose Show returns to.
  initiate_ = Present();
  current_ = initiate_;
  destination_ = PoseFor(startConfig, -1.0f);
  SetReceivesInput(false);
  curve_ = startConfig.curve;
  // Sits at the end of the start curve, off its rest pose, until shown.
  timer_ = 1.0f;
  ApplyState();
}

void UiShowHide::OnEnable() {
  All().emplace_back(this);
}

void UiShowHide::OnDisable() {
  // Entries whose element is gone are dropped along with this one.
  std::erase_if(All(), [this](const auto& ref) { return ref == nullptr || ref == this; });
}

void UiShowHide::Start() {
  switch (autoShow) {
    case AutoShow::ThisAndChildren:
      ShowAll(gameObject());
      break;
    case AutoShow::This:
      Show();
      break;
    case AutoShow::Off:
      break;
  }
}

void UiShowHide::Show() {
  if (isShowing_)
    return;
  isShowing_ = true;
  delayTime_ = GetConfigById(startConfig, startConfigId);
  // Replaces a request still waiting, so a Hide that has not begun is cancelled by a later Show,
  // and the other way round.
  showhideFunc_ = [this] {
    SetReceivesInput(true);
    current_ = PoseFor(startConfig, -1.0f);
    destination_ = initiate_;
    Restart(startConfig.curve);
    endFunc_ = [this] { EnableAnimator(true); };
  };
}

float UiShowHide::Hide() {
  if (!isShowing_)
    return 0.0f;
  isShowing_ = false;
  delayTime_ = GetConfigById(hideConfig, hideConfigId);
  EnableAnimator(false);
  SetReceivesInput(false);
  showhideFunc_ = [this] {
    // Starts from the present pose, so hiding in the middle of a show does not jump.
    current_ = Present();
    destination_ = PoseFor(hideConfig, 1.0f);
    Restart(hideConfig.curve);
    endFunc_ = nullptr;
  };
  // An element not showing has returned 0 above, so it does not hold up its parent. A delay of 0.2
  // gives 0.7 here.
  return delayTime_ + 0.5f;
}

bool UiShowHide::Visible() const {
  return canvasGroup_ && canvasGroup_->interactable;
}

void UiShowHide::SetVisible(bool visible) {
  if (visible) {
    Show();
  } else {
    Hide();
  }
}

void UiShowHide::Update() {
  const float dt = Platform::Time::unscaledDeltaTime();
  if (timer_ < 1.0f) {
    timer_ += dt;
    ApplyState();
    if (timer_ >= 1.0f && endFunc_) {
      // Emptied before the call, so it runs once per transition.
      auto end = std::move(endFunc_);
      endFunc_ = nullptr;
      end();
    }
  }
  // Comes after the blend step, so a transition started here begins moving in the next Update.
  if (showhideFunc_) {
    delayTime_ -= dt;
    if (delayTime_ <= 0.0f) {
      auto action = std::move(showhideFunc_);
      showhideFunc_ = nullptr;
      action();
    }
  }
}

}  // namespace Corvix
