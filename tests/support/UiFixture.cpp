/*
 * Gives a UI test a scaled canvas with an event system and drives it by injected taps and back-key
 * presses, each followed by enough frames to be handled. Every restart builds the canvas again,
 * because canvas_ would otherwise still point at the one in the engine that was replaced.
 */
#include "UiFixture.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/window/Screen.h"

namespace KelTest {

UiFixture::UiFixture() {
  BuildUi();
}

void UiFixture::RestartUi(Platform::EngineOptions options) {
  Restart(std::move(options));
  BuildUi();
}

void UiFixture::BuildUi() {
  // 540×960 is half the 1080×1920 reference on both axes, so 100 canvas units cover 50 pixels.
  Platform::Screen::Set(540, 960, 160.0f);
  Platform::GameObject& root = Platform::GameObject::CreateUI("Canvas");
  canvas_ = &root.AddComponent<Platform::Canvas>();
  auto& scaler = root.AddComponent<Platform::CanvasScaler>();
  scaler.uiScaleMode = Platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080.0f, 1920.0f};
  root.AddComponent<Platform::GraphicRaycaster>();
  Platform::GameObject::Create("EventSystem").AddComponent<Platform::EventSystem>();
}

void UiFixture::Tap(const Platform::GameObject& element) {
  // The tap point comes from the laid-out rectangle, so an element just added or moved needs its
  // layout brought up to date first.
  canvas_->UpdateLayout();
  const Platform::Rect r = Platform::RectTransformUtility::ScreenRect(*element.rectTransform());
  Platform::Input::InjectTap(r.center());
  Frame(3);
}

void UiFixture::PressBack() {
  Platform::Input::InjectKey(Platform::KeyCode::Escape);
  Frame(2);
}

}  // namespace KelTest
