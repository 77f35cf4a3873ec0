/*
 * Registers the core UI components by name, then the setters through which animation clips drive
 * their fields. A setter receives a plain Component and a float, casts to the concrete type and
 * writes the field. Colours and fill amount also mark the graphic's vertices dirty, while a
 * group's alpha is only stored.
 */
#include "platform/ui/UiCoreComponents.h"

#include <algorithm>

#include "platform/animation/Animations.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModelStage.h"

namespace Platform {

namespace {

/// colour.r/g/b/a of a graphic, under our names and the ones imported clips use.
template <class T>
void RegisterColour(const std::string& type) {
  static constexpr const char* kChannels[] = {"r", "g", "b", "a"};
  for (int i = 0; i < 4; ++i) {
    // The index is captured by value because the setter outlives the loop. The cast is unchecked,
    // so `type` must be the name that T is registered under.
    AnimationSetter setter = [i](Component& c, float v) {
      auto& graphic = static_cast<T&>(c);
      // Same order as kChannels: index 3 is registered as "color.a" and writes color.a.
      float* channels[] = {&graphic.color.r, &graphic.color.g, &graphic.color.b, &graphic.color.a};
      *channels[i] = v;
      // The colour is written straight to the field, so the vertices have to be marked for
      // rebuilding by hand.
      graphic.SetVerticesDirty();
    };
    Animations::RegisterProperty(type, std::string("color.") + kChannels[i], setter);
    Animations::RegisterProperty(type, std::string("m_Color.") + kChannels[i], setter);
  }
}

void RegisterAnimatableProperties() {
  RegisterColour<Image>("Image");
  RegisterColour<RawImage>("RawImage");
  RegisterColour<Text>("Text");
  const AnimationSetter fill = [](Component& c, float v) {
    auto& image = static_cast<Image&>(c);
    // A curve may overshoot its keys: 1.2 is stored as 1, -0.1 as 0.
    image.fillAmount = std::clamp(v, 0.0f, 1.0f);
    image.SetVerticesDirty();
  };
  Animations::RegisterProperty("Image", "fillAmount", fill);
  Animations::RegisterProperty("Image", "m_FillAmount", fill);
  const AnimationSetter alpha = [](Component& c, float v) {
    static_cast<CanvasGroup&>(c).alpha = std::clamp(v, 0.0f, 1.0f);
  };
  Animations::RegisterProperty("CanvasGroup", "alpha", alpha);
  Animations::RegisterProperty("CanvasGroup", "m_Alpha", alpha);
  // RectTransform anchoredPosition.x/y and sizeDelta.x/y are built into the animation system.
}

}  // namespace

// The names given to RegisterAnimatableProperties must match the ones used here, since both
// identify a component type by its string.
void RegisterUiCoreComponents() {
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<SafeArea>("SafeArea");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<RawImage>("RawImage");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<UiModelStage>("UiModelStage");
  RegisterAnimatableProperties();
}

}  // namespace Platform
