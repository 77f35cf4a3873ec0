/*
 * Holds the colour arithmetic shared with the animation templates, an older gradient animation and
 * three index-driven setters. An animation step advances a time with AdvanceColorTime, evaluates a
 * gradient there and merges the result into the target's present colour through CopyColor. The
 * setters take an index from code or from the float of a scene call, and ignore one outside their
 * list.
 */
#include "framework/motion/ColorAnimation.h"

#include <algorithm>
#include <functional>

#include "framework/motion/CosmeticRandom.h"
#include "platform/scene/GameObject.h"

namespace Corvix {

Platform::Color CopyColor(const Platform::Color& current, const Platform::Color& value,
                          ColorCopyMode mode) {
  // The channels left out keep what the target shows now: opaque red copied by RGB over
  // half-transparent white gives half-transparent red.
  switch (mode) {
    case ColorCopyMode::RGB:
      return {value.r, value.g, value.b, current.a};
    case ColorCopyMode::Alpha:
      return {current.r, current.g, current.b, value.a};
    case ColorCopyMode::All:
    default:
      return value;
  }
}

// Only PingPong reads or changes the direction; Once and Loop add the step as it is.
void AdvanceColorTime(float& time, float& direction, float step, ColorAnimationMode mode) {
  switch (mode) {
    case ColorAnimationMode::Once:
      time = std::clamp(time + step, 0.0f, 1.0f);
      break;
    // The overshoot is dropped, not carried over: 0.95 plus a step of 0.1 restarts at 0 rather
    // than 0.05.
    case ColorAnimationMode::Loop:
      time += step;
      if (time > 1.0f)
        time = 0.0f;
      break;
    case ColorAnimationMode::PingPong:
    default:
      // Turns only at the ends: 0.95 plus 0.1 is clamped to 1 and flips the direction, so the next
      // equal step gives 0.9.
      time = std::clamp(time + step * direction, 0.0f, 1.0f);
      if (time >= 1.0f)
        direction = -1.0f;
      else if (time <= 0.0f)
        direction = 1.0f;
      break;
  }
}

// ---- the old animation ------------------------------------------------------------------------

void OldUIColorAnimation::Start() {
  // A negative length counts as 0 here, for which CosmeticRandom gives 0.
  if (randomTime)
    time_ = CosmeticRandom(InstanceId(), std::max(length, 0.0f));
  Apply();
}

void OldUIColorAnimation::Update() {
  if (length <= 0.0f)
    return;
  // The time runs over [0, length]; the shared stepper works on 0..1.
  float t = time_ / length;
  // Dividing by the length turns seconds into a share of it: at length 2 and speed 1, a frame of
  // 0.1 seconds advances 0.05.
  AdvanceColorTime(t, direction_, speed * Platform::Time::deltaTime() / length, mode);
  time_ = t * length;
  Apply();
}

void OldUIColorAnimation::Apply() {
  auto* graphic = gameObject().GetComponent<Platform::Graphic>();
  // The length is checked again because Start comes here without passing Update's check, and the
  // next step divides by it.
  if (graphic == nullptr || length <= 0.0f)
    return;
  ColorTarget<Platform::Graphic>::Set(
      *graphic, CopyColor(graphic->color, gradient.Evaluate(time_ / length), copyMode));
}

// ---- setters ---------------------------------------------------------------------------------

namespace {

// True means the call's name was known, even if the setter then ignores the index. The cast drops
// the fraction, so 2.9 selects entry 2.
bool SetCall(const std::string& call, float argument, const std::function<void(int)>& set) {
  if (call != "Set")
    return false;
  set(static_cast<int>(argument));
  return true;
}

template <class T>
bool InRange(const std::vector<T>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size());
}

}  // namespace

void ColorSet::Awake() {
  if (target == nullptr)
    target = gameObject().GetComponent<Platform::MeshRenderer>();
}

void ColorSet::Set(int index) {
  // A renderer has a single material, so any element but 0 leaves it unchanged.
  if (target == nullptr || targetMaterialElement != 0 || !InRange(colors, index))
    return;
  target->material.color = colors[static_cast<size_t>(index)];
}

bool ColorSet::OnSceneCall(const std::string& call, float argument) {
  return SetCall(call, argument, [this](int i) { Set(i); });
}

void UiColorSet::Awake() {
  if (target == nullptr)
    target = gameObject().GetComponent<Platform::Graphic>();
}

void UiColorSet::Set(int index) {
  if (target == nullptr || !InRange(list, index))
    return;
  // Goes through ColorTarget because a graphic must also have its vertices marked dirty when its
  // colour changes.
  ColorTarget<Platform::Graphic>::Set(*target, list[static_cast<size_t>(index)]);
}

bool UiColorSet::OnSceneCall(const std::string& call, float argument) {
  return SetCall(call, argument, [this](int i) { Set(i); });
}

void MaterialSet::Awake() {
  if (target == nullptr)
    target = gameObject().GetComponent<Platform::MeshRenderer>();
}

void MaterialSet::Set(int index) {
  if (target == nullptr || targetMaterialElement != 0 || !InRange(materials, index))
    return;
  // Replaces the whole material, so a colour that ColorSet wrote into the old one goes with it.
  target->material = materials[static_cast<size_t>(index)];
}

bool MaterialSet::OnSceneCall(const std::string& call, float argument) {
  return SetCall(call, argument, [this](int i) { Set(i); });
}

}  // namespace Corvix
