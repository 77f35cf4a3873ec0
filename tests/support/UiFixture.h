// A scene fixture with a screen-space canvas (reference 1080×1920) and an event system, so a
// UI test can build or open screens and tap them through the real input path.
#pragma once

#include "SceneFixture.h"
#include "platform/ui/Canvas.h"

namespace KelTest {

class UiFixture : public SceneFixture {
 protected:
  UiFixture();
  Platform::Canvas& canvas() { return *canvas_; }
  /// Taps the middle of a UI element on the screen and runs the tap's frames.
  void Tap(const Platform::GameObject& element);
  /// Presses the back key and runs its frames.
  void PressBack();
  /// Runs frames, reading input first as the loop does.
  void Frame(int frames = 1) { Step(frames); }
  /// A new engine with other options, and a new canvas and event system in it.
  void RestartUi(Platform::EngineOptions options);

 private:
  void BuildUi();
  Platform::Canvas* canvas_ = nullptr;
};

}  // namespace KelTest
